/*
 * Runs the host tests under a temporary home directory or, when given the probe option and one
 * argument, runs only that probe before GoogleTest is set up.
 */
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "UnloadProbe.h"
#include "tests/TemporaryHome.h"
#include "tests/XErrors.h"

#include <cstdlib>

int main (int argc, char** argv)
{
    const TemporaryHome home ("qx230-host-home");
    if (argc == 3 && juce::String (argv[1]) == UnloadProbe::option)
    {
        testsupport::ignoreXErrors();
        return UnloadProbe::run (argv[2]);
    }

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        testsupport::ignoreXErrors();
        result = RUN_ALL_TESTS();
    }
    return result;
}
