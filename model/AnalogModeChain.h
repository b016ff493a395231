#pragma once

#include "model/AnalogStage.h"
#include "model/NoiseGenerator.h"
#include "model/nesk/FilterCascade.h"

#include <juce_audio_basics/juce_audio_basics.h>

// What the processor runs in Analog mode, on the objects it owns: the coloration, DC-block
// and noise-shaping cascades, the analog stage and the noise generators with their buffer.
// Noise is made and added at the host rate; the circuit chain runs at the model's rate.
namespace AnalogMode
{
// The coloration filters for a cascade running at sampleRate: a 23.2 Hz high-pass, a
// +0.07 dB bell at 3 kHz and a +1 dB low shelf at 25 Hz, then a high shelf of -1.2 dB at
// 28 kHz when half the rate is above 28 kHz, else -0.8 dB at 22 kHz when half the rate is
// above 22 kHz, else none. Releases, clears, refills and prepares the cascade.
void buildColorationCascade (Nesk::FilterCascade& colorationCascade, int numChannels, double sampleRate);

// A 4 Hz high-pass after the analog stage. Releases, clears, refills and prepares.
void buildDcBlockCascade (Nesk::FilterCascade& dcBlockCascade, int numChannels, double sampleRate);

// The noise side, at the host rate: one generator per channel (those that stay keep their
// phases and random state; new ones start at phase 0), the +15 dB low shelf at 250 Hz that
// shapes the noise, a one-channel buffer of the block size, and the rate, period and
// channel count the noise addition runs with.
void prepareNoise (juce::OwnedArray<NoiseGenerator>& noiseGenerators, Nesk::FilterCascade& noiseShapingCascade,
                   juce::AudioBuffer<float>& noiseBuffer, double& noiseSampleRate, double& noiseSamplePeriod,
                   int& numNoiseChannels, int numChannels, double sampleRate, int blockSize);

// Releases the coloration cascade, then the DC-block cascade.
void release (Nesk::FilterCascade& colorationCascade, Nesk::FilterCascade& dcBlockCascade);

// Adds each noise channel's shaped noise to the matching input channel, in place. Channels
// beyond either count are left alone; a block longer than noiseBuffer is done in pieces.
void addNoise (float* const* channels, int numChannels, int numSamples,
               juce::OwnedArray<NoiseGenerator>& noiseGenerators, int numNoiseChannels, double noiseSamplePeriod,
               Nesk::FilterCascade& noiseShapingCascade, juce::AudioBuffer<float>& noiseBuffer) noexcept;

// The calibration factor the circuit chain works with. A restored state can hold 0 (or
// anything), which would make the scaling back infinite: a factor that is not a positive
// number runs at the lowest calibration the settings offer (16 dB), and the rest is held
// where both scalings stay finite floats.
double circuitCalibration (double calibration) noexcept;

// Scaling into the stage (full scale becomes calibration x 0.5) and back (1.05 over that).
struct CircuitScaling
{
    float in, out;
};

CircuitScaling circuitScaling (double calibration) noexcept;

// Coloration, scaling into the stage, the analog stage, scaling back and the DC block, in
// place on channels 0 .. numChannels - 1 (each cascade only on the channels it is prepared for).
void processCircuitChain (float* const* channels, int numChannels, int numSamples, double calibration,
                          Nesk::FilterCascade& colorationCascade, AnalogStage& analogStage,
                          Nesk::FilterCascade& dcBlockCascade) noexcept;
} // namespace AnalogMode
