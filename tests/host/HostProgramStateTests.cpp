#include "HostFixture.h"

#include <cmath>

namespace
{
const juce::StringArray programNames {
    "Default", "Bass Electric Dist", "Drum Bus Rock", "Kick 52", "Kick HipHop", "Master 1", "Master Bright",
    "Master EDM", "Passive EQ Kick Drum", "Metal Kick Drum", "Passive EQ Snare Drum", "Screaming Guitars",
    "Snare 57", "Vocal Bright", "Vocal Smooth"
};

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Renders half a second of a two-tone signal (long enough for every ramp to finish)
// and returns the last block.
juce::AudioBuffer<float> renderSettled (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 48; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const double t = (double) (block * blockSize + i) / sampleRate;
                buffer.setSample (c, i, (float) (0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 80.0 * t)
                                                 + 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 5000.0 * t)));
            }
        plugin.processBlock (buffer, midi);
    }
    return buffer;
}

float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float d = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
        {
            EXPECT_TRUE (std::isfinite (a.getSample (c, i)) && std::isfinite (b.getSample (c, i)));
            d = std::max (d, std::abs (a.getSample (c, i) - b.getSample (c, i)));
        }
    return d;
}

juce::StringArray hostedProgramNames (juce::AudioPluginInstance& plugin)
{
    juce::StringArray names;
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        names.add (plugin.getProgramName (i));
    return names;
}

// JUCE's LV2 host re-creates the plug-in in prepareToPlay and restores its state
// into it; a program change within 500 ms of a restore is ignored by design.
void waitOutThePresetGuard()
{
    HostedPlugin::pumpMessages (600);
}

// Analog mode adds a little noise that differs per instance; equal settings stay
// well inside this, while a program or state change moves the output far beyond it.
constexpr float sameAudio = 2e-3f;
constexpr float changedAudio = 2e-2f;
} // namespace

TEST_P (HostFormatTest, ListsTheFactoryProgramsAndAProgramChangesTheAudio)
{
    auto plugin = HostedPlugin::load (GetParam(), sampleRate, blockSize);
    auto reference = HostedPlugin::load (GetParam(), sampleRate, blockSize);
    ASSERT_TRUE (plugin != nullptr && reference != nullptr);

    auto names = hostedProgramNames (*plugin);
    auto expected = programNames;
    if (GetParam() == HostedPlugin::Format::lv2)
    {
        // JUCE's LV2 host lists presets in the order of their addresses.
        names.sort (false);
        expected.sort (false);
    }
    EXPECT_EQ (names, expected);

    const int metal = hostedProgramNames (*plugin).indexOf ("Metal Kick Drum");
    ASSERT_GE (metal, 0);
    waitOutThePresetGuard();
    plugin->setCurrentProgram (metal);
    HostedPlugin::pumpMessages();

    const auto defaultOut = renderSettled (*reference);
    const auto metalOut = renderSettled (*plugin);
    EXPECT_GT (maxDifference (metalOut, defaultOut), changedAudio);
}

TEST_P (HostFormatTest, StateSavedFromOneInstanceRestoresIntoAFreshOne)
{
    auto source = HostedPlugin::load (GetParam(), sampleRate, blockSize);
    auto fresh = HostedPlugin::load (GetParam(), sampleRate, blockSize);
    auto untouched = HostedPlugin::load (GetParam(), sampleRate, blockSize);
    ASSERT_TRUE (source != nullptr && fresh != nullptr && untouched != nullptr);

    waitOutThePresetGuard();
    source->setCurrentProgram (hostedProgramNames (*source).indexOf ("Screaming Guitars"));
    HostedPlugin::pumpMessages();
    auto* out = HostedPlugin::find (*source, "Out Level");
    ASSERT_NE (out, nullptr);
    out->setValueNotifyingHost (0.75f);
    HostedPlugin::pumpMessages();
    const auto sourceOut = renderSettled (*source);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    HostedPlugin::pumpMessages();

    const auto restoredOut = renderSettled (*fresh);
    const auto untouchedOut = renderSettled (*untouched);
    EXPECT_LT (maxDifference (restoredOut, sourceOut), sameAudio);
    EXPECT_GT (maxDifference (restoredOut, untouchedOut), changedAudio);

    // The restored instance saves what it was given.
    juce::MemoryBlock again;
    fresh->getStateInformation (again);
    juce::MemoryBlock original;
    source->getStateInformation (original);
    EXPECT_EQ (again, original);
}
