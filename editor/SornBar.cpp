/*
 * Builds the bottom bar's two picture buttons and the look-and-feel its menu draws with, and
 * handles their clicks. The logo opens the distributor's home page at once. The menu button opens
 * a popup whose choice arrives later through a callback to menuItemChosen, which opens a web page
 * or the user manual.
 */
#include "SornBar.h"

#include "EditorSeams.h"
#include "ImageButtons.h"
#include "ProductLinks.h"
#include "processor/ProductInfo.h"

SornBar::SornBar()
{
    // No mouse-over picture of their own: the framework shows the normal one.
    logoButton = ImageButtons::make (QX230_PICTURE (bar_logo_png), {}, QX230_PICTURE (bar_logo_down_png));
    logoButton->addListener (this);
    addAndMakeVisible (*logoButton);

    menuButton = ImageButtons::make (QX230_PICTURE (bar_menu_png), {}, QX230_PICTURE (bar_menu_down_png));
    menuButton->addListener (this);
    addAndMakeVisible (*menuButton);

    setSize (600, 24);

    lookAndFeel = std::make_unique<LNF>();
    NeskMenu::setOwnerColours (*lookAndFeel);
}

// The buttons are released here, before the look-and-feel; declared first, it is destroyed last,
// and its destructor then closes any menu still drawn with it.
SornBar::~SornBar()
{
    logoButton.reset();
    menuButton.reset();
}

void SornBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void SornBar::resized()
{
    logoButton->setBounds (0, 0, 114, 24);
    // Kept flush with the right edge at any width the bar is given, while the logo keeps a fixed
    // 114 pixels on the left.
    menuButton->setBounds (getWidth() - 24, 0, 24, 24);
}

juce::PopupMenu SornBar::createMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (lookAndFeel.get());
    menu.addItem (openManualItem, "Open Manual...");
    menu.addSeparator();
    menu.addItem (productInfoItem, "Product Info...");
    menu.addItem (downloadUpdatesItem, "Download Updates...");
    menu.addItem (distributorWebsiteItem, "Meridane Website...");
    menu.addItem (makerWebsiteItem, "Corvane Plugins Website...");
    return menu;
}

void SornBar::buttonClicked (juce::Button* button)
{
    if (button == logoButton.get())
    {
        EditorSeams::openUrl (ProductLinks::distributorHome());
    }
    else if (button == menuButton.get())
    {
        // showMenu returns at once and reports the choice later. The safe pointer turns null if
        // the bar is deleted first, so a late choice is dropped.
        EditorSeams::showMenu (createMenu(), *menuButton,
                               [bar = juce::Component::SafePointer<SornBar> (this)] (int itemId)
                               {
                                   if (bar != nullptr)
                                       bar->menuItemChosen (itemId);
                               });
    }
}

void SornBar::menuItemChosen (int itemId)
{
    switch (itemId)
    {
        case openManualItem:
            openManual (juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory));
            break;
        case productInfoItem:        EditorSeams::openUrl (ProductLinks::productPage()); break;
        case downloadUpdatesItem:    EditorSeams::openUrl (ProductLinks::downloadsPage()); break;
        case distributorWebsiteItem: EditorSeams::openUrl (ProductLinks::distributorHome()); break;
        case makerWebsiteItem:       EditorSeams::openUrl (ProductLinks::makerHome()); break;
        // Ids outside the enum, such as 0, do nothing.
        default: break;
    }
}

juce::File SornBar::manualFile (const juce::File& applicationsFolder)
{
    const juce::String name (cProductName);
    // With a product name N this is <applications>/Meridane/N/N Manual.pdf.
    return applicationsFolder.getChildFile (ProductLinks::manualFolder + name + "/" + name + ProductLinks::manualSuffix);
}

void SornBar::openManual (const juce::File& applicationsFolder)
{
    const auto manual = manualFile (applicationsFolder);
    // A missing manual is skipped without any message.
    if (manual.existsAsFile())
        EditorSeams::openFile (manual);
}
