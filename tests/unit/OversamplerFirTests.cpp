/*
 * Checks designLowpassFir against an independent long-double evaluation of a Hamming-windowed sinc
 * (0.54 − 0.46 cos) normalised to unit sum. It also checks PolyphaseInterpolator and
 * PolyphaseDecimator against direct zero-stuff-and-filter and filter-and-keep references across a
 * table of tap counts and factors. Further tests cover degenerate design arguments and the
 * unprepared, reset and released states of both filters.
 */
#include "processor/FirDesign.h"
#include "processor/PolyphaseFir.h"
#include "unit/OversamplerTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The window-method formula evaluated on its own, in long double and in the
// sin (2 pi r t) / (pi t) form.
std::vector<long double> windowMethodTaps (int n, long double r)
{
    // t is measured from the centre (n − 1) / 2; at t = 0 the sinc takes its limit 2r, with r the
    // cut-off as a fraction of the sample rate. Dividing by the sum gives unity DC gain.
    const long double pi = 3.141592653589793238462643383279502884L;
    std::vector<long double> h ((size_t) n);
    long double sum = 0;

    for (int k = 0; k < n; ++k)
    {
        const long double t = (long double) k - (long double) (n - 1) / 2;
        const long double ideal = t == 0 ? 2 * r : std::sin (2 * pi * r * t) / (pi * t);
        h[(size_t) k] = ideal * (0.54L - 0.46L * std::cos (2 * pi * k / (long double) (n - 1)));
        sum += h[(size_t) k];
    }

    for (auto& v : h)
        v /= sum;

    return h;
}

// Random taps in −1..1 have no symmetry, so a reversed or misassigned polyphase branch changes the
// output instead of hiding behind a symmetric kernel.
std::vector<double> randomTaps (int n, unsigned seed)
{
    std::vector<double> taps;
    for (auto v : noise ((size_t) n, seed))
        taps.push_back (v);
    return taps;
}

// Each input sample followed by L - 1 zeros, filtered, every output kept.
std::vector<double> interpolateByDefinition (const std::vector<float>& x, const std::vector<double>& taps, int L, float gain)
{
    std::vector<double> stuffed (x.size() * (size_t) L, 0.0);
    for (size_t i = 0; i < x.size(); ++i)
        stuffed[i * (size_t) L] = x[i];

    std::vector<double> y (stuffed.size(), 0.0);
    for (size_t j = 0; j < y.size(); ++j)
        for (size_t k = 0; k < taps.size() && k <= j; ++k)
            y[j] += (double) ((float) taps[k] * gain) * stuffed[j - k];
    return y;
}

// Filtered, every L-th output kept, starting with the first.
std::vector<double> decimateByDefinition (const std::vector<float>& x, const std::vector<double>& taps, int L)
{
    // Output m uses x[mL − k] with input before index 0 taken as zero, so the kept phase is the
    // one aligned with the first input sample.
    std::vector<double> y (x.size() / (size_t) L, 0.0);
    for (size_t m = 0; m < y.size(); ++m)
        for (size_t k = 0; k < taps.size() && k <= m * (size_t) L; ++k)
            y[m] += (double) (float) taps[k] * x[m * (size_t) L - k];
    return y;
}

struct MultirateCase
{
    int numTaps;
    int factor;
};

// Oversampler sizes and odd ones: fewer taps than the factor, one tap, a tap count below one lane.
const MultirateCase multirateCases[] = { { 105, 2 }, { 157, 3 }, { 209, 4 }, { 417, 8 }, { 833, 16 },
                                         { 31, 3 }, { 5, 7 }, { 1, 2 }, { 9, 1 }, { 64, 4 } };
} // namespace

TEST (LowpassFirDesign, MatchesTheWindowMethodFormula)
{
    for (int L : { 2, 3, 4, 8, 16 })
    {
        SCOPED_TRACE (L);
        // These are the oversampler's own sizes. For L = 2, n = 105 and r = (1 − 8/105) · 0.25 =
        // 0.2309523810, the cut-off expected of Oversampler::cutoffForFactor (2).
        const int n = 52 * L + 1;
        const double r = (1.0 + (-4.0 * L) / n) * 0.5 / L;
        const auto taps = designLowpassFir (n, r);
        const auto expected = windowMethodTaps (n, (long double) r);

        ASSERT_EQ (taps.size(), (size_t) n);
        double sum = 0.0;
        for (size_t k = 0; k < taps.size(); ++k)
        {
            EXPECT_NEAR (taps[k], (double) expected[k], 1e-15);
            // Symmetric taps give a linear-phase filter whose delay is (n − 1) / 2.
            EXPECT_NEAR (taps[k], taps[taps.size() - 1 - k], 1e-16);
            sum += taps[k];
        }
        EXPECT_NEAR (sum, 1.0, 1e-14);
    }
}

TEST (LowpassFirDesign, OddArgumentsGiveDefinedTaps)
{
    // Lengths of zero or less give no taps; a single tap normalises to exactly 1.
    EXPECT_TRUE (designLowpassFir (0, 0.25).empty());
    EXPECT_TRUE (designLowpassFir (-5, 0.25).empty());
    EXPECT_EQ (designLowpassFir (1, 0.25), std::vector<double> { 1.0 });

    // A cut-off at half the rate is a pure delay at odd lengths.
    const auto delay = designLowpassFir (7, 0.5);
    for (size_t k = 0; k < delay.size(); ++k)
        EXPECT_NEAR (delay[k], k == 3 ? 1.0 : 0.0, 1e-15);
    // A cut-off above half the rate yields the same taps as 0.5.
    EXPECT_EQ (designLowpassFir (7, 3.0), delay);

    // No cut-off: the taps tend to the normalised window.
    const auto window = designLowpassFir (11, 0.0);
    EXPECT_EQ (designLowpassFir (11, -1.0), window);
    EXPECT_EQ (designLowpassFir (11, std::numeric_limits<double>::quiet_NaN()), window);
    // For tiny r, sin(2πrt) / (πt) ≈ 2r for every t, so after normalisation the taps are just the
    // window divided by its sum; r = 1e-9 stands in for that limit.
    const auto limit = windowMethodTaps (11, 1e-9L);
    for (size_t k = 0; k < window.size(); ++k)
        EXPECT_NEAR (window[k], (double) limit[k], 1e-12);
}

TEST (PolyphaseFir, InterpolatorEqualsZeroStuffAndFilter)
{
    const auto x = noise (700, 1);

    for (const auto& c : multirateCases)
    {
        SCOPED_TRACE (testing::Message() << c.numTaps << " taps, factor " << c.factor);
        const auto taps = randomTaps (c.numTaps, 2);

        // Gain 1 and gain equal to the factor, the latter being the scaling that offsets
        // zero-stuffing's 1/L level drop; the tolerance grows with the gain.
        for (float gain : { 1.0f, (float) c.factor })
        {
            PolyphaseInterpolator up;
            up.prepare (taps, c.factor, gain);
            std::vector<float> y (x.size() * (size_t) c.factor);
            up.process (x.data(), y.data(), (int) x.size());

            const auto expected = interpolateByDefinition (x, taps, c.factor, gain);
            for (size_t j = 0; j < y.size(); ++j)
                ASSERT_NEAR (y[j], expected[j], 2e-5 * gain) << "output " << j;
        }
    }
}

TEST (PolyphaseFir, DecimatorEqualsFilterAndKeep)
{
    for (const auto& c : multirateCases)
    {
        SCOPED_TRACE (testing::Message() << c.numTaps << " taps, factor " << c.factor);
        const auto taps = randomTaps (c.numTaps, 3);
        const auto x = noise (600 * (size_t) c.factor, 4);

        PolyphaseDecimator down;
        down.prepare (taps, c.factor);
        std::vector<float> y (600);
        down.process (x.data(), y.data(), 600);

        const auto expected = decimateByDefinition (x, taps, c.factor);
        for (size_t m = 0; m < y.size(); ++m)
            ASSERT_NEAR (y[m], expected[m], 1e-4) << "output " << m;

        // In place gives the same.
        PolyphaseDecimator inPlace;
        inPlace.prepare (taps, c.factor);
        auto buffer = x;
        // The input buffer holds 600·L samples and the first 600 are overwritten with the output;
        // the result must equal the separate-buffer run bit for bit.
        inPlace.process (buffer.data(), buffer.data(), 600);
        for (size_t m = 0; m < y.size(); ++m)
            ASSERT_EQ (buffer[m], y[m]);
    }
}

TEST (PolyphaseFir, ResetAndUnpreparedStatesAreSilent)
{
    const auto taps = randomTaps (41, 5);
    const auto x = noise (300, 6);

    PolyphaseInterpolator up;
    PolyphaseDecimator down;
    std::vector<float> y (900, 1.0f);

    // An unprepared filter behaves as factor 1, so only 300 outputs are written and checked, and
    // they are silent.
    up.process (x.data(), y.data(), 300);  // factor 1, no taps
    for (auto v : std::vector<float> (y.begin(), y.begin() + 300))
        ASSERT_EQ (v, 0.0f);
    std::fill (y.begin(), y.end(), 1.0f);
    down.process (x.data(), y.data(), 300);
    for (auto v : std::vector<float> (y.begin(), y.begin() + 300))
        ASSERT_EQ (v, 0.0f);

    // After a reset the filter starts again from silence.
    up.prepare (taps, 3);
    std::vector<float> fresh (900), again (900);
    up.process (x.data(), fresh.data(), 300);
    // reset must clear the delay lines, so the same input reproduces the first run exactly.
    up.reset();
    up.process (x.data(), again.data(), 300);
    EXPECT_EQ (fresh, again);

    down.prepare (taps, 3);
    down.process (fresh.data(), y.data(), 300);
    std::vector<float> first (y.begin(), y.begin() + 300);
    down.reset();
    down.process (fresh.data(), y.data(), 300);
    EXPECT_EQ (first, std::vector<float> (y.begin(), y.begin() + 300));

    // Released, it is unprepared again.
    up.release();
    // Released, the interpolator writes only 300 zero samples, as at factor 1. Samples from 300 on
    // still hold the earlier factor-3 output.
    up.process (x.data(), again.data(), 300);
    for (size_t i = 0; i < 900; ++i)
        ASSERT_EQ (again[i], i < 300 ? 0.0f : fresh[i]);
}
