#include "ProcessorTestUtils.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using testutil::render;
using testutil::setParam;

namespace
{
// A processor with everything settled; Analog off so a flat setting is exact.
std::unique_ptr<Mv500AudioProcessor> makeProcessor (double rate, int block, int factor, int channels = 2)
{
    auto p = std::make_unique<Mv500AudioProcessor>();
    p->setOversamplingFactor (factor);
    p->setAnalog (false);
    if (channels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        EXPECT_TRUE (p->setBusesLayout (mono));
    }
    p->prepareToPlay (rate, block);
    return p;
}

juce::AudioBuffer<float> noise (int channels, int n, unsigned seed, float amp = 0.5f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-amp, amp);
    juce::AudioBuffer<float> b (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, d (rng));
    return b;
}

// Renders a signal through the processor in consecutive blocks of the given sizes (cycled).
juce::AudioBuffer<float> renderInBlocks (Mv500AudioProcessor& p, const juce::AudioBuffer<float>& in, const std::vector<int>& sizes)
{
    juce::AudioBuffer<float> out (in);
    size_t k = 0;
    for (int start = 0; start < in.getNumSamples();)
    {
        const int len = juce::jmin (sizes[k++ % sizes.size()], in.getNumSamples() - start);
        juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), out.getNumChannels(), start, len);
        render (p, block);
        start += len;
    }
    return out;
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

void settle (Mv500AudioProcessor& p, int blocks, int size)
{
    juce::AudioBuffer<float> b (p.getTotalNumInputChannels(), size);
    for (int i = 0; i < blocks; ++i)
    {
        b.clear();
        render (p, b);
    }
}

// One long signal rendered block by block, in place, through the processor or
// through the host's bypass, and the checks on what came out.
struct Stream
{
    Stream (Mv500AudioProcessor& proc, juce::AudioBuffer<float> signal, int blockSize)
        : p (proc), input (std::move (signal)), output (input), block (blockSize)
    {
    }

    enum class Path { processed, bypassed };

    void run (int fromBlock, int toBlock, Path path = Path::processed)
    {
        juce::MidiBuffer midi;
        for (int k = fromBlock; k < toBlock; ++k)
        {
            juce::AudioBuffer<float> b (output.getArrayOfWritePointers(), output.getNumChannels(), k * block, block);
            if (path == Path::bypassed)
                p.processBlockBypassed (b, midi);
            else
                render (p, b);
        }
    }

    // Blocks fromBlock .. toBlock - 1 are the input `delay` samples earlier, bit for bit.
    testing::AssertionResult isInputDelayed (int fromBlock, int toBlock, int delay) const
    {
        for (int c = 0; c < output.getNumChannels(); ++c)
            for (int t = fromBlock * block; t < toBlock * block; ++t)
            {
                const float expected = t >= delay ? input.getSample (c, t - delay) : 0.0f;
                if (std::memcmp (&expected, output.getReadPointer (c, t), sizeof (float)) != 0)
                    return testing::AssertionFailure() << "sample " << t << " of channel " << c << ": "
                                                       << output.getSample (c, t) << " for " << expected;
            }
        return testing::AssertionSuccess();
    }

    Mv500AudioProcessor& p;
    const juce::AudioBuffer<float> input;
    juce::AudioBuffer<float> output;
    const int block;
};
} // namespace

// Settled-off In and the host's bypass pass the input exactly the reported latency
// later, bit for bit, whatever the unit is set to; and they hand over to each other
// without a gap: the delay holds the recent input whenever the dry path starts.
TEST (BlockProcessing, InSettledOffAndBypassPassTheInputAtTheReportedLatency)
{
    using Path = Stream::Path;
    constexpr int block = 512;

    for (int factor : { 1, 2, 16 })
    {
        SCOPED_TRACE (factor);
        auto p = makeProcessor (48000.0, block, factor);
        p->setAnalog (true);
        setParam (*p, kLowBoostGain, 1.0f);
        setParam (*p, kLowBoostFreq, 0.5f);
        setParam (*p, kOutLevel, 1.0f);
        const int latency = p->getLatencySamples();
        EXPECT_EQ (latency, factor >= 2 ? 52 : 0);

        Stream s (*p, noise (2, 36 * block, 7), block);
        s.run (0, 4);
        s.run (4, 8, Path::bypassed);
        EXPECT_TRUE (s.isInputDelayed (4, 8, latency)) << "bypass entered from processing";

        setParam (*p, kIn, 0.0f);
        s.run (8, 18); // the 100 ms fade
        s.run (18, 22);
        s.run (22, 26, Path::bypassed);
        s.run (26, 30);
        EXPECT_TRUE (s.isInputDelayed (18, 30, latency)) << "In settled off, into and out of bypass";

        // A level change while off starts its ramp only once the unit runs again.
        setParam (*p, kInLevel, 0.0f);
        s.run (30, 31);
        EXPECT_TRUE (s.isInputDelayed (30, 31, latency));
        EXPECT_TRUE (p->renderedSet (0).InGain.isMoving());
        EXPECT_EQ (p->renderedSet (0).InGain.stepsLeft, 4800u);
    }
}

// The In fade mixes the processed signal with the dry one; both carry the same
// latency, so a tone at the delay's first cancelling frequency keeps its level.
TEST (BlockProcessing, InFadeKeepsTheLevelOfATone)
{
    constexpr double rate = 48000.0;
    constexpr int block = 480, period = 104; // 461.5 Hz: half a period is 52 samples
    auto p = makeProcessor (rate, block, 2);
    juce::AudioBuffer<float> tone (2, 40 * block);
    testutil::fillSine (tone, rate / period, rate, 0.5f);
    Stream s (*p, tone, block);

    s.run (0, 4);
    setParam (*p, kIn, 0.0f);
    s.run (4, 16);
    setParam (*p, kIn, 1.0f);
    s.run (16, 40);

    // Level over each period, from the first whole one after the filters filled.
    const auto [lowest, highest] = testutil::levelRangeOverPeriods (s.output, 0, period, period, 0.5f);
    // Without the dry path's delay the middle of each fade cancels the tone. What is
    // left: the pass band's ripple, and on the way back in the processed path's
    // filters resuming from where they stood when In went off.
    EXPECT_GT (lowest, -0.05);
    EXPECT_LT (highest, 0.05);
}

// The delay comes in and goes out with the rebuild after a factor change; between
// two factors from 2 up it runs on, so the dry path does not notice the change.
TEST (BlockProcessing, FactorChangeSwitchesTheDryDelayWithTheRebuild)
{
    constexpr int block = 256;
    auto p = makeProcessor (44100.0, block, 1);
    setParam (*p, kIn, 0.0f);
    settle (*p, 20, block);
    Stream s (*p, noise (2, 16 * block, 4), block);

    s.run (0, 2);
    EXPECT_TRUE (s.isInputDelayed (0, 2, 0));

    // The processed path restarts from silence at the rebuild; the dry path with it.
    p->setOversamplingFactor (2);
    s.run (2, 4);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (s.output.getMagnitude (c, 2 * block, 52), 0.0f);
        EXPECT_EQ (std::memcmp (s.output.getReadPointer (c, 2 * block + 52), s.input.getReadPointer (c, 2 * block),
                                (2 * block - 52) * sizeof (float)), 0);
    }

    p->setOversamplingFactor (16);
    s.run (4, 8);
    EXPECT_TRUE (s.isInputDelayed (3, 8, 52));

    p->setOversamplingFactor (1);
    s.run (8, 10);
    EXPECT_TRUE (s.isInputDelayed (8, 10, 0));
    EXPECT_EQ (p->getLatencySamples(), 0);
}

TEST (BlockProcessing, InFadeCarriesTheOutputLevelThenPassesUntouched)
{
    auto p = makeProcessor (48000.0, 480, 1);
    setParam (*p, kOutLevel, 0.8f); // +6 dB
    settle (*p, 12, 480);
    const float g = std::pow (10.0f, 6.0f / 20.0f);

    setParam (*p, kIn, 0.0f);
    const auto in = noise (2, 480, 3);
    for (int block = 0; block < 10; ++block) // exactly the 100 ms fade
    {
        auto out = in;
        render (*p, out);
        for (int i = 0; i < 480; i += 37)
            ASSERT_NEAR (out.getSample (0, i), g * in.getSample (0, i), 1e-5f) << "block " << block;
    }

    auto out = in;
    render (*p, out);
    EXPECT_TRUE (identical (in, out)) << "the level drops by 6 dB once the fade has settled";
}

// Switching EQ or In off crossfades the processed signal (W, from a twin that
// stays on) with the input over 100 ms: y = r W + (1 - r) x, with r falling
// linearly from 1 to 0. The In fade's dry part is the input before the input level.
TEST (BlockProcessing, EqAndInSwitchesCrossfadeLinearlyOver100ms)
{
    constexpr int block = 480, fade = 4800;
    const double inGain = std::pow (10.0, 4.0 / 20.0); // In Level 0.7

    for (int sw : { kEQ, kIn })
    {
        SCOPED_TRACE (sw == kEQ ? "EQ" : "In");
        auto fading = makeProcessor (48000.0, block, 1);
        auto twin = makeProcessor (48000.0, block, 1);
        for (auto* p : { fading.get(), twin.get() })
        {
            setParam (*p, kLowBoostFreq, 0.5f);
            setParam (*p, kLowBoostGain, 1.0f);
            setParam (*p, kInLevel, 0.7f);
            settle (*p, 12, block);
        }
        setParam (*fading, sw, 0.0f);

        int checked = 0;
        for (int b = 0; b < 12; ++b)
        {
            const auto x = noise (2, block, 20 + (unsigned) b);
            auto y = x, w = x;
            render (*fading, y);
            render (*twin, w);

            for (int i = 0; i < block; ++i)
            {
                const int t = b * block + i;
                const double r = t < fade ? 1.0 - (t + 1.0) / fade : 0.0;
                for (int c = 0; c < 2; ++c)
                {
                    const double xi = x.getSample (c, i), yi = y.getSample (c, i), wi = w.getSample (c, i);
                    // The EQ crossfade runs after the input level, so its dry part carries it.
                    const double dry = sw == kEQ ? xi * inGain : xi;
                    if (t >= fade && sw == kIn)
                        ASSERT_EQ (yi, xi) << t;
                    else if (t >= fade)
                        ASSERT_NEAR (yi, dry, 1e-5) << "the model is out; the input level stays " << t;
                    else if (std::abs (wi - dry) > 0.05)
                    {
                        ASSERT_NEAR ((yi - dry) / (wi - dry), r, 2e-4) << t;
                        ++checked;
                    }
                }
            }
        }
        EXPECT_GT (checked, 1000);
    }
}

TEST (BlockProcessing, AnyBlockSplitGivesTheSameOutputAsOneLongBlock)
{
    for (int factor : { 1, 2, 4 })
    {
        SCOPED_TRACE (factor);
        const auto in = noise (2, 20000, 11);

        auto reference = makeProcessor (44100.0, 4096, factor);
        auto changing = makeProcessor (44100.0, 4096, factor);
        auto oversized = makeProcessor (44100.0, 256, factor); // hosts sending more than prepared
        for (auto* p : { reference.get(), changing.get(), oversized.get() })
        {
            setParam (*p, kHighBoostFreq, 0.5f);
            setParam (*p, kHighBoostGain, 0.6f);
            setParam (*p, kEQ, 0.0f);
            setParam (*p, kInLevel, 0.3f);
        }

        const auto a = renderInBlocks (*reference, in, { 4096 });
        const auto b = renderInBlocks (*changing, in, { 1, 7, 64, 513, 4096, 2, 1000 });
        const auto c = renderInBlocks (*oversized, in, { 8192, 1000, 3 });
        EXPECT_TRUE (identical (a, b));
        EXPECT_TRUE (identical (a, c));
    }
}

TEST (BlockProcessing, BypassLeavesAudioAndFreezesEverything)
{
    auto withBypass = makeProcessor (48000.0, 256, 2);
    auto without = makeProcessor (48000.0, 256, 2);
    for (auto* p : { withBypass.get(), without.get() })
        setParam (*p, kInLevel, 1.0f);

    const auto in = noise (2, 256, 5);
    auto first = in, second = in;
    render (*withBypass, first);
    render (*without, second);

    // Every block so far carried the same input, so each bypassed block is that
    // input turned round by the latency.
    juce::MidiBuffer midi;
    for (int i = 0; i < 5; ++i)
    {
        auto bypassed = in;
        withBypass->processBlockBypassed (bypassed, midi);
        for (int c = 0; c < 2; ++c)
            for (int t = 0; t < 256; ++t)
                ASSERT_EQ (bypassed.getSample (c, t), in.getSample (c, (t + 256 - 52) % 256)) << t;
    }

    first = in;
    second = in;
    render (*withBypass, first);
    render (*without, second);
    EXPECT_TRUE (identical (first, second)) << "ramps and delay lines continue where they stood";
}

TEST (BlockProcessing, OversamplingDelaysByTheReportedLatency)
{
    for (int factor : { 1, 2, 3, 4, 8, 16 })
    {
        auto p = makeProcessor (44100.0, 512, factor);
        settle (*p, 20, 512);
        juce::AudioBuffer<float> b (2, 512);
        b.clear();
        b.setSample (0, 0, 1.0f);
        b.setSample (1, 0, 1.0f);
        render (*p, b);

        int peak = 0;
        for (int i = 1; i < 512; ++i)
            if (std::abs (b.getSample (0, i)) > std::abs (b.getSample (0, peak)))
                peak = i;

        EXPECT_EQ (peak, p->getLatencySamples()) << factor;
        EXPECT_EQ (p->getLatencySamples(), factor >= 2 ? 52 : 0);
    }
}

TEST (BlockProcessing, FactorChangeWhileRunningRebuildsAtTheNextBlock)
{
    auto p = makeProcessor (48000.0, 512, 2);
    juce::AudioBuffer<float> b (2, 512);
    for (int factor : { 4, 1, 16, 3, 2 })
    {
        p->setOversamplingFactor (factor);
        testutil::fillSine (b, 1000.0, 48000.0, 0.5f);
        render (*p, b);
        EXPECT_EQ (p->oversampler.getFactor(), factor);
        EXPECT_TRUE (testutil::allFiniteAndNormal (b));
    }
}

// A mono unit gives what each channel of a stereo unit gives for the same input.
TEST (BlockProcessing, MonoMatchesEachChannelOfStereo)
{
    for (int factor : { 1, 2 })
    {
        SCOPED_TRACE (factor);
        auto mono = makeProcessor (96000.0, 128, factor, 1);
        auto stereo = makeProcessor (96000.0, 128, factor, 2);
        EXPECT_EQ (mono->getTotalNumInputChannels(), 1);
        for (auto* p : { mono.get(), stereo.get() })
        {
            setParam (*p, kHighBoostFreq, 0.25f);
            setParam (*p, kHighBoostGain, 0.5f);
            setParam (*p, kLowBellMode, 0.0f);
            setParam (*p, kLowBellGain, 0.6f);
        }

        for (int i = 0; i < 10; ++i)
        {
            auto m = noise (1, 128, 9 + (unsigned) i);
            juce::AudioBuffer<float> s (2, 128);
            s.copyFrom (0, 0, m, 0, 0, 128);
            s.copyFrom (1, 0, m, 0, 0, 128);
            render (*mono, m);
            render (*stereo, s);
            ASSERT_EQ (std::memcmp (m.getReadPointer (0), s.getReadPointer (0), 128 * sizeof (float)), 0) << i;
            ASSERT_EQ (std::memcmp (m.getReadPointer (0), s.getReadPointer (1), 128 * sizeof (float)), 0) << i;
            EXPECT_TRUE (testutil::allFiniteAndNormal (m));
        }
    }
}

// One NaN, infinity or overflowing sample among noise, in every configuration. A
// non-finite sample is taken as silence: the output is what a twin that got 0 there
// gives (equal but for Analog mode's own noise). A finite sample that overflows
// inside (3e38 at +10 dB) turns states non-finite: that piece is silence on every
// channel, the filters start again from rest, and the unit comes back to what the
// twin plays.
TEST (BlockProcessing, NonFiniteInputIsSilenceAndAStateThatOverflowsIsCleared)
{
    constexpr double rate = 48000.0;
    constexpr int block = 480, blocks = 60, badBlock = 5;
    const float badSamples[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), 3.0e38f };

    for (int factor : { 1, 2, 16 })
        for (bool analog : { false, true })
            for (bool engaged : { false, true })
                for (float bad : badSamples)
                {
                    SCOPED_TRACE (testing::Message() << "x" << factor << (analog ? " Analog" : "")
                                                     << (engaged ? " engaged" : " flat") << ", " << bad);
                    std::unique_ptr<Mv500AudioProcessor> twins[2];
                    for (auto& p : twins)
                    {
                        p = makeProcessor (rate, block, factor);
                        p->setAnalog (analog);
                        setParam (*p, kInLevel, 1.0f);
                        if (engaged)
                            for (auto [index, value] : { std::pair { kLowBoostFreq, 0.5f }, { kLowBoostGain, 0.8f },
                                                         { kLowAttenFreq, 0.5f }, { kHighBellMode, 0.0f },
                                                         { kHighBellGain, 0.7f }, { kHighAttenFreq, 0.25f },
                                                         { kHighAttenGain, 0.5f } })
                                setParam (*p, index, value);
                    }

                    const auto x = noise (2, blocks * block, 3, 0.1f);
                    Stream hit (*twins[0], x, block), clean (*twins[1], x, block);
                    hit.output.setSample (1, badBlock * block + 100, bad);
                    clean.output.setSample (1, badBlock * block + 100, 0.0f);
                    hit.run (0, blocks);
                    clean.run (0, blocks);

                    ASSERT_TRUE (testutil::allFiniteAndNormal (hit.output));
                    EXPECT_LT (hit.output.getMagnitude (0, blocks * block), testutil::saneLevelFor (testutil::Input::noise));
                    const bool overflow = std::isfinite (bad);
                    if (overflow)
                        EXPECT_EQ (hit.output.getMagnitude (badBlock * block, block), 0.0f) << "the piece that overflowed";
                    const int from = overflow ? blocks - 10 : 0; // the last 100 ms
                    float difference = 0.0f;
                    for (int c = 0; c < 2; ++c)
                        for (int t = from * block; t < blocks * block; ++t)
                            difference = std::max (difference, std::abs (hit.output.getSample (c, t) - clean.output.getSample (c, t)));

                    if (analog || overflow)
                        EXPECT_LT (difference, 2e-3f);
                    else
                        EXPECT_EQ (difference, 0.0f);
                    EXPECT_GT (hit.output.getRMSLevel (1, (blocks - 10) * block, 10 * block), 0.05f);
                }
}

// A huge sample that the input level leaves finite overflows further in, at the
// scaling into the circuit stage; the oversampler's filters take it there ahead of
// the overflow as huge finite samples. None of them gets out: the piece that
// overflowed is silence on every channel, and the unit plays on.
TEST (BlockProcessing, APieceThatOverflowsInsideIsSilenceOnEveryChannel)
{
    constexpr int block = 480, blocks = 8, badBlock = 2;
    for (int factor : { 1, 2, 16 })
    {
        SCOPED_TRACE (factor);
        auto p = makeProcessor (48000.0, block, factor);
        p->setAnalog (true);
        setParam (*p, kInLevel, 1.0f);
        settle (*p, 12, block);

        Stream s (*p, noise (2, blocks * block, 3, 0.1f), block);
        s.output.setSample (1, badBlock * block + 100, 1.0e38f); // 3.2e38 at +10 dB
        s.run (0, blocks);

        ASSERT_TRUE (testutil::allFiniteAndNormal (s.output));
        EXPECT_LT (s.output.getMagnitude (0, blocks * block), testutil::saneLevelFor (testutil::Input::noise));
        EXPECT_EQ (s.output.getMagnitude (badBlock * block, block), 0.0f);
        EXPECT_GT (s.output.getRMSLevel (1, (blocks - 2) * block, 2 * block), 0.05f);
    }
}
