#pragma once

#include "Pictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Picture buttons of the bars: three embedded pictures scaled into the button's
// bounds, proportions kept, the whole button clickable.
namespace ImageButtons
{
inline std::unique_ptr<juce::ImageButton> make (const juce::Image& normal, const juce::Image& over, const juce::Image& down)
{
    auto button = std::make_unique<juce::ImageButton> ("new button");
    const auto none = juce::Colours::transparentBlack;
    button->setImages (false, true, true, normal, 1.0f, none, over, 1.0f, none, down, 1.0f, none, 0.0f);
    return button;
}
} // namespace ImageButtons
