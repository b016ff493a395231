// What the host hears on the plug-in's paths past the equaliser: the dry path
// (the In switch settled off, the host's own bypass) and bad input.
#include "HostFixture.h"
#include "tests/unit/ProcessorTestUtils.h"

#include <limits>
#include <random>

namespace
{
enum class DryPath { inSwitchedOff, hostBypass };

const char* describe (DryPath path) { return path == DryPath::inSwitchedOff ? "In off" : "host bypass"; }
} // namespace

// The host delays every other track by the latency the plug-in reports, so the dry
// path must come exactly that late too, sample for sample and unchanged: two
// impulses, the second crossing into the next block.
TEST_P (HostFormatTest, DryPathComesExactlyTheReportedLatencyLate)
{
    constexpr int blockSize = 512, second = 490;

    for (int factor : { 1, 2, 16 })
        for (auto path : { DryPath::inSwitchedOff, DryPath::hostBypass })
        {
            SCOPED_TRACE (testing::Message() << "x" << factor << ", " << describe (path));
            ScopedOversamplingSetting setting (factor);
            auto plugin = HostedPlugin::load (GetParam(), 44100.0, blockSize);
            ASSERT_NE (plugin, nullptr);

            // JUCE hosts bypass through the format's bypass parameter (VST3's own, LV2's
            // lv2:enabled port) and processBlockBypassed.
            if (path == DryPath::hostBypass)
            {
                ASSERT_NE (plugin->getBypassParameter(), nullptr);
                plugin->getBypassParameter()->setValue (1.0f);
            }
            else
            {
                HostedPlugin::find (*plugin, "In")->setValue (0.0f);
            }

            juce::AudioBuffer<float> b (2, blockSize);
            juce::MidiBuffer midi;
            auto render = [&]
            {
                if (path == DryPath::hostBypass)
                    plugin->processBlockBypassed (b, midi);
                else
                    plugin->processBlock (b, midi);
            };

            for (int block = 0; block < 20; ++block) // past the In fade
            {
                b.clear();
                render();
            }
            const int latency = factor >= 2 ? Mv500AudioProcessor::oversamplingLatency : 0;
            EXPECT_EQ (plugin->getLatencySamples(), latency);

            juce::AudioBuffer<float> expected (2, 2 * blockSize);
            expected.clear();
            for (int c = 0; c < 2; ++c)
            {
                expected.setSample (c, latency, 1.0f);
                expected.setSample (c, second + latency, -0.5f);
            }

            long wrong = 0;
            for (int block = 0; block < 2; ++block)
            {
                b.clear();
                if (block == 0)
                    for (int c = 0; c < 2; ++c)
                    {
                        b.setSample (c, 0, 1.0f);
                        b.setSample (c, second, -0.5f);
                    }
                render();
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        wrong += b.getSample (c, i) != expected.getSample (c, block * blockSize + i) ? 1 : 0;
            }
            EXPECT_EQ (wrong, 0) << "samples that are not the impulses " << latency << " samples later";
        }
}

// The In switch fades between the processed and the dry path; both come as late as
// the reported latency, so a tone keeps its level through the fades. At 461.5 Hz a
// dry path 52 samples early would cancel the tone in the middle of each fade.
TEST_P (HostFormatTest, ToneKeepsItsLevelThroughTheInFades)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480, period = 104, blocks = 60, settled = 20;
    ScopedOversamplingSetting setting (2, false);
    auto plugin = HostedPlugin::load (GetParam(), rate, blockSize);
    ASSERT_NE (plugin, nullptr);
    auto* in = HostedPlugin::find (*plugin, "In");
    ASSERT_NE (in, nullptr);

    juce::AudioBuffer<float> output (1, blocks * blockSize), b (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < blocks; ++block)
    {
        // Past a new instance's fade-in: off for 120 ms, then on again.
        if (block == settled || block == settled + 12)
            in->setValue (block == settled ? 0.0f : 1.0f);

        testutil::fillSine (b, rate / period, rate, 0.5f, block * blockSize);
        plugin->processBlock (b, midi);
        output.copyFrom (0, block * blockSize, b, 0, 0, blockSize);
    }

    // Level over each period, from a little before the first fade.
    const auto [lowest, highest] = testutil::levelRangeOverPeriods (output, 0, (settled - 1) * blockSize, period, 0.5f);
    EXPECT_GT (lowest, -0.05);
    EXPECT_LT (highest, 0.05);
}

// An upstream glitch must not silence the track: one NaN in two seconds of noise
// leaves every output sample finite and the unit playing.
TEST_P (HostFormatTest, OneNaNInTheInputLeavesTheOutputFiniteAndPlaying)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr long nanAt = 48000 + 7;

    for (int factor : { 1, 2 })
    {
        SCOPED_TRACE (factor);
        ScopedOversamplingSetting setting (factor);
        auto plugin = HostedPlugin::load (GetParam(), rate, blockSize);
        ASSERT_NE (plugin, nullptr);

        std::mt19937 rng (31);
        std::uniform_real_distribution<float> noise (-0.25f, 0.25f);
        juce::AudioBuffer<float> b (2, blockSize);
        juce::MidiBuffer midi;
        long nonFinite = 0;
        double lastHalfSecond = 0.0;

        for (long pos = 0; pos < 2 * (long) rate; pos += blockSize)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    b.setSample (c, i, c == 0 && pos + i == nanAt ? std::numeric_limits<float>::quiet_NaN() : noise (rng));
            plugin->processBlock (b, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    nonFinite += std::isfinite (b.getSample (c, i)) ? 0 : 1;
                    if (c == 0 && pos + i >= (long) (1.5 * rate))
                        lastHalfSecond += (double) b.getSample (c, i) * b.getSample (c, i);
                }
        }

        EXPECT_EQ (nonFinite, 0);
        EXPECT_GT (std::sqrt (lastHalfSecond / (0.5 * rate)), 0.05);
    }
}
