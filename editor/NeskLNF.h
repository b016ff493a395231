#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The popup-menu drawing shared by the window's two menus: a light panel with
// rounded corners and a slate-blue highlight bar with a soft vertical gradient.
namespace NeskMenu
{
inline constexpr juce::uint32 highlightColour = 0xFF626C77;

// The two colours every owner gives its look-and-feel: a transparent menu
// background (so the rounded corners stay see-through) and the highlight base.
void setOwnerColours (juce::LookAndFeel& lnf);

void drawBackground (juce::Graphics& g, int width, int height);

void drawItem (juce::LookAndFeel& lnf, juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
               bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
               const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColourToUse);

// Closes the open menus (and their submenus) drawn with a look-and-feel and lets go
// of it. Menus are shown asynchronously and can outlive the window that opened them;
// those of other windows, drawn with their own look-and-feels, stay open.
void dismissMenusDrawnWith (juce::LookAndFeel& lnf);
} // namespace NeskMenu

// A look-and-feel that draws popup menus as above and everything else as the framework does.
class NeskMenuLookAndFeel : public juce::LookAndFeel_V3
{
public:
    // A menu still open when its owner goes is closed first, so nothing draws with a deleted look-and-feel.
    ~NeskMenuLookAndFeel() override { NeskMenu::dismissMenusDrawnWith (*this); }

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override
    {
        NeskMenu::drawBackground (g, width, height);
    }

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColourToUse) override
    {
        NeskMenu::drawItem (*this, g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                            shortcutKeyText, icon, textColourToUse);
    }
};

// The developer's plain look-and-feel: those menus, text-button backgrounds that
// fill only under the mouse or when pressed, and flat combo boxes.
class NeskLNF : public NeskMenuLookAndFeel
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;

    juce::Font getComboBoxFont (juce::ComboBox&) override;
};
