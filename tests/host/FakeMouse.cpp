/*
 * Sends fake pointer input and reads screen pixels through the X server's test extension. The
 * constructor keeps the default display only when that extension is there, so isAvailable tells
 * whether one was opened. Each event is flushed at once, so the server has it before the caller
 * goes on.
 */
#include "FakeMouse.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
Display* asDisplay (void* d) { return static_cast<Display*> (d); }
} // namespace

FakeMouse::FakeMouse()
{
    int event, error, major, minor;
    auto* d = XOpenDisplay (nullptr);
    if (d != nullptr && ! XTestQueryExtension (d, &event, &error, &major, &minor))
    {
        XCloseDisplay (d);
        d = nullptr;
    }
    display = d;
}

FakeMouse::~FakeMouse()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

void FakeMouse::moveTo (juce::Point<int> p)
{
    // A screen number of -1 means the screen the pointer is on.
    XTestFakeMotionEvent (asDisplay (display), -1, p.x, p.y, CurrentTime);
    XFlush (asDisplay (display));
}

void FakeMouse::press()
{
    XTestFakeButtonEvent (asDisplay (display), 1, True, CurrentTime);
    XFlush (asDisplay (display));
}

void FakeMouse::release()
{
    XTestFakeButtonEvent (asDisplay (display), 1, False, CurrentTime);
    XFlush (asDisplay (display));
}

void FakeMouse::drag (juce::Point<int> from, juce::Point<int> to, const std::function<void()>& betweenSteps, int steps)
{
    moveTo (from);
    press();
    for (int i = 1; i <= steps; ++i)
    {
        betweenSteps();
        // From (0,0) to (100,50) in 10 steps, step 3 goes to (30,15), and the last step lands
        // exactly on the end point.
        moveTo (from + (to - from) * i / steps);
    }
    betweenSteps();
    release();
}

uint32_t FakeMouse::pixelAt (juce::Point<int> p) const
{
    auto* d = asDisplay (display);
    auto* image = XGetImage (d, DefaultRootWindow (d), p.x, p.y, 1, 1, AllPlanes, ZPixmap);
    // No image gives 0, which is also a possible pixel value.
    if (image == nullptr)
        return 0;
    const auto pixel = (uint32_t) XGetPixel (image, 0, 0);
    XDestroyImage (image);
    return pixel;
}
