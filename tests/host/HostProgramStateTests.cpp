#include "HostFixture.h"
#include "HostState.h"
#include "tests/unit/ProcessorTestUtils.h"

#include <atomic>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <thread>

using namespace hoststate;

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
juce::AudioBuffer<float> renderSettled (juce::AudioProcessor& plugin)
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

// What the processor itself plays at one factory program.
juce::AudioBuffer<float> ownSettled (int program)
{
    Mv500AudioProcessor own;
    own.setCurrentProgram (program);
    own.prepareToPlay (sampleRate, blockSize);
    return renderSettled (own);
}

std::unique_ptr<juce::AudioPluginInstance> freshInstanceRestoredFrom (HostedPlugin::Format format, const juce::MemoryBlock& state)
{
    auto fresh = HostedPlugin::load (format, sampleRate, blockSize);
    if (fresh != nullptr)
    {
        restore (*fresh, state);
        HostedPlugin::pumpMessages (5);
    }
    return fresh;
}

// The state of an instance whose 24 parameters the host set to random values.
juce::MemoryBlock randomStateOf (HostedPlugin::Format format, std::mt19937& rng)
{
    auto source = HostedPlugin::load (format, sampleRate, blockSize);
    for (const auto& name : parameterNames())
        HostedPlugin::find (*source, name)->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
    renderOneBlock (*source);
    HostedPlugin::pumpMessages (1);
    return save (*source);
}

// The host's message loop runs while its audio thread renders this many more blocks.
void whileRendering (const testutil::RenderingThread& audio, int more)
{
    for (const int blocks = audio.blocksRendered(); audio.blocksRendered() < blocks + more;)
        HostedPlugin::pumpMessages (1);
}

// The plug-in's saved state holds the 24 values of the factory program of that name.
testing::AssertionResult savesTheProgram (juce::AudioPluginInstance& plugin, HostedPlugin::Format format, const juce::String& name)
{
    Mv500AudioProcessor own;
    own.setCurrentProgram (programNames.indexOf (name));
    const auto saved = ownState (plugin, format);
    if (saved == nullptr)
        return testing::AssertionFailure() << "no state";

    juce::StringArray wrong;
    for (int k = 0; k < kNumParameters; ++k)
    {
        const auto id = Mv500AudioProcessor::getParameterIDForIndex (k);
        const auto value = StateBlock::parseNumber (saved->getStringAttribute (id));
        if (value != (double) own.getParameters()[k]->getValue())
            wrong.add (id + ": saved " + juce::String (value) + ", program " + juce::String (own.getParameters()[k]->getValue()));
    }
    if (! wrong.isEmpty())
        return testing::AssertionFailure() << wrong.joinIntoString ("; ");
    return testing::AssertionSuccess();
}

// Counts the change gestures the host sees on any parameter.
struct GestureCounter : private juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessor& p) : plugin (p)
    {
        for (auto* param : plugin.getParameters())
            param->addListener (this);
    }

    ~GestureCounter() override
    {
        for (auto* param : plugin.getParameters())
            param->removeListener (this);
    }

    std::atomic<int> gestures { 0 };

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool) override { ++gestures; }

    juce::AudioProcessor& plugin;
};
} // namespace

// Every program is listed under its name, selected through the host and heard:
// the hosted instance plays what the processor plays at that program, and every
// program but "Default" sounds unlike the default setting.
TEST_P (HostFormatTest, ListsSelectsAndPlaysEveryFactoryProgram)
{
    auto plugin = HostedPlugin::load (GetParam(), sampleRate, blockSize);
    ASSERT_TRUE (plugin != nullptr);

    auto names = hostedProgramNames (*plugin);
    auto expected = programNames;
    if (GetParam() == HostedPlugin::Format::lv2)
    {
        // JUCE's LV2 host lists presets in the order of their addresses.
        names.sort (false);
        expected.sort (false);
    }
    EXPECT_EQ (names, expected);

    const auto defaultOut = ownSettled (0);
    juce::AudioBuffer<float> previous;
    waitOutThePresetGuard();
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
    {
        const auto name = plugin->getProgramName (i);
        SCOPED_TRACE (name);
        const int program = programNames.indexOf (name);
        ASSERT_GE (program, 0);

        plugin->setCurrentProgram (i);
        HostedPlugin::pumpMessages (5);
        EXPECT_EQ (plugin->getCurrentProgram(), i);

        const auto own = ownSettled (program);
        const auto heard = renderSettled (*plugin);
        EXPECT_LT (maxDifference (heard, own), sameAudio);
        if (program != 0)
            EXPECT_GT (maxDifference (own, defaultOut), changedAudio);
        if (i > 0)
            EXPECT_GT (maxDifference (heard, previous), changedAudio) << "after " << plugin->getProgramName (i - 1);
        previous.makeCopyOf (heard);
    }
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

// Through the host's own state calls: the default state, every program and random
// values of all 24 parameters set through the host's parameter API each restore
// into a fresh instance that saves the very same bytes.
TEST_P (HostFormatTest, EveryStateRestoresIntoAFreshInstanceByteForByte)
{
    const auto format = GetParam();
    auto source = HostedPlugin::load (format, sampleRate, blockSize);
    ASSERT_TRUE (source != nullptr);
    auto roundTrips = [&] (const juce::MemoryBlock& state)
    {
        auto fresh = freshInstanceRestoredFrom (format, state);
        return fresh != nullptr && save (*fresh) == state;
    };

    const auto defaultState = save (*source);
    EXPECT_TRUE (roundTrips (defaultState));

    juce::Array<juce::MemoryBlock> seen { defaultState };
    waitOutThePresetGuard();
    for (int i = 0; i < source->getNumPrograms(); ++i)
    {
        SCOPED_TRACE (source->getProgramName (i));
        source->setCurrentProgram (i);
        HostedPlugin::pumpMessages (5);
        const auto state = save (*source);
        EXPECT_TRUE (roundTrips (state));
        seen.addIfNotAlreadyThere (state);
    }
    EXPECT_EQ (seen.size(), source->getNumPrograms()) << "every program but Default saves a state of its own";

    // The processor's own parameters tell what each value set through the host becomes.
    Mv500AudioProcessor own;
    juce::Array<juce::AudioProcessorParameter*> hosted;
    for (auto* p : own.getParameters())
        hosted.add (HostedPlugin::find (*source, p->getName (100)));
    ASSERT_FALSE (hosted.contains (nullptr));

    std::mt19937 rng (230);
    std::uniform_real_distribution<float> value (0.0f, 1.0f);
    for (int round = 0; round < 200; ++round)
    {
        SCOPED_TRACE (round);
        for (int i = 0; i < kNumParameters; ++i)
        {
            const float v = value (rng);
            hosted[i]->setValueNotifyingHost (v);
            own.getParameters()[i]->setValue (v);
        }
        renderOneBlock (*source);
        HostedPlugin::pumpMessages (1);
        const auto state = save (*source);

        auto fresh = freshInstanceRestoredFrom (format, state);
        ASSERT_TRUE (fresh != nullptr);
        ASSERT_EQ (save (*fresh), state);
        ASSERT_TRUE (hostCatchesUpWithItsOwnState (*fresh, format));
        for (int i = 0; i < kNumParameters; ++i)
            ASSERT_EQ (HostedPlugin::find (*fresh, hosted[i]->getName (100))->getValue(), own.getParameters()[i]->getValue())
                << hosted[i]->getName (100);
    }
}

// A restored "Oversampling" reaches the host as the latency of that factor, and the
// audio follows, in whichever direction the factor moves.
TEST_P (HostFormatTest, RestoredOversamplingSetsTheLatency)
{
    std::map<int, juce::MemoryBlock> states;
    for (int factor : { 1, 2, 4, 8, 16 })
    {
        ScopedOversamplingSetting setting (factor);
        auto source = HostedPlugin::load (GetParam(), sampleRate, blockSize);
        ASSERT_TRUE (source != nullptr);
        states[factor] = save (*source);
    }

    auto plugin = HostedPlugin::load (GetParam(), sampleRate, blockSize); // factor 2
    ASSERT_TRUE (plugin != nullptr);
    for (int factor : { 1, 16, 2, 8, 4 })
    {
        SCOPED_TRACE (factor);
        restore (*plugin, states[factor]);
        HostedPlugin::pumpMessages (20);
        EXPECT_TRUE (HostedPlugin::delaysByTheLatencyOf (*plugin, GetParam(), factor));
    }
}

// The host restores, saves, selects programs and sets parameters on its message
// thread while its audio thread renders under the plug-in's callback lock, as a
// host's player does. The last restore is what the instance then saves and plays.
TEST_P (HostFormatTest, RestoresWhileAudioRendersOnAnotherThread)
{
    const auto format = GetParam();
    std::vector<juce::MemoryBlock> states;
    std::mt19937 rng (8);
    for (int factor : { 1, 4, 16, 2 })
    {
        ScopedOversamplingSetting setting (factor);
        auto source = HostedPlugin::load (format, sampleRate, blockSize);
        ASSERT_TRUE (source != nullptr);
        for (auto* p : source->getParameters())
            p->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
        renderOneBlock (*source);
        states.push_back (save (*source));
    }

    auto plugin = HostedPlugin::load (format, sampleRate, blockSize);
    ASSERT_TRUE (plugin != nullptr);
    const auto& params = plugin->getParameters();
    testutil::RenderingThread audio (*plugin, blockSize, {}, testutil::RenderingThread::CallbackLock::held);

    auto forAWhile = [&] (int ms, auto&& action)
    {
        const auto end = juce::Time::getMillisecondCounter() + (uint32_t) ms;
        while (juce::Time::getMillisecondCounter() < end)
        {
            action();
            params[(int) (rng() % (unsigned) params.size())]->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
            (void) save (*plugin);
            HostedPlugin::pumpMessages (1);
        }
    };
    forAWhile (1000, [&] { restore (*plugin, states[rng() % states.size()]); });
    waitOutThePresetGuard();
    forAWhile (500, [&] { plugin->setCurrentProgram ((int) (rng() % (unsigned) plugin->getNumPrograms())); });

    // The host hands the values it set to the plug-in with a later block (JUCE's LV2
    // host does not drop them on a restore): a block started after the last one lets
    // them arrive first, so that the restore really comes last.
    whileRendering (audio, 2);
    restore (*plugin, states[1]);
    HostedPlugin::pumpMessages();
    whileRendering (audio, 10);
    audio.stop();

    EXPECT_GT (audio.blocksRendered(), 100);
    EXPECT_FALSE (audio.sawNonFinite());
    EXPECT_EQ (save (*plugin), states[1]);
    auto reference = freshInstanceRestoredFrom (format, states[1]);
    ASSERT_TRUE (reference != nullptr);
    EXPECT_LT (maxDifference (renderSettled (*plugin), renderSettled (*reference)), sameAudio);
    EXPECT_EQ (plugin->getLatencySamples(), Mv500AudioProcessor::oversamplingLatency);
}

// A restore into an instance in use, and a factory program chosen through the host,
// change values the host did not set: the host's parameters show them, as the
// plug-in's own saved state holds them, without a change gesture (a program's where
// the host shows them, see hostShowsTheValuesOfAProgramItChose; the state holds it
// everywhere).
TEST_P (HostFormatTest, HostSeesTheValuesOfEveryRestoreAndProgram)
{
    const auto format = GetParam();
    auto plugin = HostedPlugin::load (format, sampleRate, blockSize);
    ASSERT_TRUE (plugin != nullptr);
    const auto defaultState = save (*plugin);
    GestureCounter host (*plugin);

    std::mt19937 rng (11);
    auto randomState = [&] { return randomStateOf (format, rng); };

    for (const auto& state : { randomState(), defaultState, randomState() })
    {
        const auto before = ownState (*plugin, format);
        restore (*plugin, state);
        const auto after = ownState (*plugin, format);
        ASSERT_TRUE (before != nullptr && after != nullptr);
        ASSERT_FALSE (after->isEquivalentTo (before.get(), false)) << "the restore changes the values";
        ASSERT_TRUE (hostCatchesUpWithItsOwnState (*plugin, format));
    }

    // Ending with the first: a VST3 host does not send the program it has already.
    waitOutThePresetGuard();
    for (int n = 1; n <= plugin->getNumPrograms(); ++n)
    {
        const int i = n % plugin->getNumPrograms();
        SCOPED_TRACE (plugin->getProgramName (i));
        plugin->setCurrentProgram (i);
        if (hostShowsTheValuesOfAProgramItChose (format))
            ASSERT_TRUE (hostCatchesUpWithItsOwnState (*plugin, format));
        EXPECT_TRUE (savesTheProgram (*plugin, format, plugin->getProgramName (i)));
    }
    EXPECT_EQ (host.gestures.load(), 0);
}

// The host's parameter number: the index in the VST3, with the wrapper's own Bypass
// and Program after them; the identifier in the LV2's parameter address.
TEST_P (HostFormatTest, ParameterNumbersAreTheIndicesInTheVst3AndIdentifiersInTheLv2)
{
    auto plugin = HostedPlugin::load (GetParam());
    ASSERT_TRUE (plugin != nullptr);
    auto idOf = [] (juce::AudioProcessorParameter* p)
    {
        auto* hosted = dynamic_cast<juce::AudioPluginInstance::HostedParameter*> (p);
        return hosted != nullptr ? hosted->getParameterID() : juce::String ("none");
    };

    for (int i = 0; i < kNumParameters; ++i)
    {
        SCOPED_TRACE (parameterNames()[i]);
        auto* hosted = HostedPlugin::find (*plugin, parameterNames()[i]);
        ASSERT_NE (hosted, nullptr);
        if (GetParam() == HostedPlugin::Format::vst3)
        {
            EXPECT_EQ (idOf (hosted), juce::String (i));
            EXPECT_EQ (plugin->getParameters()[i], hosted);
        }
        else
        {
            EXPECT_EQ (idOf (hosted), juce::String ("des:") + QX230_LV2_URI + ":" + Mv500AudioProcessor::getParameterIDForIndex (i));
        }
    }

    if (GetParam() == HostedPlugin::Format::vst3)
    {
        ASSERT_EQ (plugin->getParameters().size(), kNumParameters + 2);
        EXPECT_EQ (plugin->getBypassParameter(), plugin->getParameters()[kNumParameters]);
        EXPECT_EQ (idOf (plugin->getParameters()[kNumParameters]), "24");
        EXPECT_EQ (plugin->getParameters()[kNumParameters + 1]->getName (100), "Program");
        EXPECT_EQ (idOf (plugin->getParameters()[kNumParameters + 1]), "25");
    }
}

namespace
{
// Where the host hears each value of the plug-in's parameters: its message thread and
// its render calls are the host's own; any other thread is the plug-in's, and a host
// may assert or crash on a call from there.
class ValueThreads : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ValueThreads (juce::AudioPluginInstance& p) : plugin (p)
    {
        for (const auto& name : parameterNames())
            HostedPlugin::find (plugin, name)->addListener (this);
    }

    ~ValueThreads() override
    {
        for (const auto& name : parameterNames())
            HostedPlugin::find (plugin, name)->removeListener (this);
    }

    void setRenderThread (std::thread::id id) { renderThread = id; }

    std::atomic<int> heard { 0 }, onOtherThreads { 0 };

private:
    void parameterValueChanged (int, float) override
    {
        ++heard;
        if (! juce::MessageManager::existsAndIsCurrentThread() && std::this_thread::get_id() != renderThread.load())
            ++onOtherThreads;
    }

    void parameterGestureChanged (int, bool) override {}

    juce::AudioPluginInstance& plugin;
    std::atomic<std::thread::id> renderThread {};
};
} // namespace

// A restore and a factory program chosen through the host, with no window open and
// with the plug-in's window open (a VST3 view gives the plug-in the host's run loop):
// the host hears the new values only on its message thread or in its render calls, and
// ends up showing what the plug-in's saved state holds (a program's where the host
// shows them).
TEST_P (HostFormatTest, HostHearsRestoresAndProgramsOnlyOnItsOwnThreads)
{
    const auto format = GetParam();
    std::mt19937 rng (15);
    const juce::MemoryBlock states[] = { randomStateOf (format, rng), randomStateOf (format, rng) };

    for (const bool windowOpen : { false, true })
    {
        SCOPED_TRACE (windowOpen ? "window open" : "no window");
        auto plugin = HostedPlugin::load (format, sampleRate, blockSize);
        ASSERT_TRUE (plugin != nullptr);
        ValueThreads host (*plugin);
        std::optional<ShownEditor> window;
        if (windowOpen)
        {
            window.emplace (*plugin, settleFor (format));
            ASSERT_NE (window->editor, nullptr);
        }

        testutil::RenderingThread audio (*plugin, blockSize, [&] (long) { host.setRenderThread (std::this_thread::get_id()); },
                                         testutil::RenderingThread::CallbackLock::held);
        auto showsItsState = [&] { return hostCatchesUpWithItsOwnState (*plugin, format, [] {}); };

        for (const auto& state : states)
        {
            restore (*plugin, state);
            EXPECT_TRUE (showsItsState());
        }
        waitOutThePresetGuard();
        for (int i : { 3, 11, 0 })
        {
            SCOPED_TRACE (plugin->getProgramName (i));
            plugin->setCurrentProgram (i);
            if (hostShowsTheValuesOfAProgramItChose (format))
                EXPECT_TRUE (showsItsState());
        }
        HostedPlugin::pumpMessages (100); // anything sent late arrives now

        EXPECT_GT (host.heard.load(), 0);
        EXPECT_EQ (host.onOtherThreads.load(), 0) << "of " << host.heard.load();
        audio.stop();
        EXPECT_FALSE (audio.sawNonFinite());
    }
}

// A VST3 host that chooses programs while the plug-in's view is open (which gives the
// plug-in the host's run loop, as the host's UI thread always does on macOS and
// Windows): none of a program's values reaches the host as the user's edit, which
// JUCE's VST3 host reports to its parameters' listeners. A host replays edits over the
// state it restores next, as Ardour does when it reloads a session that names a
// program. The plug-in holds and saves the program all the same.
TEST (Vst3Host, ProgramsChosenWithTheViewOpenAreNotToldAsEdits)
{
    const auto format = HostedPlugin::Format::vst3;
    auto plugin = HostedPlugin::load (format, sampleRate, blockSize);
    ASSERT_TRUE (plugin != nullptr);
    ShownEditor window (*plugin, settleFor (format));
    ASSERT_NE (window.editor, nullptr);
    ValueThreads host (*plugin);
    testutil::RenderingThread audio (*plugin, blockSize, {}, testutil::RenderingThread::CallbackLock::held);
    waitOutThePresetGuard();

    for (int i : { 3, 11, 7, 0 })
    {
        const auto name = plugin->getProgramName (i);
        SCOPED_TRACE (name);
        plugin->setCurrentProgram (i);
        EXPECT_EQ (host.heard.load(), 0) << "told inside the call";

        whileRendering (audio, 10);
        HostedPlugin::pumpMessages (50);
        EXPECT_EQ (host.heard.load(), 0) << "told after the call";

        EXPECT_TRUE (savesTheProgram (*plugin, format, name));
    }
    audio.stop();
    EXPECT_FALSE (audio.sawNonFinite());
}

// A host that deletes the instance at once after a restore (or a program), many times
// over: nothing of the instance's is left running to hang or crash the host.
TEST_P (HostFormatTest, InstancesDeletedRightAfterARestoreOrAProgram)
{
    const auto format = GetParam();
    std::mt19937 rng (16);
    const auto state = randomStateOf (format, rng);
    for (int round = 0; round < 40; ++round)
    {
        auto plugin = HostedPlugin::load (format, sampleRate, blockSize);
        ASSERT_TRUE (plugin != nullptr);
        if (round % 2 == 0)
            restore (*plugin, state);
        else
            plugin->setCurrentProgram (round % plugin->getNumPrograms());
        plugin.reset();
        if (round % 4 == 0)
            HostedPlugin::pumpMessages (1);
    }
    HostedPlugin::pumpMessages (50);
}
