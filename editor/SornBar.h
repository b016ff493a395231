#pragma once

#include "NeskLNF.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The distributor's bar along the bottom of the window: the logo opens the
// distributor's home page, the question mark a menu with the user manual and the
// web pages. It knows nothing of the processor. Message thread only.
class SornBar : public juce::Component, public juce::Button::Listener
{
public:
    // The bar's menus draw like the developer's; nothing else is styled.
    class LNF : public NeskMenuLookAndFeel
    {
    };

    enum MenuItem
    {
        openManualItem = 1,
        productInfoItem,
        downloadUpdatesItem,
        distributorWebsiteItem,
        makerWebsiteItem
    };

    SornBar();
    ~SornBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::PopupMenu createMenu();
    void menuItemChosen (int itemId);

    // The manual below an applications folder; opened only when it is a file.
    static juce::File manualFile (const juce::File& applicationsFolder);
    static void openManual (const juce::File& applicationsFolder);

    juce::ImageButton& getLogoButton() noexcept { return *logoButton; }
    juce::ImageButton& getMenuButton() noexcept { return *menuButton; }
    LNF& getMenuLookAndFeel() noexcept { return *lookAndFeel; }

private:
    // Declared first so that it outlives the buttons and any menu shown with it.
    std::unique_ptr<LNF> lookAndFeel;
    std::unique_ptr<juce::ImageButton> logoButton;
    std::unique_ptr<juce::ImageButton> menuButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SornBar)
};
