#pragma once

#include "DialogListener.h"
#include "NeskLNF.h"
#include "NeskUI.h"
#include "processor/Mv500AudioProcessor.h"

// The strip along the top of the window: sets A and B with the copy button, the
// input and output levels, and the settings menu (About, calibration,
// oversampling, Analog mode and zoom, each with "Save as default"). Polls the
// processor every 50 ms while visible. Message thread only.
class TopToolbar : public NeskUI<Mv500AudioProcessor>,
                   public juce::MultiTimer,
                   public juce::Button::Listener,
                   public juce::Slider::Listener
{
public:
    enum SettingsItem
    {
        aboutItem = 1,
        firstCalibrationItem = 2, // -12 dBFS .. -20 dBFS: ids 2..10, calibration id + 14 dB
        saveCalibrationItem = 11,
        firstOversamplingItem = 12, // Off, 2x, 4x, 8x, 16x: ids 12..16
        saveOversamplingItem = 17,
        analogOnItem = 18,
        analogOffItem = 19,
        saveAnalogItem = 20,
        firstZoomItem = 21, // 70 % .. 100 %: ids 21..24
        saveZoomItem = 25
    };

    // What the settings menu shows, read when it opens; "Save as default" stores these.
    struct MenuState
    {
        int calibrationDb = 18;
        int oversampling = 1;
        bool analog = true;
        float zoom = 1.0f;
        int defaultCalibrationDb = 18;
        int defaultOversampling = 2;
        bool defaultAnalog = true;
        float defaultZoom = 1.0f;
    };

    explicit TopToolbar (Mv500AudioProcessor* processor);
    ~TopToolbar() override;

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void timerCallback (int timerId) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    // Shows the processor's current set and levels; writes nothing back.
    void refreshFromProcessor();

    MenuState readMenuState();
    juce::PopupMenu createSettingsMenu (const MenuState& state);
    void settingsItemChosen (int itemId, const MenuState& state);

    DialogListener* dialogListener = nullptr;

    juce::ImageButton& getSettingsButton() noexcept { return *settingsButton; }
    juce::ImageButton& getAButton() noexcept { return *aButton; }
    juce::ImageButton& getCopyAToBButton() noexcept { return *copyAToBButton; }
    juce::ImageButton& getBButton() noexcept { return *bButton; }
    juce::ImageButton& getCopyBToAButton() noexcept { return *copyBToAButton; }
    juce::Label& getInLabel() noexcept { return *inLabel; }
    juce::Slider& getInSlider() noexcept { return *inSlider; }
    juce::Label& getOutLabel() noexcept { return *outLabel; }
    juce::Slider& getOutSlider() noexcept { return *outSlider; }

private:
    void selectSet (int index);
    void saveSetting (const char* key, const juce::var& value);

    NeskLNF lnf;
    // This framework's default draws a rotary knob 10 pixels inside its bounds, which
    // leaves a dot in a 24-pixel strip; the level knobs keep the earlier full-size drawing.
    juce::LookAndFeel_V3 levelKnobLook;
    std::unique_ptr<juce::ImageButton> settingsButton;
    std::unique_ptr<juce::ImageButton> aButton;
    std::unique_ptr<juce::ImageButton> copyAToBButton;
    std::unique_ptr<juce::ImageButton> bButton;
    std::unique_ptr<juce::ImageButton> copyBToAButton;
    std::unique_ptr<juce::Label> inLabel;
    std::unique_ptr<juce::Slider> inSlider;
    std::unique_ptr<juce::Label> outLabel;
    std::unique_ptr<juce::Slider> outSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopToolbar)
};
