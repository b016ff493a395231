#pragma once

#include "About.h"
#include "DialogListener.h"
#include "MV500UI.h"
#include "SornBar.h"
#include "TopToolbar.h"
#include "ZoomableUI.h"

// The plug-in window: the toolbar on top, the front panel, the distributor's bar
// at the bottom and the About card floating over the middle while shown. It sizes
// itself from the processor's zoom, never beyond 80 % of the monitor's usable area.
// Message thread only.
class MV500Editor : public juce::AudioProcessorEditor,
                    public juce::ComboBox::Listener,
                    public DialogListener,
                    public ZoomableUI
{
public:
    static constexpr int fullWidth = 1436;
    static constexpr int fullHeight = 651;

    explicit MV500Editor (Mv500AudioProcessor& processor);
    ~MV500Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void setControlHighlight (ParameterControlHighlightInfo info) override;
    int getControlParameterIndex (juce::Component& component) override;

    void comboBoxChanged (juce::ComboBox*) override {}

    void showDialog (int dialogId) override;
    void hideDialog (int dialogId) override;
    void applyZoom() override;

    // Nothing below the component takes keyboard focus; the component keeps its own setting.
    static void disableKeyboardFocusRecursively (juce::Component* component);

    SornBar& getSornBar() noexcept { return *sornBar; }
    TopToolbar& getToolbar() noexcept { return *toolbar; }
    MV500UI& getMainPanel() noexcept { return *ui; }
    About& getAbout() noexcept { return *about; }

private:
    Mv500AudioProcessor& owner;
    std::unique_ptr<SornBar> sornBar;
    std::unique_ptr<TopToolbar> toolbar;
    std::unique_ptr<MV500UI> ui;
    std::unique_ptr<About> about;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MV500Editor)
};
