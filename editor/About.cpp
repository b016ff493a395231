/*
 * Builds the About card: captions for the version and credits, a link button, and three embedded
 * pictures painted under a rounded clip. The labels pass clicks through to the card, whose mouseUp
 * hides it. The link button keeps its own clicks and opens the page through EditorSeams::openUrl
 * rather than the framework's launcher, so tests can replace it. Layout uses fixed pixel positions
 * for a 450 by 300 card.
 */
#include "About.h"

#include "EditorSeams.h"
#include "Labels.h"
#include "Pictures.h"
#include "ProductLinks.h"
#include "processor/ProductInfo.h"

namespace
{
// The framework's link button, opening its page through the replaceable launcher.
class LinkButton : public juce::HyperlinkButton
{
public:
    LinkButton (const juce::String& text, const juce::URL& url) : juce::HyperlinkButton (text, url) {}

    // Replaces the framework's click handling so the page opens through the replaceable launcher.
    void clicked() override { EditorSeams::openUrl (getURL()); }
};

// bold selects the framework's bold style, otherwise plain; the editor text colour is always
// black.
std::unique_ptr<juce::Label> makeLabel (juce::Component& parent, const juce::String& text, bool bold,
                                        juce::Justification justification, juce::uint32 textColour)
{
    return makeCaption (parent, text, bold ? juce::Font::bold : juce::Font::plain, justification,
                        juce::Colour (textColour), juce::Colours::black);
}
} // namespace

About::About()
{
    const auto left = juce::Justification::centredLeft;
    const auto top = juce::Justification::topLeft;
    // Starts empty; its text is set at the end of the constructor. The 0xAA alpha makes secondary
    // text partly transparent white.
    versionLabel = makeLabel (*this, {}, false, left, 0xAAFFFFFF);
    creditName1Label = makeLabel (*this, "Aurel Vantongeren", true, left, 0xFFFFFFFF);
    creditRoles1Label = makeLabel (*this, "Programming\nGraphics\nCircuit modeling", false, top, 0xAAFFFFFF);
    creditName2Label = makeLabel (*this, "Mira Solbakken", true, left, 0xFFFFFFFF);
    creditRoles2Label = makeLabel (*this, "Concept\nTest, Tuning", false, top, 0xAAFFFFFF);

    // The same address serves as the link target, the tooltip and the visible text.
    const auto address = ProductLinks::makerAddress();
    linkButton = std::make_unique<LinkButton> (address, juce::URL (address));
    addAndMakeVisible (*linkButton);
    linkButton->setTooltip (address);
    linkButton->setButtonText (address);
    linkButton->setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xCCFFFFFF));

    backgroundImage = QX230_PICTURE (about_background_png);
    developerLogo = QX230_PICTURE (about_developer_logo_png);
    makerLogo = QX230_PICTURE (about_maker_logo_png);

    // Clicks on the texts reach the card, which hides itself.
    for (auto* label : { versionLabel.get(), creditName1Label.get(), creditRoles1Label.get(),
                         creditName2Label.get(), creditRoles2Label.get() })
        label->setInterceptsMouseClicks (false, false);

    // setSize triggers resized, which positions the labels and button, so every child must exist
    // before this line.
    setSize (450, 300);
    versionLabel->setText (juce::String (cProductName) + " v. " + cProductVersion, juce::dontSendNotification);
}

// Releases the labels and the button explicitly, before the images go with the other members.
About::~About()
{
    versionLabel.reset();
    creditName1Label.reset();
    creditRoles1Label.reset();
    creditName2Label.reset();
    creditRoles2Label.reset();
    linkButton.reset();
}

// Any release on the card, or on a label, hides it; the link button handles its own clicks.
void About::mouseUp (const juce::MouseEvent&)
{
    setVisible (false);
}

void About::paint (juce::Graphics& g)
{
    juce::Path card;
    // Clipping to a rounded rectangle with a 20-pixel radius makes the fill and every picture
    // below follow the card's rounded corners.
    card.addRoundedRectangle (getLocalBounds().toFloat(), 20.0f);
    g.reduceClipRegion (card);

    g.fillAll (juce::Colour (0xFF454545));

    // drawImage uses the current colour's opacity, so an opaque colour draws each picture at full
    // alpha.
    g.setColour (juce::Colours::black);
    g.drawImage (backgroundImage, getLocalBounds().toFloat());
    g.setColour (juce::Colours::black);
    g.drawImage (developerLogo, juce::Rectangle<float> (29.0f, 81.0f, 90.0f, 36.0f));
    g.setColour (juce::Colours::black);
    g.drawImage (makerLogo, juce::Rectangle<float> (5.0f, 177.0f, 138.0f, 32.0f));
}

void About::resized()
{
    versionLabel->setBounds (168, 24, 150, 24);
    creditName1Label->setBounds (168, 56, 264, 24);
    creditRoles1Label->setBounds (176, 80, 150, 64);
    creditName2Label->setBounds (168, 152, 240, 24);
    creditRoles2Label->setBounds (176, 176, 150, 64);
    // Centres the 232-pixel link: at the 450 width, 225 - 116 = 109, so it spans 109 to 341.
    linkButton->setBounds (juce::roundToInt ((float) getWidth() * 0.5f) - 116, 272, 232, 24);
}
