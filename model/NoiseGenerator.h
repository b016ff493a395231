#pragma once

#include <juce_core/juce_core.h>

// The noise floor of one channel in Analog mode: uniform white noise of at most 0.00001
// plus mains hum as two square waves, 50 Hz at +-0.000002 and 100 Hz at +-0.0000005, whose
// phases run on from block to block.
struct NoiseGenerator
{
    // Writes numSamples of noise and hum (one random draw per sample, in order) and advances
    // both phases by samplePeriod per sample.
    void generate (float* dest, int numSamples, double samplePeriod) noexcept;

    double phase50Hz = 0.0;  // fraction of a period, 0 <= phase < 1
    double phase100Hz = 0.0;
    juce::Random random;     // seeded from the time and its own address, so every generator differs
};
