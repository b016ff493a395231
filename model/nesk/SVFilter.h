#pragma once

#include "model/nesk/Filter.h"

namespace Nesk
{
struct SVChannelState
{
    double ic1eq = 0.0, ic2eq = 0.0;  // integrator states
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double m0 = 0.0, m1 = 0.0, m2 = 0.0; // weights of input, band-pass and low-pass nodes
};

// Trapezoidal (topology-preserving) state-variable filter, in double. The kind fixes the
// coefficient rule and which output terms the block recursion computes.
// State: ic1eq, ic2eq. Coefficients: a1, a2, a3, m0, m1, m2.
template <FilterTypeValues Kind>
class SVFilter final : public FilterWithChannelStates<SVChannelState>
{
    static_assert ((int) Kind >= (int) FilterTypeValues::SVLowPass
                   && (int) Kind <= (int) FilterTypeValues::SVHighShelf);

public:
    SVFilter (double designFrequency, double designQ, double designGain) noexcept
        : FilterWithChannelStates (Kind, designFrequency, designQ, designGain)
    {
    }

    void prepare (int numChannels, double sampleRate) override;
    void process (float* samples, int numSamples, int channel) noexcept override;

    // Uses the general output form (m1 bp + m0 x) + m2 lp whatever the kind.
    float processSample (int channel, float sample) noexcept override;

    std::array<double, 2> getState (int channel) const noexcept override;
    void setState (const double state[2], int channel) noexcept override;
    std::array<double, 6> getCoefficients (int channel) const noexcept override;
    void setCoefficients (const double coefficients[6], int channel) noexcept override;

    // The coefficients prepare gives every channel at the given rate, states at zero.
    SVChannelState designChannel (double rate) const noexcept;
};

extern template class SVFilter<FilterTypeValues::SVLowPass>;
extern template class SVFilter<FilterTypeValues::SVBandPass>;
extern template class SVFilter<FilterTypeValues::SVHighPass>;
extern template class SVFilter<FilterTypeValues::SVPeak>;
extern template class SVFilter<FilterTypeValues::SVReserved>;
extern template class SVFilter<FilterTypeValues::SVBell>;
extern template class SVFilter<FilterTypeValues::SVLowShelf>;
extern template class SVFilter<FilterTypeValues::SVHighShelf>;
} // namespace Nesk
