/*
 * Sets up and runs the one-pole smoother per channel. Its memory and two weights are exposed
 * through the generic state and coefficient accessors.
 */
#include "model/nesk/OnePoleFilter.h"

namespace Nesk
{
template <FilterTypeValues Kind>
void OnePoleFilter<Kind>::prepare (int newNumChannels, double newSampleRate)
{
    const auto T = 1.0 / newSampleRate;
    // alpha = T / (RC + T) with RC = 1 / (2 pi f). At 48 kHz and 1 kHz that is about 0.116, and f
    // = 0 gives alpha = 0.
    const auto alpha = T / (1.0 / (juce::MathConstants<double>::twoPi * frequency) + T);

    rebuildChannelStates (newNumChannels, newSampleRate,
                          [alpha] { return std::make_unique<OnePoleChannelState> (OnePoleChannelState { alpha, 1.0 - alpha, 0.0 }); });
}

template <FilterTypeValues Kind>
void OnePoleFilter<Kind>::process (float* samples, int numSamples, int channel) noexcept
{
    // A channel with no state leaves the samples as they are, while processSample returns 0 for
    // it.
    if (auto* s = channelState (channel))
        for (int i = 0; i < numSamples; ++i)
            samples[i] = step (*s, samples[i]);
}

template <FilterTypeValues Kind>
float OnePoleFilter<Kind>::processSample (int channel, float sample) noexcept
{
    if (auto* s = channelState (channel))
        return step (*s, sample);

    return 0.0f;
}

template <FilterTypeValues Kind>
std::array<double, 2> OnePoleFilter<Kind>::getState (int channel) const noexcept
{
    if (auto* s = channelState (channel))
        return { s->lowPassState, 0.0 };

    return {};
}

template <FilterTypeValues Kind>
void OnePoleFilter<Kind>::setState (const double state[2], int channel) noexcept
{
    // Only state[0] is read; the second slot is ignored.
    if (auto* s = channelState (channel))
        s->lowPassState = state[0];
}

template <FilterTypeValues Kind>
std::array<double, 6> OnePoleFilter<Kind>::getCoefficients (int channel) const noexcept
{
    if (auto* s = channelState (channel))
        return { s->alpha, s->oneMinusAlpha, 0.0, 0.0, 0.0, 0.0 };

    return {};
}

template <FilterTypeValues Kind>
void OnePoleFilter<Kind>::setCoefficients (const double coefficients[6], int channel) noexcept
{
    if (auto* s = channelState (channel))
    {
        // The two weights are stored as given; nothing keeps them summing to 1.
        s->alpha = coefficients[0];
        s->oneMinusAlpha = coefficients[1];
    }
}

// Only these two kinds are built, matching the extern declarations.
template class OnePoleFilter<FilterTypeValues::OnePoleHighPass>;
template class OnePoleFilter<FilterTypeValues::OnePoleLowPass>;
} // namespace Nesk
