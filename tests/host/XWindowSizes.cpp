/*
 * Asks the X server, over a connection opened for each call, whether any window below a given one
 * is wider or taller than the window that holds it.
 */
#include "XWindowSizes.h"

#include <X11/Xlib.h>

namespace
{
// Depth first: each child is measured against its direct parent, then its own children against it;
// the search stops at the first child found.
bool cutsOff (Display* display, Window window, const XWindowAttributes& outer)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (! XQueryTree (display, window, &root, &parent, &children, &count))
        return false;

    bool found = false;
    for (unsigned int i = 0; i < count && ! found; ++i)
    {
        XWindowAttributes inner;
        if (XGetWindowAttributes (display, children[i], &inner))
            found = inner.width > outer.width || inner.height > outer.height || cutsOff (display, children[i], inner);
    }
    if (children != nullptr)
        XFree (children);
    return found;
}
} // namespace

bool xwindows::cutsOffAWindowItHolds (unsigned long window)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    XWindowAttributes attributes;
    const bool result = XGetWindowAttributes (display, (Window) window, &attributes) && cutsOff (display, (Window) window, attributes);
    XCloseDisplay (display);
    return result;
}
