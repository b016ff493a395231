/*
 * Builds and runs the Analog-mode signal path on cascades, a stage and noise objects that the
 * caller owns; this code keeps no state of its own. Each build function releases, clears, refills
 * and prepares a cascade, so it must run before processing and again whenever the channel count or
 * rate changes. prepareNoise also sizes the generator list and the one-channel scratch buffer that
 * addNoise reuses for every channel. processCircuitChain filters, scales into the stage's voltage
 * range, runs the stage, scales back and removes DC, all in place.
 */
#include "model/AnalogModeChain.h"

#include "processor/MV500Data.h"
#include "processor/VectorOps.h"

namespace AnalogMode
{
namespace
{
using Nesk::FilterTypeValues;

// Clamp bounds for circuitCalibration: at 1e30, 0.5 x calibration is still a finite float, and at
// 1e-6, 1.05 / level is about 2.1e6, so both scalings stay finite.
constexpr double cMinCircuitCalibration = 1e-6;
constexpr double cMaxCircuitCalibration = 1e30;

void runCascade (Nesk::FilterCascade& cascade, float* const* channels, int numChannels, int numSamples) noexcept
{
    // Channels beyond those the cascade was prepared for pass through unfiltered rather than
    // reaching state the cascade does not have.
    for (int c = 0; c < juce::jmin (numChannels, cascade.numChannels); ++c)
        cascade.process (channels[c], numSamples, c);
}

void scaleChannels (float* const* channels, int numChannels, int numSamples, float gain) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        vec::mulScalar (channels[c], channels[c], gain, numSamples);
}
} // namespace

void buildColorationCascade (Nesk::FilterCascade& colorationCascade, int numChannels, double sampleRate)
{
    colorationCascade.release();
    colorationCascade.clear();
    colorationCascade.addFilter (FilterTypeValues::SVHighPass, 23.2, 0.87, 1.0);

    const auto nyquist = sampleRate * 0.5;

    // Example: at 44.1 kHz the half rate is 22.05 kHz and at 48 kHz it is 24 kHz, so both get the
    // 22 kHz shelf; at 96 kHz the 28 kHz shelf is used.
    if (nyquist > 28000.0)
        colorationCascade.addFilter (FilterTypeValues::IIRHighShelf, 28000.0, 0.5, 0.8709635899560806);  // -1.2 dB
    else if (nyquist > 22000.0)
        colorationCascade.addFilter (FilterTypeValues::IIRHighShelf, 22000.0, 0.5, 0.9120108393559098);  // -0.8 dB

    colorationCascade.addFilter (FilterTypeValues::SVBell, 3000.0, 0.2, 1.0080916093642955);   // +0.07 dB
    colorationCascade.addFilter (FilterTypeValues::SVLowShelf, 25.0, 0.6, 1.1220184543019633); // +1 dB
    colorationCascade.prepare (numChannels, sampleRate);
}

void buildDcBlockCascade (Nesk::FilterCascade& dcBlockCascade, int numChannels, double sampleRate)
{
    dcBlockCascade.release();
    dcBlockCascade.clear();
    dcBlockCascade.addFilter (FilterTypeValues::SVHighPass, 4.0, 0.7071, 1.0);
    dcBlockCascade.prepare (numChannels, sampleRate);
}

void prepareNoise (juce::OwnedArray<NoiseGenerator>& noiseGenerators, Nesk::FilterCascade& noiseShapingCascade,
                   juce::AudioBuffer<float>& noiseBuffer, double& noiseSampleRate, double& noiseSamplePeriod,
                   int& numNoiseChannels, int numChannels, double sampleRate, int blockSize)
{
    // A negative count becomes zero, which removes every generator.
    numChannels = juce::jmax (0, numChannels);

    while (noiseGenerators.size() > numChannels)
        noiseGenerators.removeLast();

    while (noiseGenerators.size() < numChannels)
        noiseGenerators.add (new NoiseGenerator());

    noiseShapingCascade.release();
    noiseShapingCascade.clear();
    noiseShapingCascade.addFilter (FilterTypeValues::SVLowShelf, 250.0, 0.3, 5.623413251903491); // +15 dB
    noiseShapingCascade.prepare (numChannels, sampleRate);

    noiseBuffer.setSize (1, juce::jmax (0, blockSize));
    noiseSampleRate = sampleRate;
    noiseSamplePeriod = 1.0 / sampleRate;
    numNoiseChannels = numChannels;
}

void release (Nesk::FilterCascade& colorationCascade, Nesk::FilterCascade& dcBlockCascade)
{
    colorationCascade.release();
    dcBlockCascade.release();
}

void addNoise (float* const* channels, int numChannels, int numSamples,
               juce::OwnedArray<NoiseGenerator>& noiseGenerators, int numNoiseChannels, double noiseSamplePeriod,
               Nesk::FilterCascade& noiseShapingCascade, juce::AudioBuffer<float>& noiseBuffer) noexcept
{
    // Before prepareNoise gives the buffer a channel, the chunk size is 0 and the audio is left
    // untouched.
    const auto chunkSize = noiseBuffer.getNumChannels() > 0 ? noiseBuffer.getNumSamples() : 0;

    if (chunkSize < 1)
        return;

    auto* noise = noiseBuffer.getWritePointer (0);
    // Taking the smallest of the three counts keeps the loop inside the audio channels, the
    // prepared cascade channels and the generator list.
    const auto channelCount = juce::jmin (numChannels, numNoiseChannels, noiseGenerators.size());

    for (int c = 0; c < channelCount; ++c)
    {
        auto& generator = *noiseGenerators.getUnchecked (c);

        // The single scratch buffer is overwritten by each chunk, so each chunk is added to the
        // audio before the next is generated. Example: a 600-sample block with a 512-sample buffer
        // runs chunks of 512 and 88.
        for (int start = 0; start < numSamples; start += chunkSize)
        {
            const auto n = juce::jmin (chunkSize, numSamples - start);
            generator.generate (noise, n, noiseSamplePeriod);
            noiseShapingCascade.process (noise, n, c);
            vec::add (channels[c] + start, channels[c] + start, noise, n);
        }
    }
}

double circuitCalibration (double calibration) noexcept
{
    // Written as a negated comparison so that NaN, which compares false, also falls back to 16 dB.
    if (! (calibration > 0.0))
        return calibrationFactorForDb (16.0);

    return juce::jlimit (cMinCircuitCalibration, cMaxCircuitCalibration, calibration);
}

CircuitScaling circuitScaling (double calibration) noexcept
{
    // Example: calibration 2 gives level 1, so in is 1.0 and out is 1.05.
    const auto level = circuitCalibration (calibration) * 0.5;
    return { (float) level, (float) (1.05 / level) };
}

void processCircuitChain (float* const* channels, int numChannels, int numSamples, double calibration,
                          Nesk::FilterCascade& colorationCascade, AnalogStage& analogStage,
                          Nesk::FilterCascade& dcBlockCascade) noexcept
{
    if (numSamples < 1)
        return;

    const auto scaling = circuitScaling (calibration);

    // The coloration sees the signal at full scale and the DC block sees it after scaling back, so
    // neither filter's response depends on the calibration.
    runCascade (colorationCascade, channels, numChannels, numSamples);
    scaleChannels (channels, numChannels, numSamples, scaling.in);
    analogStage.process (channels, numChannels, numSamples);
    scaleChannels (channels, numChannels, numSamples, scaling.out);
    runCascade (dcBlockCascade, channels, numChannels, numSamples);
}
} // namespace AnalogMode
