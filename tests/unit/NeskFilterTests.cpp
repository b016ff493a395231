/*
 * Checks the filter kinds one at a time and then the cascade that holds them. Every filter is made
 * by adding it to a FilterCascade and moving it out, so each kind goes through addFilter. Each is
 * prepared, fed an impulse, noise or a constant, and its output is compared with an analog
 * prototype through dft, a closed form, or another form of the same filter. The single-filter
 * tests also cover state and coefficient accessors, design limits, and prepare and release. The
 * cascade tests cover invalid kinds, the order filters run in, clear, and which channels
 * processChannels touches.
 */
#include "model/nesk/FilterCascade.h"
#include "model/nesk/OnePoleFilter.h"
#include "model/nesk/SVFilter.h"
#include "unit/NeskTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using Nesk::FilterTypeValues;
using T = FilterTypeValues;
using namespace nesktest;

namespace
{
constexpr double fs = 48000.0;

// Uniform in [-1, 1) from a fixed seed, so a second call with the same seed rebuilds the same
// input and tests can compare against noise (n) rather than keep a copy.
std::vector<float> noise (int numSamples, unsigned seed = 1)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    std::vector<float> x ((size_t) numSamples);

    for (auto& v : x)
        v = u (rng);

    return x;
}

// Runs a unit impulse through channel 0, which the filter must have been prepared for, and returns
// the impulse response.
std::vector<float> impulseResponse (Nesk::Filter& filter, int length = 16384)
{
    std::vector<float> h ((size_t) length, 0.0f);
    h[0] = 1.0f;
    filter.process (h.data(), length, 0);
    return h;
}

// Moves the first filter out; the cascade keeps an empty slot.
template <typename Kind>
std::unique_ptr<Nesk::Filter> takeFirst (const std::vector<std::unique_ptr<Kind>>& list)
{
    // The const_cast is needed because the cascade's lists are only reachable as const; the move
    // leaves a null pointer behind, and makeFilter's cascade is destroyed right after.
    return std::move (const_cast<std::unique_ptr<Kind>&> (list.front()));
}

// Chooses the IIR list when it has a filter and the other list otherwise, so exactly one filter is
// expected to have been added.
std::unique_ptr<Nesk::Filter> takeOnlyFilter (Nesk::FilterCascade& cascade)
{
    // Each kind is made the one way the library makes filters.
    return cascade.getIIRFilters().empty() ? takeFirst (cascade.getFilters()) : takeFirst (cascade.getIIRFilters());
}

std::unique_ptr<Nesk::Filter> makeFilter (FilterTypeValues type, double f, double q, double gain)
{
    Nesk::FilterCascade cascade;
    cascade.addFilter (type, f, q, gain);
    return takeOnlyFilter (cascade);
}

using Complex = std::complex<double>;
using Prototype = Complex (*) (Complex s, double q, double A);

// The analog prototypes, corner at s = j. The shelves' A is the square root of the gain;
// the IIR shelves take q as the cookbook slope S, the state-variable ones as Q.
Complex denominator (Complex s, double q) { return s * s + s / q + 1.0; }
// Every prototype has its corner at s = j: the band-pass forms peak there at q and 1, and
// resonantPeak at 2q; through ignores its inputs.
Complex lowPass (Complex s, double q, double) { return 1.0 / denominator (s, q); }
Complex highPass (Complex s, double q, double) { return s * s / denominator (s, q); }
Complex bandPassPeakQ (Complex s, double q, double) { return s / denominator (s, q); }
Complex bandPassUnity (Complex s, double q, double) { return (s / q) / denominator (s, q); }
Complex resonantPeak (Complex s, double q, double) { return (s * s - 1.0) / denominator (s, q); }
Complex allPass (Complex s, double q, double) { return (s * s - s / q + 1.0) / denominator (s, q); }
Complex through (Complex, double, double) { return 1.0; }
// At s = j the bell gives (A / q) / (1 / (Aq)) = A squared, the gain itself.
Complex bell (Complex s, double q, double A) { return (s * s + s * A / q + 1.0) / (s * s + s / (A * q) + 1.0); }

// At s = 0 this gives A x A / 1 = A squared, the gain; as s grows it tends to A x 1 / A = 1.
// highShelf below mirrors this.
Complex lowShelf (Complex s, double invQ, double A)
{
    const auto m = std::sqrt (A) * invQ;
    return A * (s * s + m * s + A) / (A * s * s + m * s + 1.0);
}

Complex highShelf (Complex s, double invQ, double A)
{
    const auto m = std::sqrt (A) * invQ;
    return A * (A * s * s + m * s + 1.0) / (s * s + m * s + A);
}

// Turns the cookbook slope S into 1 / Q: S = 1 gives sqrt 2, and S = 0.5 with A = 2 gives sqrt
// (2.5 x 1 + 2), about 2.121.
double slopeToInvQ (double S, double A) { return std::sqrt ((A + 1.0 / A) * (1.0 / S - 1.0) + 2.0); }
Complex cookbookLowShelf (Complex s, double S, double A) { return lowShelf (s, slopeToInvQ (S, A), A); }
Complex cookbookHighShelf (Complex s, double S, double A) { return highShelf (s, slopeToInvQ (S, A), A); }
Complex svLowShelf (Complex s, double q, double A) { return lowShelf (s, 1.0 / q, A); }
Complex svHighShelf (Complex s, double q, double A) { return highShelf (s, 1.0 / q, A); }

struct KindCase
{
    FilterTypeValues type;
    double q, gain;
    Prototype prototype;
};

// Lets gtest print a case by its kind number.
void PrintTo (const KindCase& c, std::ostream* os) { *os << "kind " << (int) c.type; }

class BilinearKinds : public ::testing::TestWithParam<KindCase> {};
} // namespace

// Every biquad and state-variable kind is its analog prototype under the bilinear transform
// prewarped at the corner: at digital frequency f it equals the prototype at
// s = j tan (pi f / fs) / tan (pi fc / fs), in magnitude and phase.
TEST_P (BilinearKinds, MatchesItsAnalogPrototype)
{
    const auto c = GetParam();
    constexpr double corner = 1000.0;
    // Built at a 1 kHz corner and fed an impulse, so the DFT of h at any f is the filter's
    // response there.
    auto filter = makeFilter (c.type, corner, c.q, c.gain);
    filter->prepare (1, fs);
    const auto h = impulseResponse (*filter);
    const auto A = std::sqrt (c.gain);

    for (auto f : { 0.0, 100.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 16000.0, fs / 2 })
    {
        const auto s = Complex (0.0, std::tan (pi * f / fs) / std::tan (pi * corner / fs));
        // At half the rate tan (pi / 2) is unbounded, so the prototype is taken at s = j x 1e12,
        // far enough above the corner to have reached its limit.
        const auto expected = f == fs / 2 ? c.prototype (Complex (0.0, 1e12), c.q, A) : c.prototype (s, c.q, A);
        const auto actual = dft (h.data(), 0, (int) h.size(), f, fs);
        // The tolerance grows with the expected value: a gain-4 bell, expected to give 4 at the
        // corner, may be off by 8e-4.
        EXPECT_LT (std::abs (actual - expected), 2e-4 * std::max (1.0, std::abs (expected)))
            << "at " << f << " Hz: " << actual << " expected " << expected;
    }
}

// For the IIR shelves the q column is the slope S (0.5); for the state-variable shelves it is Q
// (0.6). SVReserved is expected to pass everything even at a gain of 4.
INSTANTIATE_TEST_SUITE_P (AllKinds, BilinearKinds, ::testing::Values (
    KindCase { T::IIRHighPass,  2.0,    1.0, highPass },
    KindCase { T::IIRLowPass,   2.0,    1.0, lowPass },
    KindCase { T::IIRPeak,      2.0,    4.0, bell },
    KindCase { T::IIRAllPass,   2.0,    1.0, allPass },
    KindCase { T::IIRBandPass,  2.0,    1.0, bandPassUnity },
    KindCase { T::IIRLowShelf,  0.5,    4.0, cookbookLowShelf },
    KindCase { T::IIRHighShelf, 0.5,    4.0, cookbookHighShelf },
    KindCase { T::SVLowPass,    2.0,    1.0, lowPass },
    KindCase { T::SVBandPass,   2.0,    1.0, bandPassPeakQ },
    KindCase { T::SVHighPass,   2.0,    1.0, highPass },
    KindCase { T::SVPeak,       2.0,    1.0, resonantPeak },
    KindCase { T::SVReserved,   2.0,    4.0, through },
    KindCase { T::SVBell,       2.0,    4.0, bell },
    KindCase { T::SVLowShelf,   0.6,    4.0, svLowShelf },
    KindCase { T::SVHighShelf,  0.6,    4.0, svHighShelf }));

// One-pole: alpha = T / (RC + T), not bilinear: exact at DC and (as alpha / (2 - alpha)) at
// half the rate, near -3 dB at the corner.
TEST (FilterKinds, OnePoleResponse)
{
    // With RC = 1 / (2 pi x 1000), about 1.59e-4, and T = 1 / 48000, alpha is about 0.1157 and the
    // low-pass gain at half the rate is about 0.0614; the high-pass gives 1 minus that.
    const auto alpha = (1.0 / fs) / (1.0 / (2.0 * pi * 1000.0) + 1.0 / fs);
    const auto lowPassAtNyquist = alpha / (2.0 - alpha);

    struct Case { FilterTypeValues type; double atDc, atNyquist; };

    for (auto c : { Case { T::OnePoleLowPass, 1.0, lowPassAtNyquist }, Case { T::OnePoleHighPass, 0.0, 1.0 - lowPassAtNyquist } })
    {
        auto filter = makeFilter (c.type, 1000.0, 1.0, 1.0);
        filter->prepare (1, fs);
        const auto h = impulseResponse (*filter);
        const auto n = (int) h.size();
        EXPECT_NEAR (std::abs (dft (h.data(), 0, n, 0.0, fs)), c.atDc, 1e-5);
        // Not prewarped, so the corner comes within 0.4 dB of -3 dB instead of exactly.
        EXPECT_NEAR (dB (std::abs (dft (h.data(), 0, n, 1000.0, fs))), -3.0, 0.4);
        EXPECT_NEAR (std::abs (dft (h.data(), 0, n, fs / 2, fs)), c.atNyquist, 1e-5);
    }
}

TEST (FilterKinds, UnityGainShelvesAndBellsPassTheInput)
{
    const auto x = noise (4096);

    // The state-variable kinds at unity gain must return the input bit for bit.
    for (auto type : { T::SVBell, T::SVLowShelf, T::SVHighShelf })
    {
        auto filter = makeFilter (type, 300.0, 0.6, 1.0);
        filter->prepare (1, fs);
        auto y = x;
        filter->process (y.data(), (int) y.size(), 0);
        EXPECT_EQ (y, x) << "kind " << (int) type;
    }

    // The IIR kinds are only checked in their coefficients: c[0] near 1 and the pairs c[1]/c[3]
    // and c[2]/c[4] equal to within 1e-6, so their output is not required to match exactly.
    for (auto type : { T::IIRPeak, T::IIRLowShelf, T::IIRHighShelf })
    {
        auto filter = makeFilter (type, 300.0, 0.6, 1.0);
        filter->prepare (1, fs);
        const auto& c = static_cast<Nesk::IIRFilter&> (*filter).getIIRCoefficients().coefficients;
        EXPECT_NEAR (c[0], 1.0f, 1e-6f) << "kind " << (int) type;
        EXPECT_NEAR (c[1], c[3], 1e-6f);
        EXPECT_NEAR (c[2], c[4], 1e-6f);
    }
}

TEST (FilterKinds, SettleOnAConstant)
{
    struct Case { FilterTypeValues type; float settled; };

    for (auto c : { Case { T::SVLowPass, 0.5f }, Case { T::SVHighPass, 0.0f }, Case { T::SVBandPass, 0.0f },
                    Case { T::OnePoleLowPass, 0.5f }, Case { T::OnePoleHighPass, 0.0f } })
    {
        auto filter = makeFilter (c.type, 200.0, 0.7, 1.0);
        filter->prepare (1, fs);
        // One second of the constant 0.5 through a 200 Hz corner: low-passes settle on 0.5, while
        // high-pass and band-pass settle on 0.
        std::vector<float> x (48000, 0.5f);
        filter->process (x.data(), (int) x.size(), 0);
        EXPECT_NEAR (x.back(), c.settled, 1e-6f) << "kind " << (int) c.type;
    }
}

TEST (FilterKinds, ReservedPassesBlocksButItsSingleSampleFormGivesZero)
{
    auto filter = makeFilter (T::SVReserved, 1000.0, 0.7, 2.0);
    filter->prepare (1, fs);
    // All six coefficients read zero, yet the block form passes the input unchanged while the
    // single-sample form returns 0, so the two forms differ for this kind; that is why it is
    // missing from the next test.
    EXPECT_EQ (filter->getCoefficients (0), (std::array<double, 6> {}));

    auto x = noise (256);
    const auto original = x;
    filter->process (x.data(), (int) x.size(), 0);
    EXPECT_EQ (x, original);
    EXPECT_EQ (filter->processSample (0, 0.75f), 0.0f);
}

TEST (FilterKinds, SingleSampleFormMatchesTheBlockForm)
{
    // The general form (m1 bp + m0 x) + m2 lp equals each kind's block form.
    for (auto type : { T::SVLowPass, T::SVBandPass, T::SVHighPass, T::SVPeak, T::SVBell, T::SVLowShelf,
                       T::SVHighShelf, T::OnePoleLowPass, T::OnePoleHighPass })
    {
        auto filter = makeFilter (type, 700.0, 0.8, 2.5);
        // Two channels from rest: the block form runs on channel 0 and the single-sample form on
        // channel 1, so their outputs and final states must match.
        filter->prepare (2, fs);
        auto block = noise (512);
        auto single = block;
        filter->process (block.data(), (int) block.size(), 0);

        for (auto& v : single)
            v = filter->processSample (1, v);

        for (size_t i = 0; i < block.size(); ++i)
            ASSERT_NEAR (single[i], block[i], 1e-6f) << "kind " << (int) type << " sample " << i;

        EXPECT_EQ (filter->getState (0), filter->getState (1));
    }
}

TEST (FilterKinds, StateAndCoefficientAccessors)
{
    auto sv = makeFilter (T::SVBell, 1000.0, 0.5, 2.0);
    sv->prepare (1, fs);
    const auto A = std::sqrt (2.0);
    // g = tan (pi x 1000 / 48000), about 0.0655, and k = 1 / (q A), about 1.414, give a1 = 1 / (g
    // (g + k) + 1), about 0.912; a2 and a3 are g and g squared times a1.
    const auto g = std::tan (pi * 1000.0 / fs);
    const auto k = 1.0 / (0.5 * A);
    const auto a1 = 1.0 / (g * (g + k) + 1.0);
    const auto coefficients = sv->getCoefficients (0);
    EXPECT_DOUBLE_EQ (coefficients[0], a1);
    EXPECT_DOUBLE_EQ (coefficients[1], g * a1);
    EXPECT_DOUBLE_EQ (coefficients[2], g * g * a1);
    EXPECT_EQ (coefficients[3], 1.0);
    // m1 is (A squared - 1) k, which is k itself for a gain of 2; m2 is 0.
    EXPECT_DOUBLE_EQ (coefficients[4], (A * A - 1.0) * k);
    EXPECT_EQ (coefficients[5], 0.0);

    const double state[2] = { 0.25, -0.5 };
    // setState and setCoefficients write channel 0's values, which the getters read back
    // unchanged.
    sv->setState (state, 0);
    EXPECT_EQ (sv->getState (0), (std::array<double, 2> { 0.25, -0.5 }));
    const double newCoefficients[6] = { 1, 2, 3, 4, 5, 6 };
    sv->setCoefficients (newCoefficients, 0);
    EXPECT_EQ (sv->getCoefficients (0), (std::array<double, 6> { 1, 2, 3, 4, 5, 6 }));

    auto onePole = makeFilter (T::OnePoleLowPass, 100.0, 0.3, 5.0);
    // The one-pole stores q and gain as 1 whatever it was given; setState keeps only the first
    // value and its second state reads 0.
    EXPECT_EQ (onePole->q, 1.0);
    EXPECT_EQ (onePole->gain, 1.0);
    onePole->prepare (1, fs);
    onePole->setState (state, 0);
    EXPECT_EQ (onePole->getState (0), (std::array<double, 2> { 0.25, 0.0 }));
    EXPECT_EQ (onePole->getCoefficients (0)[1], 1.0 - onePole->getCoefficients (0)[0]);

    auto iir = makeFilter (T::IIRLowPass, 1000.0, 0.7, 1.0);
    iir->prepare (1, fs);
    // Through the generic single-sample and accessor interface, an IIR filter returns its input
    // and reports zero coefficients and state.
    EXPECT_EQ (iir->processSample (0, 0.3f), 0.3f);
    EXPECT_EQ (iir->getCoefficients (0), (std::array<double, 6> {}));
    EXPECT_EQ (iir->getState (0), (std::array<double, 2> {}));
}

TEST (FilterKinds, IIRCornerFloorAndAllPassQLimits)
{
    const auto coefficientsOf = [] (FilterTypeValues type, double f, double q)
    {
        const auto c = Nesk::IIRFilter::design (type, f, q, 2.0, fs);
        return std::vector<float> (c.coefficients, c.coefficients + 5);
    };

    for (auto type : { T::IIRPeak, T::IIRLowShelf, T::IIRHighShelf })
    {
        // Corners of 1 and 2 Hz design identically and 3 Hz does not, so the IIR corner floor lies
        // at or above 2 Hz and below 3 Hz.
        EXPECT_EQ (coefficientsOf (type, 1.0, 0.7), coefficientsOf (type, 2.0, 0.7)) << "kind " << (int) type;
        EXPECT_NE (coefficientsOf (type, 3.0, 0.7), coefficientsOf (type, 2.0, 0.7)) << "kind " << (int) type;
    }

    // The all-pass Q is held within limits: the lower one lies in [1e-5, 2e-5) and the upper one
    // in (999, 1000].
    EXPECT_EQ (coefficientsOf (T::IIRAllPass, 1000.0, 0.0), coefficientsOf (T::IIRAllPass, 1000.0, 1e-5));
    EXPECT_EQ (coefficientsOf (T::IIRAllPass, 1000.0, 5000.0), coefficientsOf (T::IIRAllPass, 1000.0, 1000.0));
    EXPECT_NE (coefficientsOf (T::IIRAllPass, 1000.0, 999.0), coefficientsOf (T::IIRAllPass, 1000.0, 1000.0));
    EXPECT_NE (coefficientsOf (T::IIRAllPass, 1000.0, 2e-5), coefficientsOf (T::IIRAllPass, 1000.0, 1e-5));
}

TEST (FilterKinds, PrepareRestartsFromRestAndReleaseDropsTheChannels)
{
    auto filter = makeFilter (T::SVLowShelf, 250.0, 0.3, 5.6);
    filter->prepare (2, fs);
    EXPECT_EQ (filter->getNumChannelStates(), 2);

    auto first = noise (1000);
    filter->process (first.data(), 1000, 1);
    // Preparing again puts every state back at rest, so the same noise on channel 1 gives the same
    // output as before.
    filter->prepare (2, fs);
    EXPECT_EQ (filter->getState (1), (std::array<double, 2> {}));

    auto again = noise (1000);
    filter->process (again.data(), 1000, 1);
    EXPECT_EQ (again, first);

    // release drops the channel states, and processing with none leaves the buffer as it was.
    filter->release();
    EXPECT_EQ (filter->getNumChannelStates(), 0);
    auto untouched = noise (16);
    filter->process (untouched.data(), 16, 0); // no state: nothing happens
    EXPECT_EQ (untouched, noise (16));
}

TEST (FilterKinds, StateVariableCornerAtOrAboveHalfTheRateStaysStable)
{
    // Corners at and above 24 kHz, half of 48 kHz; one second of noise in [-1, 1) must stay finite
    // and below 10 in magnitude.
    for (auto f : { 24000.0, 30000.0, 47000.0 })
    {
        auto filter = makeFilter (T::SVBell, f, 0.2, 2.0);
        filter->prepare (1, fs);
        auto x = noise (48000);
        filter->process (x.data(), (int) x.size(), 0);

        for (auto v : x)
            ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 10.0f) << f;
    }
}

TEST (FilterCascade, EmptyCascadePassesTheSamples)
{
    Nesk::FilterCascade cascade;
    cascade.prepare (1, fs);
    auto x = noise (64);
    cascade.process (x.data(), 64, 0);
    EXPECT_EQ (x, noise (64));
}

TEST (FilterCascade, IgnoresKindsOutsideTheEnumeration)
{
    Nesk::FilterCascade cascade;
    // 17 and -1 fall outside the enumeration; addFilter skips them, leaving both lists empty.
    cascade.addFilter ((FilterTypeValues) 17, 100.0, 1.0, 1.0);
    cascade.addFilter ((FilterTypeValues) -1, 100.0, 1.0, 1.0);
    EXPECT_TRUE (cascade.getFilters().empty());
    EXPECT_TRUE (cascade.getIIRFilters().empty());
}

TEST (FilterCascade, StateVariableAndOnePoleFiltersRunBeforeIIRFilters)
{
    Nesk::FilterCascade cascade;
    cascade.addFilter (T::SVHighPass, 40.0, 0.7, 1.0);
    cascade.addFilter (T::IIRHighShelf, 8000.0, 0.5, 0.5);
    cascade.addFilter (T::SVBell, 1000.0, 0.5, 2.0);
    cascade.addFilter (T::OnePoleLowPass, 5000.0, 1.0, 1.0);
    cascade.addFilter (T::IIRLowPass, 12000.0, 0.7, 1.0);
    cascade.addFilter (T::SVLowShelf, 100.0, 0.6, 1.5);

    // The state-variable and one-pole filters go in one list and the IIR filters in the other,
    // each list in the order they were added.
    std::vector<FilterTypeValues> order;
    for (auto& f : cascade.getFilters())
        order.push_back (f->type);
    for (auto& f : cascade.getIIRFilters())
        order.push_back (f->type);

    EXPECT_EQ (order, (std::vector<FilterTypeValues> { T::SVHighPass, T::SVBell, T::OnePoleLowPass, T::SVLowShelf,
                                                      T::IIRHighShelf, T::IIRLowPass }));

    // The output is each filter in that order, one after the other.
    cascade.prepare (1, fs);
    auto y = noise (2048);
    cascade.process (y.data(), 2048, 0);

    auto expected = noise (2048);
    // Rebuilds the expected output by preparing each filter again from rest and running it on
    // fresh noise in the collected order; this relies on each type appearing once, since a
    // repeated type would run its filters twice.
    for (auto type : order)
    {
        for (auto& f : cascade.getFilters())
            if (f->type == type) { f->prepare (1, fs); f->process (expected.data(), 2048, 0); }
        for (auto& f : cascade.getIIRFilters())
            if (f->type == type) { f->prepare (1, fs); f->process (expected.data(), 2048, 0); }
    }

    // Equality bit for bit shows the cascade runs the whole first list and then the IIR list.
    EXPECT_EQ (y, expected);
}

TEST (FilterCascade, ClearKeepsTheRateAndNewFiltersStartUnprepared)
{
    Nesk::FilterCascade cascade;
    cascade.addFilter (T::SVLowPass, 1000.0, 0.7, 1.0);
    cascade.prepare (2, 96000.0);
    // clear removes the filters but keeps the rate and channel count of the last prepare.
    cascade.clear();
    EXPECT_TRUE (cascade.getFilters().empty());
    EXPECT_EQ (cascade.sampleRate, 96000.0);
    EXPECT_EQ (cascade.numChannels, 2);

    cascade.addFilter (T::SVLowPass, 1000.0, 0.7, 1.0);
    const auto* added = cascade.getFilters()[0].get();
    // A filter added after clear starts at 44100 Hz, one channel and no states until the cascade
    // is prepared again.
    EXPECT_EQ (added->sampleRate, 44100.0);
    EXPECT_EQ (added->numChannels, 1);
    EXPECT_EQ (added->getNumChannelStates(), 0);

    cascade.prepare (2, 96000.0);
    EXPECT_EQ (added->sampleRate, 96000.0);
    EXPECT_EQ (added->getNumChannelStates(), 2);

    cascade.release();
    EXPECT_EQ (added->getNumChannelStates(), 0);
}

TEST (FilterCascade, ProcessChannelsCoversTheChannelsOfTheLastPrepare)
{
    Nesk::FilterCascade cascade;
    cascade.addFilter (T::SVLowPass, 1000.0, 0.7, 1.0);

    // Three fresh copies of noise (128) each call; a channel counts as changed only if the filter
    // altered it.
    const auto run = [&cascade]
    {
        std::vector<std::vector<float>> buffers (3, noise (128));
        float* channels[] = { buffers[0].data(), buffers[1].data(), buffers[2].data() };
        cascade.processChannels (channels, 128);
        std::vector<bool> changed;
        for (auto& b : buffers)
            changed.push_back (b != noise (128));
        return changed;
    };

    cascade.prepare (1, fs);
    // Only as many channels as the last prepare gave are filtered: one after preparing one, two
    // after preparing two; the third always stays untouched.
    EXPECT_EQ (run(), (std::vector<bool> { true, false, false }));
    cascade.prepare (2, fs);
    EXPECT_EQ (run(), (std::vector<bool> { true, true, false }));
}
