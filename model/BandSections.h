#pragma once

#include "model/ModelSections.h"

// Integrator states of the band sections' two networks, for one channel or a pair.
template <typename D>
struct BellChannelStateOf
{
    D lower1 {}, lower2 {};
    D upper1 {}, upper2 {};
};

using BellChannelState = BellChannelStateOf<double>;

inline BellChannelStateOf<DoublePair> pack (const BellChannelState& a, const BellChannelState& b) noexcept
{
    return { DoublePair { a.lower1, b.lower1 }, DoublePair { a.lower2, b.lower2 },
             DoublePair { a.upper1, b.upper1 }, DoublePair { a.upper2, b.upper2 } };
}

inline void unpack (const BellChannelStateOf<DoublePair>& p, BellChannelState& a, BellChannelState& b) noexcept
{
    a = { p.lower1[0], p.lower2[0], p.upper1[0], p.upper2[0] };
    b = { p.lower1[1], p.lower2[1], p.upper1[1], p.upper2[1] };
}

inline void flushState (BellChannelState& s) noexcept
{
    flushSubnormal (s.lower1);
    flushSubnormal (s.lower2);
    flushSubnormal (s.upper1);
    flushSubnormal (s.upper2);
}

// What the two band kinds share: a low-pass network at the lower band corner
// (settings.frequency, settings.q) and a high-pass network at the upper corner,
// both trapezoidal state-variable filters, and the network weights g0, g1, g2.
template <typename Kind, int NumCoefficients>
class BandSection : public ModelSection<Kind, NumCoefficients, BellChannelStateOf>
{
public:
    using Base = ModelSection<Kind, NumCoefficients, BellChannelStateOf>;
    using Base::Base;

    // Lower corner and q go into settings (response 0, gain 1).
    void setDesign (double lowerFrequency, double lowerQ, double newUpperFrequency, double newUpperQ,
                    double newG0, double newG1, double newG2, bool shouldBeIn) noexcept
    {
        SectionSettings s;
        s.response = SVFResponse::lowPass;
        s.frequency = lowerFrequency;
        s.q = lowerQ;
        s.gain = 1.0;
        this->storeSettings (s);
        upperFrequency = newUpperFrequency;
        upperQ = newUpperQ;
        g0 = newG0;
        g1 = newG1;
        g2 = newG2;
        this->applyDesign (shouldBeIn);
    }

    bool cornersBelow (double halfRate) const noexcept
    {
        return Base::cornersBelow (halfRate) && upperFrequency > 0.0 && upperFrequency < halfRate;
    }

    double upperFrequency = 2000.0;
    double upperQ = 2.0 / 3.0;
    double g0 = 1.0, g1 = 0.0, g2 = 1.0;

protected:
    SVFCoefficients lowerNetwork() const noexcept
    {
        auto s = this->settings;
        s.response = SVFResponse::lowPass;
        s.gain = 1.0;
        return computeSVFCoefficients (s);
    }

    SVFCoefficients upperNetwork() const noexcept
    {
        auto s = this->settings;
        s.response = SVFResponse::highPass;
        s.frequency = upperFrequency;
        s.q = upperQ;
        s.gain = 1.0;
        return computeSVFCoefficients (s);
    }
};

// Band boost: the sum of the two networks in a feedback loop,
// g0 y + g1 (L(y) + H(y)) = g2 x, solved in closed form each sample.
class BellBoost : public BandSection<BellBoost, 21>
{
public:
    explicit BellBoost (const SectionSettings& initial) noexcept : BandSection (initial) {}

    // lowerA1..lowerM2, lowerD0..D2, upperA1..upperM2, upperD0..D2, g0, g1, g2
    // (the m values are smoothed but not read)
    Coefficients computeCoefficients() const noexcept;

    template <typename K, typename S, typename F>
    static F tick (const K& k, S& s, F in) noexcept
    {
        const auto wg0 = k[18], wg1 = k[19], wg2 = k[20];
        const auto held = ((k[7] * s.lower1 + k[8] * s.lower2) + k[16] * s.upper1) + k[17] * s.upper2;
        const auto out = narrow ((wg2 * widen (in) - wg1 * held) / ((k[6] + k[15]) * wg1 + wg0));
        const auto u = widen (out);
        svfStep (k[0], k[1], k[2], s.lower1, s.lower2, u);
        svfStep (k[9], k[10], k[11], s.upper1, s.upper2, u);
        return out;
    }
};

// Band cut: the sum of the two networks mixed into the signal,
// y = g0 u + g1 (L(u) + H(u)) with u = g2 x.
class BellAtten : public BandSection<BellAtten, 15>
{
public:
    explicit BellAtten (const SectionSettings& initial) noexcept : BandSection (initial) {}

    // lowerA1..lowerM2, upperA1..upperM2, g0, g1, g2
    Coefficients computeCoefficients() const noexcept;

    template <typename K, typename S, typename F>
    static F tick (const K& k, S& s, F in) noexcept
    {
        const auto u = widen (narrow (k[14] * widen (in)));
        const auto lower = svfStep (k[0], k[1], k[2], s.lower1, s.lower2, u);
        const auto upper = svfStep (k[6], k[7], k[8], s.upper1, s.upper2, u);
        const auto lowerOut = (k[4] * lower.bp + k[3] * u) + k[5] * lower.lp;
        const auto upperOut = (k[10] * upper.bp + k[9] * u) + k[11] * upper.lp;
        return narrow ((upperOut + lowerOut) * k[13] + u * k[12]);
    }
};
