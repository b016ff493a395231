#pragma once

#include <dlfcn.h>

// A host application keeps X protocol errors from ending the process (JUCE does so
// for its own applications only). Without a window manager, as under Xvfb, creating
// a window sends atoms that do not exist; Xlib's default handler would exit on them.
// Call once the framework is initialised.
inline void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW))
        if (auto* setHandler = reinterpret_cast<Handler (*) (Handler)> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}
