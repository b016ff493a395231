/*
 * Tests the bar's two buttons: the logo pinned at the left edge and the menu button pinned at the
 * right edge at any width. The logo opens one web page, and the menu lists its items, each of
 * which opens a page or the manual file. EditorSeamRecorder captures opened URLs, files and the
 * shown menu, and its choose call plays the menu's answer. Tests therefore open the menu with a
 * click or buttonClicked, then answer it with an id.
 */
#include "WindowTestSupport.h"
#include "editor/SornBar.h"

TEST (SornBar, ButtonsKeepTheirPlacesAtAnyWidth)
{
    SornBar bar;
    // At width 1436 the menu button lands at 1436 - 24 = 1412, flush with the right edge; the y of
    // 627 does not enter child bounds, which are relative to the bar.
    bar.setBounds (0, 627, 1436, 24);
    EXPECT_EQ (bar.getLogoButton().getBounds(), juce::Rectangle<int> (0, 0, 114, 24));
    EXPECT_EQ (bar.getMenuButton().getBounds(), juce::Rectangle<int> (1412, 0, 24, 24));

    // At width 1005 the menu button moves to 1005 - 24 = 981, while the logo keeps its 114 px
    // slot.
    bar.setSize (1005, 24);
    EXPECT_EQ (bar.getLogoButton().getBounds(), juce::Rectangle<int> (0, 0, 114, 24));
    EXPECT_EQ (bar.getMenuButton().getX(), 981);
}

TEST (SornBar, LogoClickOpensTheDistributorsHomePage)
{
    EditorSeamRecorder seams;
    SornBar bar;
    bar.getLogoButton().triggerClick();
    // The click's effect arrives through the message loop, so it is pumped before the seams are
    // checked.
    pumpMessages();
    EXPECT_EQ (seams.openedUrls, (std::vector<juce::String> { "https://www.meridane.example/" }));
    EXPECT_FALSE (seams.shownMenu.has_value());
}

TEST (SornBar, MenuListsItsItemsAndEachOpensItsPage)
{
    EditorSeamRecorder seams;
    SornBar bar;

    bar.getMenuButton().triggerClick();
    pumpMessages();
    ASSERT_TRUE (seams.shownMenu.has_value());
    // The menu is anchored to the menu button itself.
    EXPECT_EQ (seams.menuTarget, &bar.getMenuButton());

    std::vector<juce::String> texts;
    for (const auto& row : menuRows (*seams.shownMenu))
    {
        texts.push_back (row.separator ? "-" : row.text);
        EXPECT_TRUE (row.enabled);
        EXPECT_FALSE (row.ticked);
    }
    EXPECT_EQ (texts, (std::vector<juce::String> { "Open Manual...", "-", "Product Info...", "Download Updates...",
                                                   "Meridane Website...", "Corvane Plugins Website..." }));

    const std::pair<int, const char*> pages[] = {
        { SornBar::productInfoItem, "https://www.meridane.example/plugins/corvane_qx-230" },
        { SornBar::downloadUpdatesItem, "https://www.meridane.example/downloads/corvane_qx-230" },
        { SornBar::distributorWebsiteItem, "https://www.meridane.example/" },
        { SornBar::makerWebsiteItem, "http://www.corvane.example/" },
    };
    // Each round reopens the menu by calling buttonClicked directly, then answers it with one id;
    // exactly one URL, that item's page, must be opened.
    for (const auto& [id, address] : pages)
    {
        seams.openedUrls.clear();
        bar.buttonClicked (&bar.getMenuButton());
        seams.choose (id);
        EXPECT_EQ (seams.openedUrls, (std::vector<juce::String> { address })) << id;
    }

    // Dismissed, or an id the menu does not have: nothing.
    for (int id : { 0, 99 })
    {
        // Id 0 is a dismissed menu and 99 is no item; neither may open a URL or a file.
        seams.openedUrls.clear();
        bar.buttonClicked (&bar.getMenuButton());
        seams.choose (id);
        EXPECT_TRUE (seams.openedUrls.empty());
        EXPECT_TRUE (seams.openedFiles.empty());
    }
}

TEST (SornBar, ManualOpensOnlyWhenItIsAFile)
{
    EditorSeamRecorder seams;
    // Only a path: createTempFile makes no file, and the manual's folders are created beneath it
    // by createDirectory below.
    const auto apps = juce::File::createTempFile ("qx230-apps");
    const auto manual = SornBar::manualFile (apps);
    EXPECT_TRUE (manual.getFullPathName().endsWith ("/Meridane/Corvane QX-230/Corvane QX-230 Manual.pdf"));

    // Neither a missing path nor a directory in the manual's place reaches the seam.
    SornBar::openManual (apps); // missing
    ASSERT_TRUE (manual.createDirectory()); // a folder in its place
    SornBar::openManual (apps);
    EXPECT_TRUE (seams.openedFiles.empty());

    ASSERT_TRUE (manual.deleteFile());
    // An empty regular file is enough for openManual to pass it on.
    ASSERT_TRUE (manual.create());
    SornBar::openManual (apps);
    ASSERT_EQ (seams.openedFiles.size(), 1u);
    EXPECT_EQ (seams.openedFiles[0], manual);
    apps.deleteRecursively();

    // The menu item looks below the system's applications folder, where no manual is installed here.
    SornBar bar;
    // openedFiles still holds only the entry from the direct call above, so the menu item added
    // none and opened no URL instead.
    bar.buttonClicked (&bar.getMenuButton());
    seams.choose (SornBar::openManualItem);
    EXPECT_EQ (seams.openedFiles.size(), 1u);
    EXPECT_TRUE (seams.openedUrls.empty());
}

TEST (SornBar, MenuCallbackAfterTheBarIsGoneDoesNothing)
{
    EditorSeamRecorder seams;
    {
        // The bar is destroyed while its menu is still unanswered; the late answer must not reach
        // it.
        SornBar bar;
        bar.buttonClicked (&bar.getMenuButton());
    }
    seams.choose (SornBar::productInfoItem);
    EXPECT_TRUE (seams.openedUrls.empty());
}
