/*
 * Runs every test with its own temporary home set before anything reads settings, and keeps JUCE's
 * GUI framework alive for the whole run.
 */
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "tests/IgnoreXErrors.h"
#include "tests/TemporaryHome.h"

#include <cstdlib>
#include <string>

int main (int argc, char** argv)
{
    const TemporaryHome home ("qx230-home");

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ignoreXErrors(); // the editor tests open real menu windows
        result = RUN_ALL_TESTS();
    }
    return result;
}
