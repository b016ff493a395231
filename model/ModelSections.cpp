/*
 * Turns each section's stored design into the coefficient array its tick reads. The state-variable
 * design prewarps the corner with tan and sets three mixing weights per response. One-pole and
 * first-order boost kinds take their pole from exp(-2 pi f / fs). The second-order boost reuses
 * the state-variable design at unit gain and rewrites its loop filter's output as d0 u + d1 ic1 +
 * d2 ic2, so the feedback loop solves without delay.
 */
#include "model/ModelSections.h"

#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;

double poleFor (const SectionSettings& s) noexcept
{
    // Example: f = 1000 Hz at 44100 Hz gives exp(-0.1425), about 0.867.
    return std::exp (-twoPi * s.frequency / s.sampleRate);
}

SVFCoefficients svfFor (const SectionSettings& s, int32_t response) noexcept
{
    auto design = s;
    design.response = response;
    // Unit gain makes A = 1, so the loop filter is a plain high- or low-pass whatever gain the
    // boost was given.
    design.gain = 1.0;
    return computeSVFCoefficients (design);
}
} // namespace

SVFCoefficients computeSVFCoefficients (const SectionSettings& settings) noexcept
{
    // Example: f = fs / 4 gives tan(pi / 4) = 1.
    const auto warped = std::tan (settings.frequency * juce::MathConstants<double>::pi / settings.sampleRate);
    auto g = warped;
    auto k = 1.0 / settings.q;
    const auto A = std::sqrt (settings.gain);

    double m0 = 1.0, m1 = 0.0, m2 = 0.0;

    switch (settings.response)
    {
        case SVFResponse::lowPass:   m0 = 0.0; m1 = 0.0; m2 = 1.0; break;
        case SVFResponse::highPass:  m0 = 1.0; m1 = -k; m2 = -1.0; break;
        case SVFResponse::bell:      k = 1.0 / (settings.q * A); m0 = 1.0; m1 = (A * A - 1.0) * k; m2 = 0.0; break;
        case SVFResponse::lowShelf:  g = warped / std::sqrt (A); m0 = 1.0; m1 = (A - 1.0) * k; m2 = A * A - 1.0; break;
        case SVFResponse::highShelf: g = warped * std::sqrt (A); m0 = A * A; m1 = (1.0 - A) * k * A; m2 = 1.0 - A * A; break;
        case SVFResponse::bandPass:  m0 = 0.0; m1 = 1.0; m2 = 0.0; break;
        case SVFResponse::notch:     m0 = 1.0; m1 = -k; m2 = 0.0; break;
        case SVFResponse::peak:      m0 = 1.0; m1 = -k; m2 = -2.0; break;
        default:                     break; // undefined response: passes the input
    }

    SVFCoefficients c;
    // Example: g = 1 and k = 1 give a1 = a2 = a3 = 1/3.
    c.a1 = 1.0 / ((g + k) * g + 1.0);
    c.a2 = g * c.a1;
    c.a3 = g * c.a2;
    c.m0 = m0;
    c.m1 = m1;
    c.m2 = m2;
    return c;
}

//==============================================================================
OnePoleSection::Coefficients OnePoleSection::computeCoefficients() const noexcept
{
    const auto e = poleFor (settings);

    switch (settings.response)
    {
        // b0 / (1 - a1) = 1, so the gain at DC is one.
        case 0:  return { 1.0 - e, 0.0, e };
        // b0 + b1 = 0, which puts a zero at DC.
        case 1:  return { (1.0 + e) / 2.0, -(1.0 + e) / 2.0, e };
        default: return { 1.0, 0.0, 0.0 };
    }
}

bool OnePoleSection::cornersBelow (double halfRate) const noexcept
{
    // Pass-through responses stay usable whatever the corner is.
    return (settings.response != 0 && settings.response != 1) || ModelSection::cornersBelow (halfRate);
}

FirstOrderBoost::Coefficients FirstOrderBoost::computeCoefficients() const noexcept
{
    const auto e = poleFor (settings);

    if (settings.response == 0)
        return { (1.0 + e) / 2.0, -(1.0 + e) / 2.0, e, g0, g1, g2 };

    return { 1.0 - e, 0.0, e, g0, g1, g2 };
}

SecondOrderBoost::Coefficients SecondOrderBoost::computeCoefficients() const noexcept
{
    if (settings.response == 0)
    {
        const auto c = svfFor (settings, SVFResponse::highPass);
        // Expands u - k bp - lp through the bp and lp formulas of svfStep.
        return { c.a1, c.a2, c.a3, c.m0, c.m1, c.m2,
                 1.0 + c.m1 * c.a2 - c.a3, c.m1 * c.a1 - c.a2, -1.0 - c.m1 * c.a2 + c.a3,
                 g0, g1, g2 };
    }

    const auto c = svfFor (settings, SVFResponse::lowPass);
    // lp equals a3 u + a2 ic1 + (1 - a3) ic2.
    return { c.a1, c.a2, c.a3, c.m0, c.m1, c.m2, c.a3, c.a2, 1.0 - c.a3, g0, g1, g2 };
}

SVFSection::Coefficients SVFSection::computeCoefficients() const noexcept
{
    const auto c = computeSVFCoefficients (settings);
    return { c.a1, c.a2, c.a3, c.m0, c.m1, c.m2 };
}

