#pragma once

#include "processor/PolyphaseFir.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

// One channel of the oversampler: a polyphase FIR interpolator and decimator
// sharing one window-method (Hamming) linear-phase low-pass of 52 x factor + 1 taps.
class OversamplerChannel
{
public:
    // Designs and allocates; starts from silence. A factor below 2 frees the filters.
    void prepare (const std::vector<double>& taps, int newFactor);
    void release();
    void reset() noexcept;

    // numSamples host samples in, numSamples x factor out, scaled by the factor
    // so that the pass band keeps unity gain. Input and output must not overlap.
    void upsample (const float* input, float* output, int numSamples) noexcept;

    // numSamples x factor samples in, numSamples host samples out; the output may be the input.
    void downsample (const float* input, float* output, int numSamples) noexcept;

    int getFactor() const noexcept { return factor; }
    int getTapCount() const noexcept { return tapCount; }

private:
    PolyphaseInterpolator upFilter;
    PolyphaseDecimator downFilter;
    int factor = 1;    // 1: no filters; up and down copy
    int tapCount = 0;
};

// Polyphase FIR oversampler: converts each channel up by the factor before the
// oversampled processing and back down after it, with window-method (Hamming)
// linear-phase low-passes. Up and down together delay by latencyInHostSamples.
class Oversampler
{
public:
    static constexpr int maxFactor = 16;
    static constexpr int latencyInHostSamples = 52;

    static int tapCountForFactor (int factor) noexcept { return 52 * factor + 1; }

    // Cut-off as a fraction of the oversampled rate, about 0.4616 of the host rate.
    static double cutoffForFactor (int factor) noexcept;

    // Sizes the channel list and, for a factor of 2 or more, designs and
    // rebuilds every channel from silence; the only call that allocates. The
    // factor is limited to 1..maxFactor and a negative channel count counts as
    // 0. A factor of 1 keeps the channels' old filters, idle. If memory runs
    // out, the factor reads 1 and the next call tries again.
    void prepare (int numChannels, int newFactor);

    // Clears every delay line.
    void reset() noexcept;

    int getFactor() const noexcept { return factor; }
    int getNumChannels() const noexcept { return (int) channels.size(); }
    const OversamplerChannel* getChannel (int index) const noexcept
    {
        return juce::isPositiveAndBelow (index, getNumChannels()) ? channels[(size_t) index].get() : nullptr;
    }

    // Channel c: numSamples host samples into numSamples x getFactor() samples.
    // At a factor of 1 it copies; a channel that does not exist writes silence.
    void upsample (int channel, const float* input, float* output, int numSamples) noexcept;

    // Channel c: numSamples x getFactor() samples into numSamples host samples.
    // At a factor of 1 it copies; a channel that does not exist writes silence.
    void downsample (int channel, const float* input, float* output, int numSamples) noexcept;

    // Every channel the oversampler and both buffers have: host channel c into
    // oversampled channel c. numSamples is limited to what both buffers hold.
    void upsample (const juce::AudioBuffer<float>& hostBuffer,
                   juce::AudioBuffer<float>& oversampledBuffer,
                   int numSamples) noexcept;

    // Every channel the oversampler and both buffers have: oversampled channel
    // c back into host channel c. Host channels beyond them are left as they are.
    void downsample (const juce::AudioBuffer<float>& oversampledBuffer,
                     juce::AudioBuffer<float>& hostBuffer,
                     int numSamples) noexcept;

private:
    int commonSamples (const juce::AudioBuffer<float>& hostBuffer,
                       const juce::AudioBuffer<float>& oversampledBuffer,
                       int numSamples) const noexcept;
    int commonChannels (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) const noexcept;

    int factor = 1;
    // Growing a vector throws when memory runs out; growing an OwnedArray does not.
    std::vector<std::unique_ptr<OversamplerChannel>> channels;
};
