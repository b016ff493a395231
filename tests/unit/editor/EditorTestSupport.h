#pragma once

#include "editor/ImageControls.h"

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

// Lets queued messages (asynchronous updates, repaints) run, as a host's loop would.
inline void runMessageLoop (int milliseconds = 1)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// A completed click on a picture button, as the framework reports it.
inline void click (NeskButton& button, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    struct Access : NeskButton
    {
        static void click (NeskButton& b, const juce::ModifierKeys& m) { (b.*&Access::internalClickCallback) (m); }
    };
    Access::click (button, mods);
}

// Mouse input as the window system delivers it: through the peer of a component on
// the desktop, so the framework finds the component under the pointer, sends it the
// press, drags and release, and tells its mouse listeners. Positions are in the
// top-level component's coordinates. Needs a display.
class PeerMouse
{
public:
    explicit PeerMouse (juce::Component& topLevel) : peer (*topLevel.getPeer()) {}

    void press (juce::Point<int> at) { send (at, juce::ModifierKeys::leftButtonModifier); }
    void dragTo (juce::Point<int> at) { send (at, juce::ModifierKeys::leftButtonModifier); }
    void release() { send (position, {}); }

private:
    void send (juce::Point<int> at, juce::ModifierKeys mods)
    {
        // A second apart: no two presses make a double click.
        static int64_t clock = juce::Time::currentTimeMillis();
        clock += 1000;
        position = at;
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, clock);
    }

    juce::ComponentPeer& peer;
    juce::Point<int> position;
};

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
