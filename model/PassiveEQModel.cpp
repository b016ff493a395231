#include "model/PassiveEQModel.h"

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

    // Long blocks run in parts, so the buffers need only one part.
    partLength = juce::jlimit (1, OnePoleSection::maxPartLength, maxBlockSize);
    curveBuffer.setSize (4, partLength);
    copyBuffer.setSize (juce::jmax (1, numChannels), partLength);
    prepared = true;
}

void PassiveEQModel::release() noexcept
{
    forEachSection ([] (auto& section) { section.release(); });
    prepared = false;
}

void PassiveEQModel::process (float* const* channels, int numSamples) noexcept
{
    if (! prepared || numSamples <= 0 || numChannels <= 0)
        return;

    forEachSection ([] (auto& section) { section.beginBlock(); });

    // Decided at block start, like everything the sections decide.
    const auto mixRuns = [] (const ShelfChain& chain)
    {
        return chain.attenFilter.enable.target >= 0.5 || chain.attenFilter.enable.stepsLeft != 0;
    };
    const auto lowMix = mixRuns (lowShelf);
    const auto highMix = mixRuns (highShelf);

    // With nothing gliding or fading, every section runs sample by sample in one
    // loop, so their recursions overlap instead of running one after another.
    // The pipeline takes 17 samples to fill; short blocks and a lone section gain nothing from it.
    auto steady = ! (lowShelf.dryGain.isMoving() || lowShelf.attenGain.isMoving()
                     || highShelf.dryGain.isMoving() || highShelf.attenGain.isMoving());
    auto running = 0;
    forEachSection ([&] (auto& section)
    {
        steady = steady && section.isSteady();
        running += section.isRunning() ? 1 : 0;
    });

    if (steady && running > 1 && numSamples >= 64)
    {
        processSteady (channels, numSamples, lowMix, highMix);
        forEachSection ([] (auto& section) { section.endBlock(); });
        return;
    }

    auto* lowDry = curveBuffer.getWritePointer (0);
    auto* lowAtten = curveBuffer.getWritePointer (1);
    auto* highDry = curveBuffer.getWritePointer (2);
    auto* highAtten = curveBuffer.getWritePointer (3);

    for (int offset = 0; offset < numSamples; offset += partLength)
    {
        const auto n = juce::jmin (partLength, numSamples - offset);

        // The mix ramps advance every block, whether or not their mix runs.
        lowShelf.dryGain.render (lowDry, n);
        lowShelf.attenGain.render (lowAtten, n);
        highShelf.dryGain.render (highDry, n);
        highShelf.attenGain.render (highAtten, n);

        processShelf (lowShelf, lowDry, lowAtten, lowMix, channels, offset, n);
        processShelf (highShelf, highDry, highAtten, highMix, channels, offset, n);
        processBand (lowBand, channels, offset, n);
        processBand (highBand, channels, offset, n);
    }

    forEachSection ([] (auto& section) { section.endBlock(); });

    for (int c = 0; c < numChannels; ++c)
    {
        auto* x = channels[c];

        for (int i = 0; i < numSamples; ++i)
            x[i] = flushSubnormal (x[i]);
    }
}

void PassiveEQModel::processShelf (ShelfChain& chain, const float* dryCurve, const float* attenCurve, bool mixRuns,
                                   float* const* channels, int offset, int numSamples) noexcept
{
    chain.analogHighPass.processPart (channels, offset, numSamples);
    chain.boostFirstOrder.processPart (channels, offset, numSamples);
    chain.boostSecondOrder.processPart (channels, offset, numSamples);

    if (mixRuns)
    {
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::copy (copyBuffer.getWritePointer (c), channels[c] + offset, numSamples);

        chain.attenFilter.processPart (copyBuffer.getArrayOfWritePointers(), 0, numSamples);

        for (int c = 0; c < numChannels; ++c)
        {
            auto* x = channels[c] + offset;
            vec::mul (x, x, dryCurve, numSamples);
            vec::mulAdd (x, copyBuffer.getReadPointer (c), attenCurve, x, numSamples);
        }
    }

    chain.cut1.processPart (channels, offset, numSamples);
    chain.cut2.processPart (channels, offset, numSamples);
}

void PassiveEQModel::processBand (BandChain& chain, float* const* channels, int offset, int numSamples) noexcept
{
    chain.analogHighPass.processPart (channels, offset, numSamples);
    chain.boost.processPart (channels, offset, numSamples);
    chain.atten.processPart (channels, offset, numSamples);
}

//==============================================================================
namespace
{
// One section as a stage of the steady pipeline, with its constant coefficients
// and its state for one channel (D = double) or a pair (D = DoublePair).
template <typename Section, typename D>
struct Stage
{
    Stage (Section& s, size_t c) noexcept
        : section (s), on (s.isRunning()), state (load (s, c))
    {
        // Held side by side already, so a pair needs no broadcast per use.
        const auto& values = s.steadyCoefficients();

        for (size_t j = 0; j < values.size(); ++j)
        {
            if constexpr (std::is_same_v<D, double>)
                k[j] = values[j];
            else
                k[j] = D { values[j], values[j] };
        }
    }

    template <typename F>
    F operator() (F x) noexcept { return on ? Section::tick (k, state, x) : x; }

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

    Section& section;
    bool on;
    std::array<D, (size_t) Section::numCoefficients> k;
    typename Section::template StateOf<D> state;
};

// The atten filter blended with the direct signal, as the parts path does it in float.
template <typename D>
struct MixStage
{
    MixStage (ShelfChain& chain, size_t c, bool runs) noexcept
        : filter (chain.attenFilter, c), on (runs),
          dry ((float) chain.dryGain.current), atten ((float) chain.attenGain.current)
    {
    }

    template <typename F>
    F operator() (F x) noexcept
    {
        if (! on)
            return x;

        const auto filtered = filter (x);
        x = x * dry;
        return filtered * atten + x;
    }

    void store (size_t c) noexcept { filter.store (c); }

    Stage<SVFSection, D> filter;
    bool on;
    float dry, atten;
};

template <typename D>
auto makeStages (PassiveEQModel& m, size_t c, bool lowMix, bool highMix) noexcept
{
    return std::tuple<Stage<OnePoleSection, D>, Stage<FirstOrderBoost, D>, Stage<SecondOrderBoost, D>, MixStage<D>,
                      Stage<SVFSection, D>, Stage<SVFSection, D>,
                      Stage<OnePoleSection, D>, Stage<FirstOrderBoost, D>, Stage<SecondOrderBoost, D>, MixStage<D>,
                      Stage<SVFSection, D>, Stage<SVFSection, D>,
                      Stage<OnePoleSection, D>, Stage<BellBoost, D>, Stage<BellAtten, D>,
                      Stage<OnePoleSection, D>, Stage<BellBoost, D>, Stage<BellAtten, D>> {
        { m.lowShelf.analogHighPass, c }, { m.lowShelf.boostFirstOrder, c }, { m.lowShelf.boostSecondOrder, c },
        { m.lowShelf, c, lowMix }, { m.lowShelf.cut1, c }, { m.lowShelf.cut2, c },
        { m.highShelf.analogHighPass, c }, { m.highShelf.boostFirstOrder, c }, { m.highShelf.boostSecondOrder, c },
        { m.highShelf, c, highMix }, { m.highShelf.cut1, c }, { m.highShelf.cut2, c },
        { m.lowBand.analogHighPass, c }, { m.lowBand.boost, c }, { m.lowBand.atten, c },
        { m.highBand.analogHighPass, c }, { m.highBand.boost, c }, { m.highBand.atten, c }
    };
}

// Iteration t runs stage k on sample t - k, last stage first, so every stage
// reads what the stage before it produced one iteration earlier. The stages of
// one iteration are then independent and their recursions overlap.
template <typename F, typename Stages, size_t... I>
void pipelineStep (Stages& stages, F* v, int t, int numSamples, bool whole, std::index_sequence<I...>) noexcept
{
    constexpr int last = (int) sizeof...(I) - 1;

    if (whole)
    {
        ((v[last - (int) I + 1] = std::get<(size_t) last - I> (stages) (v[last - (int) I])), ...);
    }
    else
    {
        // Filling or draining: only stages that hold a sample of this block run.
        ((v[last - (int) I + 1] = (t - (last - (int) I) >= 0 && t - (last - (int) I) < numSamples)
                                      ? std::get<(size_t) last - I> (stages) (v[last - (int) I])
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
} // namespace

// Same operations on each sample as the parts path, in the same order per
// section, so the output is identical; only the order across sections differs.
void PassiveEQModel::processSteady (float* const* channels, int numSamples, bool lowMix, bool highMix) noexcept
{
    size_t c = 0;

    for (; c + 1 < (size_t) numChannels; c += 2)
    {
        auto* a = channels[c];
        auto* b = channels[c + 1];
        auto stages = makeStages<DoublePair> (*this, c, lowMix, highMix);
        runPipeline<FloatPair> (stages, numSamples,
                                [=] (int i) { return FloatPair { a[i], b[i] }; },
                                [=] (int i, FloatPair y) { a[i] = flushSubnormal (y[0]); b[i] = flushSubnormal (y[1]); });
        std::apply ([c] (auto&... stage) { (stage.store (c), ...); }, stages);
    }

    for (; c < (size_t) numChannels; ++c)
    {
        auto* a = channels[c];
        auto stages = makeStages<double> (*this, c, lowMix, highMix);
        runPipeline<float> (stages, numSamples,
                            [=] (int i) { return a[i]; },
                            [=] (int i, float y) { a[i] = flushSubnormal (y); });
        std::apply ([c] (auto&... stage) { (stage.store (c), ...); }, stages);
    }
}
