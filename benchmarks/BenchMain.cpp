/*
 * Runs the benchmarks selected on the command line inside a temporary home directory, with JUCE's
 * GUI subsystem initialised.
 */
#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "tests/TemporaryHome.h"

#include <cstdlib>

int main (int argc, char** argv)
{
    const TemporaryHome home ("qx230-bench-home");

    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
