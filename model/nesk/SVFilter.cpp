/*
 * Designs and runs the trapezoidal state-variable filter for each state-variable kind.
 * designChannel turns frequency, q and gain into the integrator weights a1..a3 and the output
 * weights m0..m2, and prepare gives every channel a fresh copy at the new rate. The block path
 * runs the shared two-integrator recursion and picks its output by kind at compile time. The
 * sample path always mixes the three nodes with m0..m2, and the accessors read and write the same
 * per-channel state.
 */
#include "model/nesk/SVFilter.h"

#include <cmath>

namespace Nesk
{
namespace
{
// tan (pi f / fs), the prewarped integrator gain. A corner at or above half the rate (or a
// rate that is not positive) would make it infinite or negative and the recursion unstable,
// so the angle is held just below a quarter turn and never below zero.
double prewarpedGain (double frequency, double sampleRate) noexcept
{
    constexpr auto pi = juce::MathConstants<double>::pi;
    constexpr auto maxAngle = 0.4999 * pi;
    const auto angle = pi * frequency / sampleRate;

    if (! (angle > 0.0))
        return 0.0;

    return std::tan (angle < maxAngle ? angle : maxAngle);
}
} // namespace

template <FilterTypeValues Kind>
SVChannelState SVFilter<Kind>::designChannel (double rate) const noexcept
{
    SVChannelState s;

    if constexpr (Kind == FilterTypeValues::SVReserved)
    {
        juce::ignoreUnused (rate);
        return s; // no response of its own: every coefficient stays 0
    }
    else
    {
        // A is the square root of the linear gain. The shelves move the integrator gain by the
        // square root of A, down for the low shelf and up for the high shelf.
        const auto A = std::sqrt (gain);
        auto g = prewarpedGain (frequency, rate);

        if constexpr (Kind == FilterTypeValues::SVLowShelf)
            g /= std::sqrt (A);
        else if constexpr (Kind == FilterTypeValues::SVHighShelf)
            g *= std::sqrt (A);

        // The bell narrows its damping by A, so k = 1 / (q A).
        const auto k = Kind == FilterTypeValues::SVBell ? 1.0 / (q * A) : 1.0 / q;

        // At f = fs / 4 the gain g is 1; with q = 1, k = 1 and a1 = a2 = a3 = 1/3.
        s.a1 = 1.0 / (g * (g + k) + 1.0);
        s.a2 = g * s.a1;
        s.a3 = g * s.a2;

        using T = FilterTypeValues; // weights left out stay 0

        if constexpr (Kind == T::SVLowPass)
        {
            s.m2 = 1.0;
        }
        else if constexpr (Kind == T::SVBandPass)
        {
            s.m1 = 1.0;
        }
        else if constexpr (Kind == T::SVHighPass)
        {
            s.m0 = 1.0;
            s.m1 = -k;
            s.m2 = -1.0;
        }
        else if constexpr (Kind == T::SVPeak)
        {
            s.m0 = 1.0;
            s.m1 = -k;
            s.m2 = -2.0;
        }
        else if constexpr (Kind == T::SVBell)
        {
            s.m0 = 1.0;
            s.m1 = (A * A - 1.0) * k;
        }
        else if constexpr (Kind == T::SVLowShelf)
        {
            s.m0 = 1.0;
            s.m1 = (A - 1.0) * k;
            s.m2 = A * A - 1.0;
        }
        else if constexpr (Kind == T::SVHighShelf)
        {
            s.m0 = A * A;
            s.m1 = (1.0 - A) * k * A;
            s.m2 = 1.0 - A * A;
        }

        return s;
    }
}

template <FilterTypeValues Kind>
void SVFilter<Kind>::prepare (int newNumChannels, double newSampleRate)
{
    rebuildChannelStates (newNumChannels, newSampleRate,
                          [this, newSampleRate] { return std::make_unique<SVChannelState> (designChannel (newSampleRate)); });
}

template <FilterTypeValues Kind>
void SVFilter<Kind>::process (float* samples, int numSamples, int channel) noexcept
{
    auto* s = channelState (channel);

    if (s == nullptr || numSamples < 1)
        return;

    const auto a1 = s->a1, a2 = s->a2, a3 = s->a3;
    const auto m0 = s->m0, m1 = s->m1, m2 = s->m2;
    // Coefficients and states are copied to locals for the loop, and the states are written back
    // after it. Without the write-back, the next block would restart from the old states.
    auto ic1eq = s->ic1eq, ic2eq = s->ic2eq;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = (double) samples[i];
        // Traced with a1 = a2 = a3 = 1/3, states 0 and x = 1: t = 1, bp = 1/3, lp = 1/3, and both
        // states become 2/3.
        const auto t = x - ic2eq;
        const auto bp = a1 * ic1eq + a2 * t;
        const auto lp = (a2 * ic1eq + ic2eq) + a3 * t;
        ic1eq = 2.0 * bp - ic1eq;
        ic2eq = 2.0 * lp - ic2eq;

        double y;

        // The high-pass form equals x - k bp - lp. Reserved and bell add m1 bp to x, and m1 is 0
        // for reserved, so its block output equals its input.
        if constexpr (Kind == FilterTypeValues::SVLowPass)
            y = lp;
        else if constexpr (Kind == FilterTypeValues::SVBandPass)
            y = bp;
        else if constexpr (Kind == FilterTypeValues::SVHighPass)
            y = (m1 * bp + x) - lp;
        else if constexpr (Kind == FilterTypeValues::SVReserved || Kind == FilterTypeValues::SVBell)
            y = x + m1 * bp;
        else
            y = (m1 * bp + m0 * x) + m2 * lp;

        samples[i] = (float) y;
    }

    // The low-pass, band-pass, high-pass, reserved and bell branches read neither m0 nor m2.
    juce::ignoreUnused (m0, m2);
    s->ic1eq = ic1eq;
    s->ic2eq = ic2eq;
}

template <FilterTypeValues Kind>
float SVFilter<Kind>::processSample (int channel, float sample) noexcept
{
    auto* s = channelState (channel);

    if (s == nullptr)
        return 0.0f;

    const auto x = (double) sample;
    const auto t = x - s->ic2eq;
    const auto bp = s->a1 * s->ic1eq + s->a2 * t;
    const auto lp = (s->a2 * s->ic1eq + s->ic2eq) + s->a3 * t;
    s->ic1eq = 2.0 * bp - s->ic1eq;
    s->ic2eq = 2.0 * lp - s->ic2eq;
    // The states are updated before the output is returned, so successive calls continue one
    // recursion.
    return (float) ((s->m1 * bp + s->m0 * x) + s->m2 * lp);
}

template <FilterTypeValues Kind>
std::array<double, 2> SVFilter<Kind>::getState (int channel) const noexcept
{
    if (auto* s = channelState (channel))
        return { s->ic1eq, s->ic2eq };

    return {};
}

template <FilterTypeValues Kind>
void SVFilter<Kind>::setState (const double state[2], int channel) noexcept
{
    if (auto* s = channelState (channel))
    {
        // Slots follow getState: [0] is ic1eq and [1] is ic2eq.
        s->ic1eq = state[0];
        s->ic2eq = state[1];
    }
}

template <FilterTypeValues Kind>
std::array<double, 6> SVFilter<Kind>::getCoefficients (int channel) const noexcept
{
    if (auto* s = channelState (channel))
        return { s->a1, s->a2, s->a3, s->m0, s->m1, s->m2 };

    return {};
}

template <FilterTypeValues Kind>
void SVFilter<Kind>::setCoefficients (const double coefficients[6], int channel) noexcept
{
    if (auto* s = channelState (channel))
    {
        // Slots follow getCoefficients: a1, a2, a3, then m0, m1, m2.
        s->a1 = coefficients[0];
        s->a2 = coefficients[1];
        s->a3 = coefficients[2];
        s->m0 = coefficients[3];
        s->m1 = coefficients[4];
        s->m2 = coefficients[5];
    }
}

// The eight kinds built here match the extern declarations.
template class SVFilter<FilterTypeValues::SVLowPass>;
template class SVFilter<FilterTypeValues::SVBandPass>;
template class SVFilter<FilterTypeValues::SVHighPass>;
template class SVFilter<FilterTypeValues::SVPeak>;
template class SVFilter<FilterTypeValues::SVReserved>;
template class SVFilter<FilterTypeValues::SVBell>;
template class SVFilter<FilterTypeValues::SVLowShelf>;
template class SVFilter<FilterTypeValues::SVHighShelf>;
} // namespace Nesk
