/*
 * Holds each channel's smoother weights and memory, and a first-order filter template for the two
 * one-pole kinds. prepare gives one state per channel, and step updates that memory and picks the
 * output by kind at compile time.
 */
#pragma once

#include "model/nesk/Filter.h"

namespace Nesk
{
// With the default alpha of 0 the memory stays 0, so the low-pass gives 0 and the high-pass
// returns its input.
struct OnePoleChannelState
{
    double alpha = 0.0;
    double oneMinusAlpha = 1.0;
    double lowPassState = 0.0;
};

// First-order filter from one exponential smoother (RC low-pass), in double; the high-pass
// is the input less the smoothed signal. Its q and gain are always 1.
// State: lowPassState, 0. Coefficients: alpha, oneMinusAlpha, 0, 0, 0, 0.
template <FilterTypeValues Kind>
class OnePoleFilter final : public FilterWithChannelStates<OnePoleChannelState>
{
    static_assert (Kind == FilterTypeValues::OnePoleHighPass || Kind == FilterTypeValues::OnePoleLowPass);

public:
    explicit OnePoleFilter (double designFrequency) noexcept
        : FilterWithChannelStates (Kind, designFrequency, 1.0, 1.0)
    {
    }

    void prepare (int numChannels, double sampleRate) override;
    void process (float* samples, int numSamples, int channel) noexcept override;
    float processSample (int channel, float sample) noexcept override;

    std::array<double, 2> getState (int channel) const noexcept override;
    void setState (const double state[2], int channel) noexcept override;
    std::array<double, 6> getCoefficients (int channel) const noexcept override;
    void setCoefficients (const double coefficients[6], int channel) noexcept override;

private:
    static float step (OnePoleChannelState& s, float sample) noexcept
    {
        // Example: alpha 0.5, memory 0, input 1. The memory becomes 0.5, so the low-pass gives 0.5
        // and the high-pass 1 - 0.5 = 0.5.
        s.lowPassState = s.oneMinusAlpha * s.lowPassState + s.alpha * (double) sample;

        if constexpr (Kind == FilterTypeValues::OnePoleLowPass)
            return (float) s.lowPassState;
        else
            return (float) ((double) sample - s.lowPassState);
    }
};

extern template class OnePoleFilter<FilterTypeValues::OnePoleHighPass>;
extern template class OnePoleFilter<FilterTypeValues::OnePoleLowPass>;
} // namespace Nesk
