/*
 * Supplies custom drawing for popup menus, buttons and combo boxes. The NeskMenu functions act on
 * whatever LookAndFeel they are given: one sets the menu colours, two draw a menu's rounded
 * backdrop and each item, and one closes every open menu window drawn with a given look-and-feel
 * after detaching it. NeskLNF's own overrides draw button and combo box backgrounds whose alphas
 * follow focus, hover, press and enabled state, and pick the combo box font from the box height.
 */
#include "NeskLNF.h"

namespace NeskMenu
{
void setOwnerColours (juce::LookAndFeel& lnf)
{
    // A fully transparent menu background; the item highlight comes from highlightColour.
    lnf.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
    lnf.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (highlightColour));
}

void dismissMenusDrawnWith (juce::LookAndFeel& lnf)
{
    // Every menu window, submenus included, is a desktop window of its own.
    auto& desktop = juce::Desktop::getInstance();
    // SafePointers, because closing one menu can delete other menu windows while the list is still
    // walked; a deleted one reads as nullptr and is skipped.
    std::vector<juce::Component::SafePointer<juce::Component>> menus;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); &window->getLookAndFeel() == &lnf)
            menus.emplace_back (window);

    // Afterwards none of these windows refers to lnf; having no parent, they fall back to the
    // default look-and-feel.
    for (auto& menu : menus)
        if (menu != nullptr)
            menu->setLookAndFeel (nullptr);

    // The top menu is the modal one: Escape closes it with its submenus and answers 0.
    for (auto& menu : menus)
        if (menu != nullptr && menu->isCurrentlyModal (false))
            menu->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
}

void drawBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colour (0xFFFCFCFC));
    // A near-white rounded rectangle with 5 px corners over the whole menu.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 5.0f);
}

// Each channel moved 2/7 of the way towards white or black.
static juce::Colour lighter (juce::Colour c)
{
    // A channel of 100 becomes 255 - 155 * 5/7, about 144; darker turns it into 71. Alpha is kept.
    auto channel = [] (juce::uint8 v) { return (juce::uint8) (255.0f - (float) (255 - v) * 0.71428573f); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

static juce::Colour darker (juce::Colour c)
{
    auto channel = [] (juce::uint8 v) { return (juce::uint8) ((float) v * 0.71428573f); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

void drawItem (juce::LookAndFeel& lnf, juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
               bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
               const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        auto r = area.reduced (2, 0);
        // A dark line and a light line below it, 1 px each, near the vertical middle and inset 2
        // px at each side; a 20 px row puts them at rows 9 and 10.
        r.removeFromTop (juce::jmax (0, area.getHeight() / 2 - 1));

        g.setColour (juce::Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x66FFFFFF));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    const auto textColour = textColourToUse != nullptr ? *textColourToUse
                                                       : lnf.findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        const auto base = lnf.findColour (juce::PopupMenu::highlightedBackgroundColourId);
        // The gradient runs from the lightened highlight at the top of the inner rectangle to the
        // plain colour at its bottom, and fills the whole item area.
        g.setGradientFill (juce::ColourGradient (lighter (base), 0.0f, (float) r.getY(),
                                                 base, 0.0f, (float) r.getBottom(), false));
        g.fillRect (area);

        g.setColour (darker (base));
        g.setOpacity (0.5f);
        // Half-opacity darker lines along the top and bottom edges, from x 0 across the item's
        // width.
        g.fillRect (0, area.getY(), area.getWidth(), 1);
        g.fillRect (0, area.getBottom(), area.getWidth(), 1);

        g.setColour (lnf.findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textColour);
    }

    // Inactive items draw text, tick and arrow at 30 % opacity.
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = lnf.getPopupMenuFont();
    // Font height is capped at the row height divided by 1.3: a 26 px row allows 20 px.
    const auto maxFontHeight = (float) area.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // An icon column 5/4 of the inner height wide, inset 3 px: a 22 px inner height gives 27 px.
    // An icon takes the place of the tick.
    const auto iconArea = r.removeFromLeft ((r.getHeight() * 5) / 4).reduced (3).toFloat();
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto tick = lnf.getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        // The arrow's size comes from the menu font's ascent, not from the capped font; it points
        // right at the right edge and is 0.6 of its height wide.
        const auto arrowH = 0.6f * lnf.getPopupMenuFont().getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();

        juce::Path arrow;
        arrow.addTriangle (x, halfH - arrowH * 0.5f, x, halfH + arrowH * 0.5f, x + arrowH * 0.6f, halfH);
        g.fillPath (arrow);
    }

    // A 3 px gap, then the text and the shortcut share one rectangle, the text at the left and the
    // shortcut at the right.
    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto small = font;
        // The shortcut uses 75 % of the item font height at 95 % width.
        small.setHeight (font.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}
} // namespace NeskMenu

void NeskLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                    bool isMouseOverButton, bool isButtonDown)
{
    // Outline factor 0.6 with focus, else 0.5 when enabled or 0.1 when disabled; fill factor 0.5
    // pressed, 0.8 hovered and 0 otherwise, so an idle button shows only its outline.
    const float outline = button.hasKeyboardFocus (true) ? 0.6f : (button.isEnabled() ? 0.5f : 0.1f);
    const float fill = isButtonDown ? 0.5f : (isMouseOverButton ? 0.8f : 0.0f);

    if (button.getWidth() < 1 || button.getHeight() < 1)
        return;

    auto alphaTimes = [] (float alpha, float factor)
    { return (juce::uint8) juce::jmin (255, juce::roundToInt (alpha * factor)); };

    // Fill alpha is the colour's own alpha times the factor: alpha 200 while hovered gives 160.
    g.setColour (backgroundColour.withAlpha (alphaTimes ((float) backgroundColour.getAlpha(), fill)));
    g.fillRect (button.getLocalBounds());

    // A white 1 px outline; an enabled button without focus gets alpha 128.
    g.setColour (juce::Colours::white.withAlpha (alphaTimes (255.0f, outline)));
    g.drawRect (button.getLocalBounds().toFloat(), 1.0f);
}

void NeskLNF::drawComboBox (juce::Graphics& g, int, int, bool, int buttonX, int buttonY, int buttonW, int buttonH,
                            juce::ComboBox& box)
{
    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));

    // A focused, enabled box gets a solid button area; otherwise the button area has a 2 px
    // outline.
    if (box.isEnabled() && box.hasKeyboardFocus (false))
    {
        g.setColour (box.findColour (juce::ComboBox::buttonColourId));
        g.fillRect (buttonX, buttonY, buttonW, buttonH);
    }
    else
    {
        g.setColour (box.findColour (juce::ComboBox::outlineColourId));
        g.drawRect (buttonX, buttonY, buttonW, buttonH, 2);
    }

    const auto x = (float) buttonX, y = (float) buttonY, w = (float) buttonW, h = (float) buttonH;
    juce::Path arrows;
    // Up and down triangles stacked in the button area, with a gap between 45 % and 55 % of its
    // height.
    arrows.addTriangle (x + 0.5f * w, y + 0.25f * h, x + 0.7f * w, y + 0.45f * h, x + 0.3f * w, y + 0.45f * h);
    arrows.addTriangle (x + 0.5f * w, y + 0.75f * h, x + 0.7f * w, y + 0.55f * h, x + 0.3f * w, y + 0.55f * h);

    // Disabled boxes draw the arrows at 30 % of their alpha.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withMultipliedAlpha (box.isEnabled() ? 1.0f : 0.3f));
    g.fillPath (arrows);
}

juce::Font NeskLNF::getComboBoxFont (juce::ComboBox& box)
{
    // 85 % of the box height, never above 10: a 10 px box gets 8.5 and a 20 px box gets 10.
    return juce::Font (juce::jmin ((float) box.getHeight() * 0.85f, 10.0f));
}
