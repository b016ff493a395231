#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "tests/TemporaryHome.h"
#include "tests/XErrors.h"

#include <cstdlib>
#include <string>

int main (int argc, char** argv)
{
    const TemporaryHome home ("qx230-home");

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        testsupport::ignoreXErrors(); // editor tests put windows and menus on the desktop
        result = RUN_ALL_TESTS();
    }
    return result;
}
