#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// Mouse input made by the X server's test extension, as from a real mouse: it goes
// to whichever window lies under the pointer, so it reaches a plug-in's own view
// inside the host's window. The pointer is one per display: a test that uses it needs
// a display of its own. Kept apart because the X headers' macros clash with JUCE's.
class FakeMouse
{
public:
    FakeMouse();
    ~FakeMouse();

    bool isAvailable() const noexcept { return display != nullptr; }

    // The colour shown at this point of the screen, as the server stores it.
    uint32_t pixelAt (juce::Point<int> screenPosition) const;

    void moveTo (juce::Point<int> screenPosition);
    void press();
    void release();

    void click (juce::Point<int> at)
    {
        moveTo (at);
        press();
        release();
    }

    // Presses at one point, moves to the other in small steps and lets go; between
    // steps, as a hand takes its time, runs the given function.
    void drag (juce::Point<int> from, juce::Point<int> to, const std::function<void()>& betweenSteps, int steps = 10);

private:
    void* display = nullptr;
};
