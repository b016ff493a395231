#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "UnloadProbe.h"
#include "tests/TemporaryHome.h"

#include <cstdlib>
#include <dlfcn.h>

namespace
{
// A host application keeps X protocol errors from ending the process (JUCE does so
// for its own applications only). Without a window manager, as under Xvfb, creating
// a window sends atoms that do not exist; Xlib's default handler would exit on them.
void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW))
        if (auto* setHandler = reinterpret_cast<Handler (*) (Handler)> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}
} // namespace

int main (int argc, char** argv)
{
    const TemporaryHome home ("qx230-host-home");
    if (argc == 3 && juce::String (argv[1]) == UnloadProbe::option)
    {
        ignoreXErrors();
        return UnloadProbe::run (argv[2]);
    }

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ignoreXErrors();
        result = RUN_ALL_TESTS();
    }
    return result;
}
