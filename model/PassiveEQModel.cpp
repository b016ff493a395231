#include "model/PassiveEQModel.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace
{
SectionSettings design (int32_t response, double frequency, double q) noexcept
{
    SectionSettings s;
    s.response = response;
    s.frequency = frequency;
    s.q = q;
    return s;
}

constexpr double twoThirds = 0.6666666666666666;

// Decaying tails pass through float's subnormal range when the host has not set
// flush-to-zero; none of it leaves the model.
inline float flushSubnormal (float x) noexcept
{
    return std::abs (x) < std::numeric_limits<float>::min() ? std::copysign (0.0f, x) : x;
}
} // namespace

ShelfChain::ShelfChain (bool lowSide) noexcept
    : analogHighPass (design (1, 10.0, 1.0)),
      boostFirstOrder (design (lowSide ? 0 : 1, 1000.0, 1.0)),
      boostSecondOrder (design (lowSide ? 0 : 1, 1000.0, 1.0)),
      attenFilter (lowSide ? design (SVFResponse::highPass, 60.0, twoThirds)
                           : design (SVFResponse::lowPass, 10000.0, twoThirds)),
      cut1 (design (lowSide ? SVFResponse::highPass : SVFResponse::lowPass, 1000.0, 1.0)),
      cut2 (design (lowSide ? SVFResponse::highPass : SVFResponse::lowPass, 1000.0, 1.0))
{
}

BandChain::BandChain() noexcept
    : analogHighPass (design (1, 10.0, 1.0)),
      boost (design (SVFResponse::lowPass, 1000.0, 1.0)),
      atten (design (SVFResponse::lowPass, 1000.0, 1.0))
{
}

PassiveEQModel::PassiveEQModel() noexcept = default;

void PassiveEQModel::prepare (int newNumChannels, int maxBlockSize, double newSampleRate)
{
    sampleRate = newSampleRate;
    numChannels = juce::jmax (0, newNumChannels);

    forEachSection ([&] (auto& section) { section.prepare (numChannels, maxBlockSize, sampleRate); });

    const auto length = sectionRampLength (sampleRate);

    for (auto* ramp : { &lowShelf.dryGain, &lowShelf.attenGain, &highShelf.dryGain, &highShelf.attenGain })
    {
        ramp->setLength (length);
        ramp->settle();
    }

    // Long blocks run in parts, so the curves need only one part.
    partLength = juce::jlimit (1, OnePoleSection::maxPartLength, maxBlockSize);
    curveBuffer.setSize (4, partLength);
    prepared = true;
}

void PassiveEQModel::release() noexcept
{
    forEachSection ([] (auto& section) { section.release(); });
    curveBuffer = juce::AudioBuffer<float>();
    prepared = false;
}

void PassiveEQModel::reset() noexcept
{
    forEachSection ([] (auto& section) { section.reset(); });
}

//==============================================================================
namespace
{
// One section as a stage of the pipeline below, with its state for one channel
// (D = double) or a pair (D = DoublePair). Per sample it does what the section's
// own processPart does: the same operations in the same order.
template <typename Section, typename D>
struct Stage
{
    Stage (Section& s, const PartView& p, size_t c) noexcept
        : section (s), part (p), state (load (s, c))
    {
        // Held side by side already, so a pair needs no broadcast per use.
        if (part.running && ! part.moving)
        {
            for (size_t j = 0; j < k.size(); ++j)
            {
                if constexpr (std::is_same_v<D, double>)
                    k[j] = part.constants[j];
                else
                    k[j] = D { part.constants[j], part.constants[j] };
            }
        }
    }

    template <typename F>
    F operator() (F x, int i) noexcept
    {
        if (! part.running)
            return x;

        if (! (part.fading || part.moving))
            return Section::tick (k, state, x);

        F dry {};

        if (part.fading)
            dry = x * part.oneMinusCurve[i];

        auto y = part.moving ? Section::tick (RampedCoefficients { part.ramped, part.stride, i }, state, x)
                             : Section::tick (k, state, x);

        if (part.fading)
        {
            y = y * part.curve[i];
            y = y + dry;
        }

        return y;
    }

    void store (size_t c) noexcept
    {
        if constexpr (std::is_same_v<D, double>)
            section.states[c] = state;
        else
            unpack (state, section.states[c], section.states[c + 1]);
    }

    static typename Section::template StateOf<D> load (Section& s, size_t c) noexcept
    {
        if constexpr (std::is_same_v<D, double>)
            return s.states[c];
        else
            return pack (s.states[c], s.states[c + 1]);
    }

    bool runs() const noexcept { return part.running; }

    Section& section;
    const PartView part;
    std::array<D, (size_t) Section::numCoefficients> k {};
    typename Section::template StateOf<D> state;
};

// A shelf's atten filter blended with the direct signal, in float. The weights
// are per-sample curves, or one value each (stride 0) while they stand still.
struct MixCurves
{
    bool runs;
    const float* dry;
    const float* atten;
    int stride;
};

template <typename D>
struct MixStage
{
    MixStage (SVFSection& filterSection, const PartView& part, size_t c, const MixCurves& m) noexcept
        : filter (filterSection, part, c), mix (m)
    {
    }

    template <typename F>
    F operator() (F x, int i) noexcept
    {
        if (! mix.runs)
            return x;

        const auto filtered = filter (x, i);
        x = x * mix.dry[i * mix.stride];
        return filtered * mix.atten[i * mix.stride] + x;
    }

    void store (size_t c) noexcept { filter.store (c); }
    bool runs() const noexcept { return mix.runs; }

    Stage<SVFSection, D> filter;
    MixCurves mix;
};

// The eighteen stages in signal order, reading the parts views in forEachSection order.
template <typename D>
auto makeStages (PassiveEQModel& m, const PartView* v, size_t c, const MixCurves& lowMix, const MixCurves& highMix) noexcept
{
    return std::tuple<Stage<OnePoleSection, D>, Stage<FirstOrderBoost, D>, Stage<SecondOrderBoost, D>, MixStage<D>,
                      Stage<SVFSection, D>, Stage<SVFSection, D>,
                      Stage<OnePoleSection, D>, Stage<FirstOrderBoost, D>, Stage<SecondOrderBoost, D>, MixStage<D>,
                      Stage<SVFSection, D>, Stage<SVFSection, D>,
                      Stage<OnePoleSection, D>, Stage<BellBoost, D>, Stage<BellAtten, D>,
                      Stage<OnePoleSection, D>, Stage<BellBoost, D>, Stage<BellAtten, D>> {
        { m.lowShelf.analogHighPass, v[0], c }, { m.lowShelf.boostFirstOrder, v[1], c },
        { m.lowShelf.boostSecondOrder, v[2], c }, { m.lowShelf.attenFilter, v[3], c, lowMix },
        { m.lowShelf.cut1, v[4], c }, { m.lowShelf.cut2, v[5], c },
        { m.highShelf.analogHighPass, v[6], c }, { m.highShelf.boostFirstOrder, v[7], c },
        { m.highShelf.boostSecondOrder, v[8], c }, { m.highShelf.attenFilter, v[9], c, highMix },
        { m.highShelf.cut1, v[10], c }, { m.highShelf.cut2, v[11], c },
        { m.lowBand.analogHighPass, v[12], c }, { m.lowBand.boost, v[13], c }, { m.lowBand.atten, v[14], c },
        { m.highBand.analogHighPass, v[15], c }, { m.highBand.boost, v[16], c }, { m.highBand.atten, v[17], c }
    };
}

// Iteration t runs stage k on sample t - k, last stage first, so every stage
// reads what the stage before it produced one iteration earlier. The stages of
// one iteration are then independent and their recursions overlap, where one
// section after another would wait on each recursion in turn.
template <typename F, typename Stages, size_t... I>
void pipelineStep (Stages& stages, F* v, int t, int numSamples, bool whole, std::index_sequence<I...>) noexcept
{
    constexpr int last = (int) sizeof...(I) - 1;

    if (whole)
    {
        ((v[last - (int) I + 1] = std::get<(size_t) last - I> (stages) (v[last - (int) I], t - (last - (int) I))), ...);
    }
    else
    {
        // Filling or draining: only stages that hold a sample of this part run.
        ((v[last - (int) I + 1] = (t - (last - (int) I) >= 0 && t - (last - (int) I) < numSamples)
                                      ? std::get<(size_t) last - I> (stages) (v[last - (int) I], t - (last - (int) I))
                                      : v[last - (int) I + 1]),
         ...);
    }
}

template <typename F, typename Stages, typename Load, typename Store>
void runPipeline (Stages& stages, int numSamples, Load&& load, Store&& store) noexcept
{
    constexpr auto numStages = (int) std::tuple_size_v<Stages>;
    F v[(size_t) numStages + 1] {};

    for (int t = 0; t < numSamples + numStages - 1; ++t)
    {
        if (t < numSamples)
            v[0] = load (t);

        const auto whole = t >= numStages - 1 && t < numSamples;
        pipelineStep<F> (stages, v, t, numSamples, whole, std::make_index_sequence<(size_t) numStages>());

        if (t >= numStages - 1)
            store (t - (numStages - 1), v[numStages]);
    }
}

// Stage after stage in place, skipping the stages that do not run: for parts
// too short to fill the pipeline, and for a lone running stage.
template <typename Stages, typename Load, typename Store>
void runStageByStage (Stages& stages, int numSamples, Load&& load, Store&& store) noexcept
{
    std::apply ([&] (auto&... stage)
    {
        const auto runOne = [&] (auto& s)
        {
            if (s.runs())
                for (int i = 0; i < numSamples; ++i)
                    store (i, s (load (i), i));
        };

        (runOne (stage), ...);
    }, stages);
}

template <typename F, typename Stages, typename Load, typename Store>
void runStages (Stages& stages, int numSamples, Load&& load, Store&& store) noexcept
{
    auto running = 0;
    std::apply ([&] (auto&... stage) { ((running += stage.runs() ? 1 : 0), ...); }, stages);

    if (numSamples < (int) std::tuple_size_v<Stages> || running < 2)
        runStageByStage (stages, numSamples, load, store);
    else
        runPipeline<F> (stages, numSamples, load, store);
}
} // namespace

void PassiveEQModel::process (float* const* channels, int numSamples) noexcept
{
    if (! prepared || numSamples <= 0 || numChannels <= 0)
        return;

    forEachSection ([] (auto& section) { section.beginBlock(); });

    // Everything is decided at block start, as the sections decide it. While
    // nothing glides or fades the whole block is one part.
    const auto mixRuns = [] (const ShelfChain& chain)
    {
        return chain.attenFilter.enable.target >= 0.5 || chain.attenFilter.enable.stepsLeft != 0;
    };
    const auto lowMixRuns = mixRuns (lowShelf);
    const auto highMixRuns = mixRuns (highShelf);

    auto needsParts = lowShelf.dryGain.isMoving() || lowShelf.attenGain.isMoving()
                      || highShelf.dryGain.isMoving() || highShelf.attenGain.isMoving();
    forEachSection ([&] (auto& section) { needsParts = needsParts || section.needsParts(); });
    const auto length = needsParts ? partLength : numSamples;

    for (int offset = 0; offset < numSamples; offset += length)
        processPart (channels, offset, juce::jmin (length, numSamples - offset), needsParts, lowMixRuns, highMixRuns);

    forEachSection ([] (auto& section) { section.endBlock(); });
}

void PassiveEQModel::processPart (float* const* channels, int offset, int numSamples, bool rendered,
                                  bool lowMixRuns, bool highMixRuns) noexcept
{
    std::array<PartView, numSections> views;
    auto next = views.begin();
    forEachSection ([&] (auto& section) { *next++ = section.renderPart (numSamples); });

    // The mix weights as curves while they glide (they advance whether or not
    // their mix runs), else as one held value each.
    float heldWeights[4];
    const auto weights = [&] (LinearRamp& ramp, int index) -> const float*
    {
        if (! rendered)
            return &(heldWeights[index] = (float) ramp.current);

        auto* curve = curveBuffer.getWritePointer (index);
        ramp.render (curve, numSamples);
        return curve;
    };

    const auto stride = rendered ? 1 : 0;
    const MixCurves lowMix { lowMixRuns, weights (lowShelf.dryGain, 0), weights (lowShelf.attenGain, 1), stride };
    const MixCurves highMix { highMixRuns, weights (highShelf.dryGain, 2), weights (highShelf.attenGain, 3), stride };

    size_t c = 0;

    for (; c + 1 < (size_t) numChannels; c += 2)
    {
        auto* a = channels[c] + offset;
        auto* b = channels[c + 1] + offset;
        auto stages = makeStages<DoublePair> (*this, views.data(), c, lowMix, highMix);
        runStages<FloatPair> (stages, numSamples,
                              [=] (int i) { return FloatPair { a[i], b[i] }; },
                              [=] (int i, FloatPair y) { a[i] = y[0]; b[i] = y[1]; });
        std::apply ([c] (auto&... stage) { (stage.store (c), ...); }, stages);
    }

    for (; c < (size_t) numChannels; ++c)
    {
        auto* a = channels[c] + offset;
        auto stages = makeStages<double> (*this, views.data(), c, lowMix, highMix);
        runStages<float> (stages, numSamples,
                          [=] (int i) { return a[i]; },
                          [=] (int i, float y) { a[i] = y; });
        std::apply ([c] (auto&... stage) { (stage.store (c), ...); }, stages);
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* x = channels[ch] + offset;

        for (int i = 0; i < numSamples; ++i)
            x[i] = flushSubnormal (x[i]);
    }
}
