#pragma once

#include "processor/Ramps.h"
#include "processor/VectorOps.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <vector>

// Design values of one model section. The same record describes the filter
// that computeSVFCoefficients designs.
struct SectionSettings
{
    int32_t response = 0;
    double frequency = 1000.0; // Hz
    double q = 1.0;
    double gain = 1.0;         // linear; bell and shelf responses only
    double sampleRate = 44100.0;
};

struct SVFCoefficients
{
    double a1 = 0.0, a2 = 0.0, a3 = 0.0, m0 = 0.0, m1 = 0.0, m2 = 0.0;
};

namespace SVFResponse
{
enum : int32_t { lowPass, highPass, bell, lowShelf, highShelf, bandPass, notch, peak };
}

// Trapezoidal (topology-preserving) state-variable filter design for responses 0..7.
SVFCoefficients computeSVFCoefficients (const SectionSettings& settings) noexcept;

// Two channels side by side: the recursions run on both at once, lane by lane,
// with the same operations as on one channel.
using DoublePair = double __attribute__ ((vector_size (16)));
using FloatPair = float __attribute__ ((vector_size (8)));

inline double widen (float x) noexcept { return (double) x; }
inline DoublePair widen (FloatPair x) noexcept { return __builtin_convertvector (x, DoublePair); }
inline float narrow (double x) noexcept { return (float) x; }
inline FloatPair narrow (DoublePair x) noexcept { return __builtin_convertvector (x, FloatPair); }

// Recursion state of the one-pole, boost and state-variable kinds, for one
// channel (double) or a pair (DoublePair).
template <typename D>
struct ChannelStateOf
{
    D s1 {};
    D s2 {};
};

using ChannelState = ChannelStateOf<double>;

inline ChannelStateOf<DoublePair> pack (const ChannelState& a, const ChannelState& b) noexcept
{
    return { DoublePair { a.s1, b.s1 }, DoublePair { a.s2, b.s2 } };
}

inline void unpack (const ChannelStateOf<DoublePair>& p, ChannelState& a, ChannelState& b) noexcept
{
    a = { p.s1[0], p.s2[0] };
    b = { p.s1[1], p.s2[1] };
}

// One step of the trapezoidal state-variable filter on input u: band-pass and
// low-pass node values out, integrator states ic1, ic2 advanced.
template <typename D>
struct SVFNodes
{
    D bp, lp;
};

template <typename C, typename D>
inline SVFNodes<D> svfStep (C a1, C a2, C a3, D& ic1, D& ic2, D u) noexcept
{
    const auto t = u - ic2;
    const auto bp = a1 * ic1 + a2 * t;
    const auto lp = (a2 * ic1 + ic2) + a3 * t;
    ic1 = 2.0 * bp - ic1;
    ic2 = 2.0 * lp - ic2;
    return { bp, lp };
}

inline void flushSubnormal (double& v) noexcept
{
    if (std::abs (v) < DBL_MIN)
        v = 0.0;
}

inline void flushState (ChannelState& s) noexcept
{
    flushSubnormal (s.s1);
    flushSubnormal (s.s2);
}

// 100 ms of steps at a rate, never 0 and never beyond the counter's range.
inline uint32_t sectionRampLength (double sampleRate) noexcept
{
    const auto steps = sampleRate * 0.1;
    if (! (steps >= 1.0))
        return 1u;
    return steps < 4.0e9 ? (uint32_t) steps : 4000000000u;
}

// Renders ramps into arrays stride doubles apart: the values LinearRamp::render
// gives each ramp, with the additions of four ramps interleaved. Each ramp's sum
// is a serial chain, so one ramp at a time would wait on every addition.
template <size_t N>
void renderRamps (std::array<LinearRamp, N>& ramps, double* arrays, int stride, int numSamples) noexcept
{
    std::array<size_t, N> moving {};
    std::array<bool, N> wasMoving {};
    size_t numMoving = 0;
    auto common = numSamples; // samples in which every moving ramp still steps

    for (size_t j = 0; j < N; ++j)
    {
        if (ramps[j].stepsLeft != 0)
        {
            wasMoving[j] = true;
            moving[numMoving++] = j;
            common = juce::jmin (common, (int) juce::jmin (ramps[j].stepsLeft, (uint32_t) juce::jmax (0, numSamples)));
        }
    }

    const auto destination = [&] (size_t j) { return arrays + j * (size_t) stride; };
    size_t g = 0;

    for (; g + 4 <= numMoving; g += 4)
    {
        auto& r0 = ramps[moving[g]];
        auto& r1 = ramps[moving[g + 1]];
        auto& r2 = ramps[moving[g + 2]];
        auto& r3 = ramps[moving[g + 3]];
        auto* d0 = destination (moving[g]);
        auto* d1 = destination (moving[g + 1]);
        auto* d2 = destination (moving[g + 2]);
        auto* d3 = destination (moving[g + 3]);
        auto c0 = r0.current, c1 = r1.current, c2 = r2.current, c3 = r3.current;

        for (int i = 0; i < common; ++i)
        {
            c0 += r0.step; d0[i] = c0;
            c1 += r1.step; d1[i] = c1;
            c2 += r2.step; d2[i] = c2;
            c3 += r3.step; d3[i] = c3;
        }

        for (auto* r : { &r0, &r1, &r2, &r3 })
            r->stepsLeft -= (uint32_t) common;

        r0.current = c0;
        r1.current = c1;
        r2.current = c2;
        r3.current = c3;
    }

    for (; g < numMoving; ++g)
        ramps[moving[g]].render (destination (moving[g]), common);

    // The rest of the block, and the ramps that stand still, as render does it.
    for (size_t j = 0; j < N; ++j)
    {
        const auto start = wasMoving[j] ? common : 0;
        ramps[j].render (destination (j) + start, numSamples - start);
    }
}

// Coefficient j of sample i, from per-sample arrays stride doubles apart.
struct RampedCoefficients
{
    const double* base;
    int stride, index;

    double operator[] (size_t j) const noexcept { return base[j * (size_t) stride + (size_t) index]; }
};

// One part of a block as a section runs it: what a caller that runs the
// section's recursion itself needs (see ModelSection::renderPart).
struct PartView
{
    bool running = false;              // false: the part passes untouched
    bool fading = false;               // crossfade with the input by curve[i]
    bool moving = false;               // per-sample coefficients in ramped
    const double* constants = nullptr; // coefficients while not moving
    const double* ramped = nullptr;
    int stride = 0;
    const float* curve = nullptr;
    const float* oneMinusCurve = nullptr;
};

//==============================================================================
// The machinery every model section shares: coefficients smoothed per sample by
// linear ramps, an enable ramp that crossfades the section with its input, a
// skip once it has settled out, and a flush of subnormal states after each block.
//
// Kind supplies computeCoefficients() and a static tick (coefficients, state, x)
// holding its recursion, for one channel or a pair; a kind whose corners differ
// from settings.frequency supplies its own cornersBelow (halfRate).
//
// A call is run in parts of at most maxPartLength samples so the per-sample
// arrays stay small. Everything the block frame decides (moving coefficients,
// fading, skipping) is decided once per call in beginBlock, so the result is
// the same sample for sample whatever the part length, and whether the section
// runs its own recursion (processPart) or a caller runs it (renderPart, tick).
template <typename Kind, int NumCoefficients, template <typename> class StateTemplate = ChannelStateOf>
class ModelSection
{
public:
    static constexpr int numCoefficients = NumCoefficients;
    static constexpr int maxPartLength = 256;
    using Coefficients = std::array<double, (size_t) NumCoefficients>;
    template <typename D> using StateOf = StateTemplate<D>;
    using State = StateTemplate<double>;

    explicit ModelSection (const SectionSettings& initial) noexcept : settings (initial) {}

    // Sizes the section and settles every ramp on the stored design at the new rate.
    void prepare (int numChannels, int maxBlockSize, double sampleRate)
    {
        numChannels = juce::jmax (0, numChannels);
        states.resize ((size_t) numChannels);
        settings.sampleRate = sampleRate;

        const auto length = sectionRampLength (sampleRate);
        const auto usable = isUsable();

        if (usable)
        {
            const auto values = kind().computeCoefficients();

            for (size_t j = 0; j < values.size(); ++j)
                coefficients[j].setTarget (values[j]);
        }

        for (auto& ramp : coefficients)
        {
            ramp.setLength (length);
            ramp.settle();
        }

        enable.setTarget (switchedIn && usable ? 1.0 : 0.0);
        enable.setLength (length);
        enable.settle();

        partLength = juce::jlimit (1, maxPartLength, maxBlockSize);
        crossfadeBuffer.setSize (numChannels + 2, partLength);
        coefficientArrays.allocate ((size_t) (NumCoefficients * partLength), false);
        prepared = true;
    }

    void release() noexcept
    {
        coefficientArrays.free();
        crossfadeBuffer = juce::AudioBuffer<float>();
        prepared = false;
    }

    // Every channel's recursion back at rest; coefficients and ramps stay.
    void reset() noexcept
    {
        std::fill (states.begin(), states.end(), State {});
    }

    // Filters every prepared channel in place.
    void process (float* const* channels, int numSamples) noexcept
    {
        beginBlock();

        for (int start = 0; start < numSamples; start += partLength)
            processPart (channels, start, juce::jmin (partLength, numSamples - start));

        endBlock();
    }

    // Block frame, in three calls so a caller can interleave sections part by part.
    void beginBlock() noexcept
    {
        active = prepared && ! states.empty();

        if (! active)
            return;

        fading = enable.stepsLeft != 0;
        skipping = ! fading && enable.target < 0.5;
        moving = false;

        for (const auto& ramp : coefficients)
            moving = moving || ramp.stepsLeft != 0;

        if (! moving)
            for (size_t j = 0; j < coefficients.size(); ++j)
                constants[j] = coefficients[j].target;
    }

    // Renders what the next part of the block needs: the enable curve while
    // fading, the coefficients while they glide. numSamples must not exceed
    // the part length of the last prepare.
    PartView renderPart (int numSamples) noexcept
    {
        PartView part;

        if (! active || skipping || numSamples <= 0)
            return part;

        jassert (numSamples <= partLength || ! (fading || moving));
        const auto numChannels = (int) states.size();
        part.running = true;
        part.fading = fading;
        part.moving = moving;
        part.constants = constants.data();

        if (fading)
        {
            auto* curve = crossfadeBuffer.getWritePointer (numChannels);
            auto* oneMinusCurve = crossfadeBuffer.getWritePointer (numChannels + 1);
            enable.render (curve, numSamples);
            vec::oneMinus (oneMinusCurve, curve, numSamples);
            part.curve = curve;
            part.oneMinusCurve = oneMinusCurve;
        }

        if (moving)
        {
            renderRamps (coefficients, coefficientArrays.get(), partLength, numSamples);
            part.ramped = coefficientArrays.get();
            part.stride = partLength;
        }

        return part;
    }

    // The block frame on one part: crossfade around the recursion, channel by channel.
    void processPart (float* const* channels, int offset, int numSamples) noexcept
    {
        const auto part = renderPart (numSamples);

        if (! part.running)
            return;

        const auto numChannels = (int) states.size();

        if (part.fading)
            for (int c = 0; c < numChannels; ++c)
                vec::mul (crossfadeBuffer.getWritePointer (c), channels[c] + offset, part.oneMinusCurve, numSamples);

        if (part.moving)
            run (RampedSource { part.ramped, part.stride }, channels, offset, numSamples);
        else
            run (ConstantSource { constants }, channels, offset, numSamples);

        if (part.fading)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                auto* x = channels[c] + offset;
                vec::mul (x, x, part.curve, numSamples);
                vec::add (x, x, crossfadeBuffer.getReadPointer (c), numSamples);
            }
        }
    }

    // Runs after every block, a skipped one too.
    void endBlock() noexcept
    {
        for (auto& s : states)
            flushState (s);
    }

    // After beginBlock: whether this block crossfades or glides, so that its
    // curves and coefficients must be rendered part by part.
    bool needsParts() const noexcept { return active && ! skipping && (fading || moving); }

    // Switches the section in or out through its enable ramp. A section whose
    // corner does not lie strictly between 0 and half its rate stays out.
    void setEnabled (bool shouldBeIn) noexcept
    {
        switchedIn = shouldBeIn;
        enable.setTarget (shouldBeIn && isUsable() ? 1.0 : 0.0);
    }

    bool isUsable() const noexcept { return kind().cornersBelow (settings.sampleRate * 0.5); }

    // The corner test of kinds with one corner; false for NaN.
    bool cornersBelow (double halfRate) const noexcept
    {
        return settings.frequency > 0.0 && settings.frequency < halfRate;
    }
    int getPartLength() const noexcept { return partLength; }

    bool prepared = false;
    SectionSettings settings;
    std::vector<State> states;
    std::array<LinearRamp, (size_t) NumCoefficients> coefficients {};
    LinearRamp enable { 100, 100, 0.0, 1.0, 0.01 };
    juce::HeapBlock<double, true> coefficientArrays; // throws when memory runs out, as the buffers do
    juce::AudioBuffer<float> crossfadeBuffer;

    // What the model asked for; the enable target is this and the corner test.
    bool switchedIn = true;

protected:
    // Coefficient update rule, after the kind has stored its new design: new
    // targets glide over a ramp length (or snap within 1e-6). An unusable design
    // leaves the coefficients as they are and fades the section out with them.
    void applyDesign (bool shouldBeIn) noexcept
    {
        switchedIn = shouldBeIn;
        const auto usable = isUsable();

        if (usable && prepared)
        {
            const auto values = kind().computeCoefficients();

            for (size_t j = 0; j < values.size(); ++j)
                coefficients[j].setTarget (values[j]);
        }

        enable.setTarget (shouldBeIn && usable ? 1.0 : 0.0);
    }

    // Takes a design but keeps the rate of the last prepare.
    void storeSettings (const SectionSettings& s) noexcept
    {
        const auto rate = settings.sampleRate;
        settings = s;
        settings.sampleRate = rate;
    }

private:
    struct ConstantSource
    {
        Coefficients values;
        const Coefficients& at (int) const noexcept { return values; }
    };

    struct RampedSource
    {
        const double* base;
        int stride;
        RampedCoefficients at (int i) const noexcept { return { base, stride, i }; }
    };

    // Channels run in pairs so that two independent recursions overlap.
    template <typename Source>
    void run (Source source, float* const* channels, int offset, int numSamples) noexcept
    {
        const auto numChannels = states.size();
        size_t c = 0;

        for (; c + 1 < numChannels; c += 2)
        {
            auto a = states[c];
            auto b = states[c + 1];
            auto* xa = channels[c] + offset;
            auto* xb = channels[c + 1] + offset;

            for (int i = 0; i < numSamples; ++i)
            {
                const auto& k = source.at (i);
                xa[i] = Kind::tick (k, a, xa[i]);
                xb[i] = Kind::tick (k, b, xb[i]);
            }

            states[c] = a;
            states[c + 1] = b;
        }

        for (; c < numChannels; ++c)
        {
            auto a = states[c];
            auto* xa = channels[c] + offset;

            for (int i = 0; i < numSamples; ++i)
                xa[i] = Kind::tick (source.at (i), a, xa[i]);

            states[c] = a;
        }
    }

    Kind& kind() noexcept { return static_cast<Kind&> (*this); }
    const Kind& kind() const noexcept { return static_cast<const Kind&> (*this); }

    int partLength = 1;
    bool active = false, fading = false, skipping = false, moving = false;
    Coefficients constants {};
};

//==============================================================================
// One-pole low- or high-pass with its pole at exp(-2 pi f / fs); response 0
// low-pass, 1 high-pass, any other passes the signal unchanged.
class OnePoleSection : public ModelSection<OnePoleSection, 3>
{
public:
    using ModelSection::ModelSection;

    void setDesign (const SectionSettings& s, bool shouldBeIn) noexcept
    {
        storeSettings (s);
        applyDesign (shouldBeIn);
    }

    Coefficients computeCoefficients() const noexcept;
    bool cornersBelow (double halfRate) const noexcept;

    // b0, b1, a1; s1 previous output, s2 previous input
    template <typename K, typename S, typename F>
    static F tick (const K& k, S& s, F in) noexcept
    {
        const auto x = widen (in);
        const auto y = k[2] * s.s1 + (k[1] * s.s2 + k[0] * x);
        s.s1 = y;
        s.s2 = x;
        return narrow (y);
    }

};

// The two shelf boosts: a filter H in a feedback loop, g0 y + g1 H(y) = g2 x,
// solved for y without delay. Response 0 boosts below the corner (high-pass in
// the loop), 1 above it (low-pass in the loop).
template <typename Kind, int NumCoefficients>
class BoostSection : public ModelSection<Kind, NumCoefficients>
{
public:
    using ModelSection<Kind, NumCoefficients>::ModelSection;

    void setDesign (const SectionSettings& s, double newG0, double newG1, double newG2, bool shouldBeIn) noexcept
    {
        this->storeSettings (s);
        g0 = newG0;
        g1 = newG1;
        g2 = newG2;
        this->applyDesign (shouldBeIn);
    }

    double g0 = 1.0, g1 = 0.0, g2 = 1.0;
};

// Shelving boost at 6 dB/oct: a one-pole filter in the loop.
class FirstOrderBoost : public BoostSection<FirstOrderBoost, 6>
{
public:
    using BoostSection::BoostSection;

    Coefficients computeCoefficients() const noexcept;

    // b0, b1, a1, g0, g1, g2; s1 previous inner output, s2 previous section output
    template <typename K, typename S, typename F>
    static F tick (const K& k, S& s, F in) noexcept
    {
        const auto b0 = k[0], b1 = k[1], a1 = k[2], wg0 = k[3], wg1 = k[4], wg2 = k[5];
        const auto out = narrow ((wg2 * widen (in) - wg1 * (a1 * s.s1 + b1 * s.s2)) / (wg1 * b0 + wg0));
        const auto y = widen (out);
        s.s1 = (b0 * y + b1 * s.s2) + a1 * s.s1;
        s.s2 = y;
        return out;
    }
};

// Shelving boost at 12 dB/oct: a trapezoidal state-variable filter in the loop,
// its output written as d0 u + d1 ic1 + d2 ic2 so the loop solves in closed form.
class SecondOrderBoost : public BoostSection<SecondOrderBoost, 12>
{
public:
    using BoostSection::BoostSection;

    Coefficients computeCoefficients() const noexcept;

    // a1, a2, a3, m0, m1, m2 (smoothed, not read), d0, d1, d2, g0, g1, g2
    template <typename K, typename S, typename F>
    static F tick (const K& k, S& s, F in) noexcept
    {
        const auto d0 = k[6], d1 = k[7], d2 = k[8], wg0 = k[9], wg1 = k[10], wg2 = k[11];
        const auto out = narrow ((wg2 * widen (in) - wg1 * (d2 * s.s2 + d1 * s.s1)) / (wg1 * d0 + wg0));
        svfStep (k[0], k[1], k[2], s.s1, s.s2, widen (out));
        return out;
    }
};

// Trapezoidal state-variable filter with any response of computeSVFCoefficients.
class SVFSection : public ModelSection<SVFSection, 6>
{
public:
    using ModelSection::ModelSection;

    void setDesign (const SectionSettings& s, bool shouldBeIn) noexcept
    {
        storeSettings (s);
        applyDesign (shouldBeIn);
    }

    Coefficients computeCoefficients() const noexcept;

    // a1, a2, a3, m0, m1, m2
    template <typename K, typename S, typename F>
    static F tick (const K& k, S& s, F in) noexcept
    {
        const auto x = widen (in);
        const auto n = svfStep (k[0], k[1], k[2], s.s1, s.s2, x);
        return narrow (k[5] * n.lp + (k[4] * n.bp + k[3] * x));
    }

};
