// The checks a strict plug-in validator makes, run against the built VST3 and LV2
// in JUCE's own host: description, bus layouts, latency, parameter texts, and
// processing at every common rate and block size.
#include "HostFixture.h"
#include "tests/unit/ProcessorTestUtils.h"

#include <random>

using testutil::Input;

namespace
{
juce::AudioProcessor::BusesLayout layout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add (in);
    l.outputBuses.add (out);
    return l;
}

// Renders consecutive blocks of one input through the plug-in; false at the first
// block with a non-finite, subnormal or absurdly loud sample.
testing::AssertionResult renderChecked (juce::AudioProcessor& p, int block, long total, Input input, std::mt19937& rng)
{
    juce::AudioBuffer<float> b (2, block);
    juce::MidiBuffer midi;
    for (long pos = 0; pos < total; pos += block)
    {
        testutil::fillInput (b, input, rng, pos);
        p.processBlock (b, midi);
        if (! testutil::allFiniteAndNormal (b))
            return testing::AssertionFailure() << "non-finite or subnormal output at sample " << pos;
        if (b.getMagnitude (0, block) >= testutil::saneLevelFor (input))
            return testing::AssertionFailure() << "level " << b.getMagnitude (0, block) << " at sample " << pos;
    }
    return testing::AssertionSuccess();
}
} // namespace

TEST_P (HostFormatTest, DescribesItselfAsAStereoEffectWithoutMidiOrTail)
{
    auto plugin = HostedPlugin::load (GetParam());
    ASSERT_NE (plugin, nullptr);
    const auto desc = plugin->getPluginDescription();

    EXPECT_EQ (desc.name, "Corvane QX-230");
    EXPECT_EQ (desc.manufacturerName, "Corvane Plugins");
    EXPECT_FALSE (desc.isInstrument);
    EXPECT_EQ (desc.numInputChannels, 2);
    EXPECT_EQ (desc.numOutputChannels, 2);
    if (GetParam() == HostedPlugin::Format::vst3)
    {
        EXPECT_EQ (desc.version, "1.1.0");
        EXPECT_EQ (desc.category, "Fx|EQ");
    }
    else
    {
        EXPECT_EQ (desc.category, "Equaliser Plugin");
    }
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
}

TEST_P (HostFormatTest, AcceptsStereoAndMonoOnlyAndRefusesOtherLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::discreteChannels (3), Set::discreteChannels (3), false },
        { Set::create5point1(), Set::create5point1(), false },
    };

    auto plugin = HostedPlugin::load (GetParam());
    ASSERT_NE (plugin, nullptr);
    plugin->releaseResources(); // a running VST3 plug-in cannot be asked
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in.getDescription() + " -> " + c.out.getDescription());
        // An LV2 plug-in has fixed ports: its host offers the stereo layout only.
        const bool expected = c.accepted && (GetParam() == HostedPlugin::Format::vst3 || c.in == Set::stereo());
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout (c.in, c.out)), expected);
    }

    // A layout it accepts also runs.
    if (GetParam() == HostedPlugin::Format::vst3)
    {
        ASSERT_TRUE (plugin->setBusesLayout (layout (Set::mono(), Set::mono())));
        plugin->prepareToPlay (48000.0, 256);
        std::mt19937 rng (5);
        juce::AudioBuffer<float> b (1, 256);
        juce::MidiBuffer midi;
        for (int i = 0; i < 20; ++i)
        {
            testutil::fillInput (b, Input::noise, rng, i * 256);
            plugin->processBlock (b, midi);
            ASSERT_TRUE (testutil::allFiniteAndNormal (b));
        }
    }
}

// The factor reaches a new instance through the user settings; the host sees the
// matching latency, and an impulse comes out exactly that late.
TEST_P (HostFormatTest, ReportsTheLatencyOfEveryOversamplingFactor)
{
    for (int factor : { 1, 2, 4, 8, 16 })
    {
        SCOPED_TRACE (factor);
        ScopedOversamplingSetting setting (factor);
        auto plugin = HostedPlugin::load (GetParam(), 44100.0, 512);
        ASSERT_NE (plugin, nullptr);
        HostedPlugin::find (*plugin, "Low Boost Gain")->setValue (0.0f);
        HostedPlugin::pumpMessages (10);
        EXPECT_TRUE (HostedPlugin::delaysByTheLatencyOf (*plugin, GetParam(), factor));
    }
}

// Every value of every stepped parameter shows the processor's own text, and that
// text reads back as the same value.
TEST_P (HostFormatTest, EveryStepOfEveryParameterRoundTripsThroughItsText)
{
    auto plugin = HostedPlugin::load (GetParam());
    ASSERT_NE (plugin, nullptr);
    Mv500AudioProcessor own;

    int stepped = 0;
    for (auto* mine : own.getParameters())
    {
        const auto name = mine->getName (100);
        SCOPED_TRACE (name);
        auto* hosted = HostedPlugin::find (*plugin, name);
        ASSERT_NE (hosted, nullptr);
        ASSERT_EQ (hosted->isDiscrete(), mine->isDiscrete());
        if (! mine->isDiscrete())
            continue;

        ++stepped;
        const int steps = mine->getNumSteps();
        ASSERT_EQ (hosted->getNumSteps(), steps);
        juce::StringArray seen;
        for (int k = 0; k < steps; ++k)
        {
            const float v = (float) k / (float) (steps - 1);
            const auto text = hosted->getText (v, 100);
            EXPECT_EQ (text, mine->getText (v, 100)) << "step " << k;
            EXPECT_NEAR (hosted->getValueForText (text), v, 1e-6f) << text;
            seen.addIfNotAlreadyThere (text);

            hosted->setValue (v);
            EXPECT_EQ (hosted->getCurrentValueAsText(), text);
        }
        EXPECT_EQ (seen.size(), steps) << "every step has its own text";
    }
    EXPECT_EQ (stepped, 22);
}

// All rates, every block size, every kind of input through each format; the full
// product of factors runs on the processor itself. The largest block goes beyond the
// prepared size through LV2 only: a VST3 host must keep within it (JUCE's VST3
// wrapper copies each block into buffers of the prepared size).
TEST_P (HostFormatTest, ProcessesEveryRateBlockSizeAndInput)
{
    const double rates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    const int blocks[] = { 1, 7, 64, 512, 4096, 8192 };
    const Input inputs[] = { Input::silence, Input::noise, Input::dc, Input::impulses };
    std::mt19937 rng (17);

    for (double rate : rates)
    {
        auto plugin = HostedPlugin::load (GetParam(), rate, 4096);
        ASSERT_NE (plugin, nullptr);
        HostedPlugin::find (*plugin, "High Boost Gain")->setValue (1.0f);
        HostedPlugin::find (*plugin, "High Boost Freq")->setValue (0.25f);

        for (int block : blocks)
            for (auto input : inputs)
            {
                if (block > 4096 && GetParam() == HostedPlugin::Format::vst3)
                    continue;
                SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (block) + ", input " + juce::String ((int) input));
                EXPECT_TRUE (renderChecked (*plugin, block, juce::jmax ((long) (rate * 0.02), 2L * block), input, rng));
            }
        plugin->releaseResources();
    }
}
