/*
 * Builds and runs the polyphase up and down conversion for each channel. Oversampler::prepare
 * designs one low-pass with designLowpassFir and hands the same taps to each OversamplerChannel,
 * which sets up its interpolator and decimator from them. The Oversampler keeps its own factor
 * beside each channel's. At a factor of 1 its calls copy without reaching the channels, so filters
 * left idle from an earlier preparation never run. prepare must come before processing at a new
 * factor, and reset only clears history. The buffer overloads limit the work to the channels and
 * samples that the oversampler and both buffers share.
 */
#include "processor/Oversampler.h"

#include "processor/FirDesign.h"

#include <algorithm>
#include <new>

//==============================================================================
void OversamplerChannel::prepare (const std::vector<double>& taps, int newFactor)
{
    // Releasing first means that a factor below 2, or a throw from either filter's prepare, leaves
    // factor at 1 and tapCount at 0, so upsample and downsample fall back to copying.
    release();

    if (newFactor < 2)
        return;

    // Zeros between the input samples divide the pass band by the factor; the
    // interpolator's taps carry the factor back.
    upFilter.prepare (taps, newFactor, (float) newFactor);
    downFilter.prepare (taps, newFactor);
    // Set only after both filters are built, so a throw midway never leaves a factor that points
    // at half-built filters.
    factor = newFactor;
    tapCount = (int) taps.size();
}

void OversamplerChannel::release()
{
    downFilter.release();
    upFilter.release();
    factor = 1;
    tapCount = 0;
}

void OversamplerChannel::reset() noexcept
{
    upFilter.reset();
    downFilter.reset();
}

void OversamplerChannel::upsample (const float* input, float* output, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    if (factor < 2)
        std::copy (input, input + numSamples, output);
    else
        upFilter.process (input, output, numSamples);
}

void OversamplerChannel::downsample (const float* input, float* output, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    if (factor < 2)
        std::copy (input, input + numSamples, output);
    else
        downFilter.process (input, output, numSamples);
}

//==============================================================================
double Oversampler::cutoffForFactor (int factor) noexcept
{
    const auto L = (double) factor;
    // Worked for a factor of 2: 105 taps, so 1 - 8/105 = 0.92381; times 0.25 gives 0.23095 of the
    // oversampled rate, which is 0.4619 of the host rate.
    return (1.0 + (-4.0 * L) / (double) tapCountForFactor (factor)) * 0.5 / L;
}

void Oversampler::prepare (int numChannels, int newFactor)
{
    factor = juce::jlimit (1, maxFactor, newFactor);
    numChannels = std::max (0, numChannels);

    try
    {
        // Shrinking destroys the surplus unique_ptrs, and with them those channels' filters.
        if (getNumChannels() > numChannels)
            channels.resize ((size_t) numChannels); // released as they are deleted

        while (getNumChannels() < numChannels)
            channels.push_back (std::make_unique<OversamplerChannel>());

        // At a factor of 1 nothing is redesigned, so each channel keeps whatever filters it had;
        // the factor checks in upsample and downsample keep them unused.
        if (factor < 2 || numChannels == 0)
            return;

        const auto taps = designLowpassFir (tapCountForFactor (factor), cutoffForFactor (factor));

        for (auto& channel : channels)
            channel->prepare (taps, factor);
    }
    catch (const std::bad_alloc&)
    {
        // Leave a consistent state that copies instead of filtering.
        for (auto& channel : channels)
            channel->release();

        // With the factor at 1, every later call copies until a prepare succeeds.
        factor = 1;
    }
}

void Oversampler::reset() noexcept
{
    for (auto& channel : channels)
        channel->reset();
}

void Oversampler::upsample (int channel, const float* input, float* output, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // An absent channel still fills the whole oversampled length, numSamples x factor, with
    // silence.
    if (! juce::isPositiveAndBelow (channel, getNumChannels()))
        std::fill (output, output + (size_t) numSamples * (size_t) factor, 0.0f);
    else if (factor < 2)
        std::copy (input, input + numSamples, output);
    else
        channels[(size_t) channel]->upsample (input, output, numSamples);
}

void Oversampler::downsample (int channel, const float* input, float* output, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    if (! juce::isPositiveAndBelow (channel, getNumChannels()))
        std::fill (output, output + numSamples, 0.0f);
    else if (factor < 2)
        std::copy (input, input + numSamples, output);
    else
        channels[(size_t) channel]->downsample (input, output, numSamples);
}

int Oversampler::commonChannels (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) const noexcept
{
    return std::min ({ getNumChannels(), a.getNumChannels(), b.getNumChannels() });
}

int Oversampler::commonSamples (const juce::AudioBuffer<float>& hostBuffer,
                                const juce::AudioBuffer<float>& oversampledBuffer,
                                int numSamples) const noexcept
{
    // Example: at a factor of 4 with 512 host samples, an oversampled buffer of 2000 samples
    // limits the work to 500 samples.
    return std::min ({ numSamples, hostBuffer.getNumSamples(), oversampledBuffer.getNumSamples() / factor });
}

void Oversampler::upsample (const juce::AudioBuffer<float>& hostBuffer,
                            juce::AudioBuffer<float>& oversampledBuffer,
                            int numSamples) noexcept
{
    const int n = commonSamples (hostBuffer, oversampledBuffer, numSamples);

    for (int c = 0; c < commonChannels (hostBuffer, oversampledBuffer); ++c)
        upsample (c, hostBuffer.getReadPointer (c), oversampledBuffer.getWritePointer (c), n);
}

void Oversampler::downsample (const juce::AudioBuffer<float>& oversampledBuffer,
                              juce::AudioBuffer<float>& hostBuffer,
                              int numSamples) noexcept
{
    const int n = commonSamples (hostBuffer, oversampledBuffer, numSamples);

    for (int c = 0; c < commonChannels (hostBuffer, oversampledBuffer); ++c)
        downsample (c, oversampledBuffer.getReadPointer (c), hostBuffer.getWritePointer (c), n);
}
