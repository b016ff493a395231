/*
 * Turns a kind, corner, q and gain into five normalised biquad coefficients and runs them through
 * one framework IIR filter per channel. design uses framework makers for high-pass, low-pass and
 * peak, and local makers for all-pass, band-pass and shelves, narrowing each value to float.
 * prepare designs for the new rate before building the channel filters from that result.
 */
#include "model/nesk/IIRFilter.h"

#include <cmath>

namespace Nesk
{
namespace
{
juce::IIRCoefficients fromDoubles (double c0, double c1, double c2, double c3, double c4) noexcept
{
    juce::IIRCoefficients result;
    result.coefficients[0] = (float) c0;
    result.coefficients[1] = (float) c1;
    result.coefficients[2] = (float) c2;
    result.coefficients[3] = (float) c3;
    result.coefficients[4] = (float) c4;
    return result;
}

juce::IIRCoefficients makeAllPass (double fs, double f, double q) noexcept
{
    const auto w = juce::MathConstants<double>::twoPi * f / fs;
    // q is held in 1e-5 .. 1000, so a zero or negative q neither divides by zero nor flips the
    // sign of alpha.
    const auto limitedQ = q < 1e-5 ? 1e-5 : (q > 1000.0 ? 1000.0 : q);
    const auto alpha = std::sin (w) / (2.0 * limitedQ);
    const auto a0 = 1.0 + alpha;
    const auto c0 = (1.0 - alpha) / a0;
    const auto c1 = -2.0 * std::cos (w) / a0;
    // Feedback mirrors feed-forward: c3 = c1 and c4 = c0, and c2 is (1 + alpha) / a0, which is 1.
    // At f = fs / 4 with q = 0.5, alpha = 1 and a0 = 2, giving 0, 0, 1, 0, 0, which is a
    // two-sample delay.
    return fromDoubles (c0, c1, (1.0 / a0) * a0, c1, c0);
}

// Constant 0 dB peak gain at f.
juce::IIRCoefficients makeBandPass (double fs, double f, double q) noexcept
{
    const auto K = std::tan (juce::MathConstants<double>::pi * f / fs);
    const auto invQ = 1.0 / q;
    const auto N = 1.0 / (invQ * K + 1.0 + K * K);
    // There is no middle tap, and the last tap is the negated first. With f = fs / 4 and q = 1, K
    // = 1 and N = 1/3, giving b0 = 1/3, b2 = -1/3, a1 = 0 and a2 = 1/3. At f the response is (2/3)
    // / (2/3) = 1.
    auto result = fromDoubles (K * N * invQ, 0.0, 0.0, (K * K - 1.0) * 2.0 * N, (1.0 - invQ * K + K * K) * N);
    result.coefficients[2] = -result.coefficients[0];
    return result;
}

// Shelves with q as the slope: 1 is the steepest without overshoot.
juce::IIRCoefficients makeShelf (bool high, double fs, double f, double q, double gain) noexcept
{
    // gain is a linear factor and A is its square root, kept at or above zero. Corners below 2 Hz
    // are raised to 2 Hz before w is formed.
    const double A = juce::jmax (0.0f, std::sqrt ((float) gain));
    const auto w = juce::MathConstants<double>::twoPi * juce::jmax (f, 2.0) / fs;
    const auto cw = std::cos (w);
    // With gain 1, A = 1, so numerator and denominator match term for term and either shelf is
    // flat.
    const auto beta = std::sin (w) * std::sqrt ((1.0 / q - 1.0) * (A * A + 1.0) + 2.0 * A);

    if (high)
    {
        const auto a0 = (A + 1.0) - (A - 1.0) * cw + beta;
        return fromDoubles (A * ((A + 1.0) + (A - 1.0) * cw + beta) / a0,
                            -2.0 * A * ((A - 1.0) + (A + 1.0) * cw) / a0,
                            A * ((A + 1.0) + (A - 1.0) * cw - beta) / a0,
                            2.0 * ((A - 1.0) - (A + 1.0) * cw) / a0,
                            ((A + 1.0) - (A - 1.0) * cw - beta) / a0);
    }

    const auto a0 = (A + 1.0) + (A - 1.0) * cw + beta;
    return fromDoubles (A * ((A + 1.0) - (A - 1.0) * cw + beta) / a0,
                        2.0 * A * ((A - 1.0) - (A + 1.0) * cw) / a0,
                        A * ((A + 1.0) - (A - 1.0) * cw - beta) / a0,
                        -2.0 * ((A - 1.0) + (A + 1.0) * cw) / a0,
                        ((A + 1.0) + (A - 1.0) * cw - beta) / a0);
}
} // namespace

juce::IIRCoefficients IIRFilter::design (FilterTypeValues kind, double f, double designQ, double designGain,
                                         double rate) noexcept
{
    using T = FilterTypeValues;

    switch (kind)
    {
        case T::IIRHighPass:  return juce::IIRCoefficients::makeHighPass (rate, f, designQ);
        case T::IIRLowPass:   return juce::IIRCoefficients::makeLowPass (rate, f, designQ);
        case T::IIRPeak:      return juce::IIRCoefficients::makePeakFilter (rate, f, designQ, (float) designGain);
        case T::IIRAllPass:   return makeAllPass (rate, f, designQ);
        case T::IIRBandPass:  return makeBandPass (rate, f, designQ);
        case T::IIRLowShelf:  return makeShelf (false, rate, f, designQ, designGain);
        case T::IIRHighShelf: return makeShelf (true, rate, f, designQ, designGain);
        case T::OnePoleHighPass:
        case T::OnePoleLowPass:
        case T::SVLowPass:
        case T::SVBandPass:
        case T::SVHighPass:
        case T::SVPeak:
        case T::SVReserved:
        case T::SVBell:
        case T::SVLowShelf:
        case T::SVHighShelf:
        default: break;
    }

    return {};
}

void IIRFilter::prepare (int newNumChannels, double newSampleRate)
{
    // Designed before the channel filters are rebuilt, because the factory below copies this
    // member into each new filter.
    coefficients = design (type, frequency, q, gain, newSampleRate);

    rebuildChannelStates (newNumChannels, newSampleRate, [this]
    {
        auto channelFilter = std::make_unique<juce::IIRFilter>();
        channelFilter->setCoefficients (coefficients);
        return channelFilter;
    });
}

void IIRFilter::process (float* samples, int numSamples, int channel) noexcept
{
    if (auto* f = channelState (channel); f != nullptr && numSamples > 0)
        f->processSamples (samples, numSamples);
}

float IIRFilter::processSample (int, float sample) noexcept { return sample; }

void IIRFilter::reset() noexcept
{
    // Clears each channel filter's history; the coefficients stay.
    for (auto& f : channelStates)
        f->reset();
}

std::array<double, 2> IIRFilter::getState (int) const noexcept { return {}; }

void IIRFilter::setState (const double[2], int) noexcept {}

std::array<double, 6> IIRFilter::getCoefficients (int) const noexcept { return {}; }

void IIRFilter::setCoefficients (const double[6], int) noexcept {}
} // namespace Nesk
