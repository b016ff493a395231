/*
 * Drives the Analog-mode circuit functions directly, outside the processor, at seven host rates
 * and five oversampling factors, and asserts that every output sample passes isClean and stays
 * below 100 in magnitude. Each factor builds fresh filters, stage and noise state, then runs six
 * test signals through them back to back for a quarter second each, so filter state carries over
 * from one signal to the next. Noise joins each host-rate block, each sample is then held for
 * factor samples, and the circuit chain runs on the held samples.
 */
#include "model/AnalogModeChain.h"
#include "processor/MV500Data.h"
#include "unit/NeskTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace nesktest;

namespace
{
// White noise in -1 .. 1 from a hash of the sample index.
float hashNoise (int i)
{
    auto x = (uint32_t) i * 2654435761u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    // Maps the 32-bit hash onto -1 .. 1: a hash of 0 gives -1.0, and one of 2^31 gives 0.0.
    return (float) (x * (2.0 / 4294967296.0) - 1.0);
}

struct Signal
{
    const char* name;
    std::function<float (int i, double fs)> sample;
};

// The impulses alternate in sign, one every 4801 samples: +1 at sample 0, -1 at 4801, +1 at 9602.
const Signal signals[] = {
    { "silence", [] (int, double) { return 0.0f; } },
    { "full-scale sine", [] (int i, double fs) { return (float) std::sin (2.0 * pi * 997.0 * i / fs); } },
    { "DC", [] (int, double) { return 1.0f; } },
    { "impulses", [] (int i, double) { return i % 4801 == 0 ? (i % 9602 == 0 ? 1.0f : -1.0f) : 0.0f; } },
    { "+20 dBFS sine", [] (int i, double fs) { return (float) (10.0 * std::sin (2.0 * pi * 61.0 * i / fs)); } },
    { "full-scale noise", [] (int i, double) { return hashNoise (i); } },
};

class AnalogModeSweep : public ::testing::TestWithParam<double> {};
} // namespace

// The whole Analog-mode path as the processor runs it (noise at the host rate, the circuit
// chain at the oversampled rate, here fed by holding each sample) stays finite and normal,
// without flush-to-zero, at every rate and factor and for hostile inputs.
TEST_P (AnalogModeSweep, OutputIsFiniteAndNeverSubnormal)
{
    const auto fs = GetParam();
    constexpr int numChannels = 2, blockSize = 512;
    const auto calibration = calibrationFactorForDb (24.0);

    for (int factor : { 1, 2, 4, 8, 16 })
    {
        const auto rate = fs * factor;
        Nesk::FilterCascade colorationCascade, dcBlockCascade, noiseShapingCascade;
        AnalogStage analogStage;
        juce::OwnedArray<NoiseGenerator> noiseGenerators;
        juce::AudioBuffer<float> noiseBuffer;
        double noiseSampleRate = 0.0, noiseSamplePeriod = 0.0;
        int numNoiseChannels = 0;

        AnalogMode::buildColorationCascade (colorationCascade, numChannels, rate);
        analogStage.prepare (numChannels, rate);
        AnalogMode::buildDcBlockCascade (dcBlockCascade, numChannels, rate);
        AnalogMode::prepareNoise (noiseGenerators, noiseShapingCascade, noiseBuffer, noiseSampleRate, noiseSamplePeriod,
                                  numNoiseChannels, numChannels, fs, blockSize);

        juce::AudioBuffer<float> host (numChannels, blockSize), oversampled (numChannels, blockSize * factor);

        for (const auto& signal : signals)
        {
            // A quarter second per signal in whole blocks: at 48 kHz, starts run from 0 to 11776,
            // which is 24 blocks.
            for (int start = 0; start < (int) fs / 4; start += blockSize)
            {
                for (int c = 0; c < numChannels; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        host.setSample (c, i, signal.sample (start + i, fs));

                AnalogMode::addNoise (host.getArrayOfWritePointers(), numChannels, blockSize, noiseGenerators,
                                      numNoiseChannels, noiseSamplePeriod, noiseShapingCascade, noiseBuffer);

                // Sample-and-hold upsampling: at factor 4, oversampled samples 0 to 3 all take
                // host sample 0.
                for (int c = 0; c < numChannels; ++c)
                    for (int i = 0; i < blockSize * factor; ++i)
                        oversampled.setSample (c, i, host.getSample (c, i / factor));

                AnalogMode::processCircuitChain (oversampled.getArrayOfWritePointers(), numChannels, blockSize * factor,
                                                 calibration, colorationCascade, analogStage, dcBlockCascade);

                for (int c = 0; c < numChannels; ++c)
                    for (int i = 0; i < blockSize * factor; ++i)
                    {
                        const auto y = oversampled.getSample (c, i);
                        // 100 is 40 dB above full scale, and 20 dB above the loudest input.
                        ASSERT_TRUE (isClean (y) && std::abs (y) < 100.0f)
                            << signal.name << " at " << fs << " x " << factor << ": " << y;
                    }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (HostRates, AnalogModeSweep,
                          ::testing::Values (22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0));
