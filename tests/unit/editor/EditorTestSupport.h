#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Synthetic mouse input for editor tests.
namespace edittest
{
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position,
                                    juce::Point<float> downPosition = {},
                                    juce::ModifierKeys mods = {}, int64_t millis = 0)
{
    const auto& source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent (source, position, mods, juce::MouseInputSource::defaultPressure,
                             0.0f, 0.0f, 0.0f, 0.0f, &target, &target, juce::Time (millis),
                             downPosition, juce::Time (0), 1, position != downPosition);
}

inline juce::MouseWheelDetails wheel (float deltaY, bool smooth, bool reversed = false)
{
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isSmooth = smooth;
    details.isInertial = false;
    return details;
}
} // namespace edittest
