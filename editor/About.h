#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The About card: name, version, credits and the maker's link over a picture of
// the panel. Any click on it, except on the link, hides it. Message thread only.
class About : public juce::Component
{
public:
    About();
    ~About() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Label& getVersionLabel() noexcept { return *versionLabel; }
    juce::HyperlinkButton& getLinkButton() noexcept { return *linkButton; }

private:
    std::unique_ptr<juce::Label> versionLabel;
    std::unique_ptr<juce::Label> creditName1Label;
    std::unique_ptr<juce::Label> creditRoles1Label;
    std::unique_ptr<juce::Label> creditName2Label;
    std::unique_ptr<juce::Label> creditRoles2Label;
    std::unique_ptr<juce::HyperlinkButton> linkButton;
    juce::Image backgroundImage;
    juce::Image developerLogo;
    juce::Image makerLogo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (About)
};
