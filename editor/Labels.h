#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A fixed caption as the window's panels make them: translated text, a 15-pixel
// font, not editable, and the colours its editor would use if it were.
inline std::unique_ptr<juce::Label> makeCaption (juce::Component& parent, const juce::String& text, int fontStyle,
                                                 juce::Justification justification, juce::Colour textColour,
                                                 juce::Colour editorTextColour)
{
    auto label = std::make_unique<juce::Label> ("new label", juce::translate (text));
    parent.addAndMakeVisible (*label);
    label->setFont (juce::Font (15.0f, fontStyle));
    label->setJustificationType (justification);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, textColour);
    label->setColour (juce::TextEditor::textColourId, editorTextColour);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    return label;
}
