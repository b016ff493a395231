#include "WindowTestSupport.h"
#include "editor/MV500Editor.h"
#include "editor/NeskLNF.h"
#include "editor/SornBar.h"

namespace
{
struct OwnedLNF : NeskLNF
{
    OwnedLNF() { NeskMenu::setOwnerColours (*this); }
};

juce::Image drawItem (juce::LookAndFeel& lnf, juce::Rectangle<int> area, bool separator, bool active, bool highlighted,
                      bool ticked, bool hasSubMenu = false, const juce::String& text = {})
{
    return renderImage (area.getRight(), area.getBottom() + 1, [&] (juce::Graphics& g)
    {
        lnf.drawPopupMenuItem (g, area, separator, active, highlighted, ticked, hasSubMenu, text, {}, nullptr, nullptr);
    });
}

// The rows of column x that have any paint.
std::vector<int> paintedRows (const juce::Image& image, int x)
{
    std::vector<int> rows;
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y).getAlpha() != 0)
            rows.push_back (y);
    return rows;
}

int strongestAlpha (const juce::Image& image)
{
    int strongest = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            strongest = juce::jmax (strongest, (int) image.getPixelAt (x, y).getAlpha());
    return strongest;
}

// The window of the menu shown last: the framework makes it the topmost modal component.
juce::Component* topMenuWindow()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    return modal.getNumModalComponents() > 0 ? modal.getModalComponent (0) : nullptr;
}

int pixelsNear (const juce::Image& image, juce::Colour colour)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += coloursNear (image.getPixelAt (x, y), colour, 3) ? 1 : 0;
    return count;
}

// A shown menu draws the light rounded panel of the developer's look-and-feel.
void expectLightPanel (juce::Component& window)
{
    const auto image = window.createComponentSnapshot (window.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (image.getWidth() - 3, image.getHeight() / 2), juce::Colour (0xFFFCFCFC));
    if (juce::Desktop::canUseSemiTransparentWindows())
    {
        EXPECT_FALSE (window.isOpaque());
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // a rounded corner
    }
}

// Pixels of the owner's highlight colour: the bar under the item the keyboard is on.
int highlightPixels (juce::Component& window)
{
    return pixelsNear (window.createComponentSnapshot (window.getLocalBounds()), juce::Colour (NeskMenu::highlightColour));
}

juce::Rectangle<int> paintedBounds (const juce::Image& image)
{
    juce::Rectangle<int> r;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                r = r.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : r.getUnion ({ x, y, 1, 1 });
    return r;
}
} // namespace

TEST (EditorLookAndFeel, HighlightedItemIsAGradientBarUnderAHalfOpaqueDarkLine)
{
    OwnedLNF lnf;
    const juce::Rectangle<int> area (0, 0, 120, 24);
    const auto image = drawItem (lnf, area, false, true, true, false);

    // r spans rows 1..22; the gradient runs from the lighter colour at its top to the base at its bottom.
    EXPECT_TRUE (coloursNear (image.getPixelAt (60, 1), juce::Colour (0xFF8E969D), 3)) << image.getPixelAt (60, 1).toString();
    EXPECT_TRUE (coloursNear (image.getPixelAt (60, 22), juce::Colour (0xFF626C77), 3)) << image.getPixelAt (60, 22).toString();

    // The top row: the dark colour 0xFF464D55 at half opacity over the gradient.
    const auto expectedTop = image.getPixelAt (60, 1).interpolatedWith (juce::Colour (0xFF464D55), 0.5f);
    EXPECT_TRUE (coloursNear (image.getPixelAt (60, 0), expectedTop, 3)) << image.getPixelAt (60, 0).toString();
    // The second line lies on the row just below the area.
    EXPECT_EQ (image.getPixelAt (60, 24).getAlpha(), 128);
}

TEST (EditorLookAndFeel, ItemTextIsWhiteWhenHighlightedAndBlackOtherwise)
{
    OwnedLNF lnf;
    const juce::Rectangle<int> area (0, 0, 120, 26);
    for (bool highlighted : { false, true })
    {
        const auto image = drawItem (lnf, area, false, true, highlighted, false, false, "MMMM");
        // The text starts after the icon column (r height 24 * 5 / 4 = 30 px) and stays left.
        bool foundInk = false;
        for (int y = 6; y < 20; ++y)
            for (int x = 31; x < 80; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (highlighted && c.getBrightness() > 0.95f) foundInk = true;
                if (! highlighted && c.getAlpha() > 200 && c.getBrightness() < 0.05f) foundInk = true;
            }
        EXPECT_TRUE (foundInk) << (highlighted ? "highlighted" : "plain");
    }
}

TEST (EditorLookAndFeel, ItemFontShrinksOnlyInLowRows)
{
    OwnedLNF lnf;
    auto inkHeight = [&lnf] (int rowHeight)
    {
        return paintedBounds (drawItem (lnf, { 0, 0, 200, rowHeight }, false, true, false, false, false, "MMMM")).getHeight();
    };

    // 26 px rows keep the 17 px font; 13 px rows draw at 13 / 1.3 = 10 px.
    const int tall = inkHeight (40);
    EXPECT_NEAR (inkHeight (26), tall, 1);
    EXPECT_NEAR ((double) inkHeight (13) / (double) tall, 10.0 / 17.0, 0.12) << tall;
}

TEST (EditorLookAndFeel, SeparatorIsADarkAndALightRowAcrossTheNarrowedArea)
{
    OwnedLNF lnf;
    const auto image = drawItem (lnf, { 0, 10, 50, 7 }, true, true, false, false);

    EXPECT_EQ (paintedRows (image, 25), (std::vector<int> { 12, 13 }));
    EXPECT_EQ (image.getPixelAt (25, 12), juce::Colour (0x33000000));
    EXPECT_EQ (image.getPixelAt (25, 13), juce::Colour (0x66FFFFFF));
    EXPECT_EQ (paintedBounds (image), juce::Rectangle<int> (2, 12, 46, 2));
}

TEST (EditorLookAndFeel, TickAndArrowAreDrawnInTheirPlacesAndFadedWhenInactive)
{
    OwnedLNF lnf;
    const juce::Rectangle<int> area (0, 0, 200, 24);

    // The tick fits the icon area: r (1, 1, 198, 22) loses 27 pixels on the left, less 3 on every side.
    const auto ticked = drawItem (lnf, area, false, true, false, true);
    const auto tickBounds = paintedBounds (ticked);
    EXPECT_TRUE (juce::Rectangle<int> (4, 4, 21, 16).contains (tickBounds)) << tickBounds.toString();
    EXPECT_GT (tickBounds.getHeight(), 12);

    EXPECT_EQ (strongestAlpha (ticked), 255);

    const auto inactive = drawItem (lnf, area, false, false, false, true, true);
    EXPECT_NEAR (strongestAlpha (inactive), 77, 2); // 0.3 of opaque, tick and arrow alike

    // The submenu arrow sits at the right end of the row.
    EXPECT_GT (paintedBounds (inactive).getRight(), 185);

    // An inactive item still gets the full highlight bar.
    const auto inactiveHighlighted = drawItem (lnf, area, false, false, true, false);
    EXPECT_TRUE (coloursNear (inactiveHighlighted.getPixelAt (100, 1), juce::Colour (0xFF8E969D), 3));
}

TEST (EditorLookAndFeel, MenuBackgroundIsALightPanelWithTransparentCorners)
{
    NeskLNF lnf;
    const auto image = renderImage (60, 40, [&] (juce::Graphics& g) { lnf.drawPopupMenuBackground (g, 60, 40); });
    EXPECT_EQ (image.getPixelAt (30, 20), juce::Colour (0xFFFCFCFC));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (59, 39).getAlpha(), 0);
}

TEST (EditorLookAndFeel, BarMenusDrawExactlyAsTheDevelopersMenus)
{
    OwnedLNF nesk;
    SornBar::LNF bar;
    NeskMenu::setOwnerColours (bar);
    const juce::Rectangle<int> area (0, 0, 160, 24);

    for (bool highlighted : { false, true })
    {
        const auto a = drawItem (nesk, area, false, true, highlighted, true, true, "Open Manual...");
        const auto b = drawItem (bar, area, false, true, highlighted, true, true, "Open Manual...");
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << x << "," << y;
    }
}

TEST (EditorLookAndFeel, TextButtonFillsOnlyUnderTheMouseOrWhenPressed)
{
    NeskLNF lnf;
    juce::TextButton button ("b");
    button.setBounds (0, 0, 40, 20);
    const juce::Colour colour (0xC8FF0000); // alpha 200

    struct Case { bool over, down; int fillAlpha; };
    for (const auto& c : { Case { false, false, 0 }, Case { true, false, 160 }, Case { false, true, 100 }, Case { true, true, 100 } })
    {
        const auto image = renderImage (40, 20, [&] (juce::Graphics& g) { lnf.drawButtonBackground (g, button, colour, c.over, c.down); });
        EXPECT_EQ (image.getPixelAt (20, 10).getAlpha(), c.fillAlpha) << c.over << c.down;
        // Outline: white at 128 for an enabled button without focus (over the fill).
        if (c.fillAlpha == 0)
            EXPECT_TRUE (coloursNear (image.getPixelAt (0, 10), juce::Colours::white.withAlpha ((juce::uint8) 128)));
    }

    button.setEnabled (false);
    const auto disabled = renderImage (40, 20, [&] (juce::Graphics& g) { lnf.drawButtonBackground (g, button, colour, false, false); });
    EXPECT_EQ (disabled.getPixelAt (0, 10).getAlpha(), 26);
}

TEST (EditorLookAndFeel, ComboBoxFontFollowsTheBoxHeightUpToTenPixels)
{
    NeskLNF lnf;
    juce::ComboBox box;
    for (const auto& [height, fontHeight] : { std::pair { 20, 10.0f }, std::pair { 10, 8.5f } })
    {
        box.setSize (80, height);
        EXPECT_FLOAT_EQ (lnf.getComboBoxFont (box).getHeight(), fontHeight);
    }
}

TEST (EditorLookAndFeel, ShownMenusUseTheirOwnersLookAndFeel)
{
    Mv500AudioProcessor processor;
    MV500Editor editor (processor);
    editor.addToDesktop (0);
    editor.setVisible (true);
    ASSERT_EQ (topMenuWindow(), nullptr);
    const auto down = juce::KeyPress (juce::KeyPress::downKey);

    // The settings menu and its submenus: the toolbar's own look-and-feel.
    editor.getToolbar().getSettingsButton().triggerClick();
    pumpMessages();
    auto* settings = topMenuWindow();
    ASSERT_NE (settings, nullptr);
    auto& settingsLook = settings->getLookAndFeel();
    EXPECT_NE (dynamic_cast<NeskLNF*> (&settingsLook), nullptr);
    EXPECT_NE (&settingsLook, &editor.getSornBar().getMenuLookAndFeel());
    EXPECT_NE (&settingsLook, &editor.getLookAndFeel());
    expectLightPanel (*settings);
    EXPECT_EQ (highlightPixels (*settings), 0);
    settings->keyPressed (down); // onto "About..."
    EXPECT_GT (highlightPixels (*settings), settings->getWidth() / 2);

    settings->keyPressed (down); // over the separator onto "Calibration"
    settings->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    auto* calibration = topMenuWindow();
    ASSERT_NE (calibration, settings);
    EXPECT_EQ (&calibration->getLookAndFeel(), &settingsLook);
    expectLightPanel (*calibration);
    EXPECT_GT (highlightPixels (*calibration), calibration->getWidth() / 2); // opens on its first item

    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages();
    ASSERT_EQ (topMenuWindow(), nullptr);

    // The bottom bar's menu: the bar's look-and-feel.
    editor.getSornBar().getMenuButton().triggerClick();
    pumpMessages();
    auto* bar = topMenuWindow();
    ASSERT_NE (bar, nullptr);
    EXPECT_EQ (&bar->getLookAndFeel(), &editor.getSornBar().getMenuLookAndFeel());
    expectLightPanel (*bar);
    EXPECT_EQ (highlightPixels (*bar), 0);
    bar->keyPressed (down);
    EXPECT_GT (highlightPixels (*bar), bar->getWidth() / 2);

    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages();
    EXPECT_EQ (topMenuWindow(), nullptr);
}
