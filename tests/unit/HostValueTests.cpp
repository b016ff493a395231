#include "ProcessorTestUtils.h"
#include "processor/StateBlock.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <random>
#include <thread>

namespace
{
// What a host's listener hears: each parameter's last value and where it was told.
struct HostListener : juce::AudioProcessorListener
{
    explicit HostListener (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostListener() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        ++changes;
        if (! juce::MessageManager::existsAndIsCurrentThread())
            ++offMessageThread;
        if (juce::isPositiveAndBelow (index, kNumParameters))
            last[(size_t) index] = value;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }

    // Every parameter was told, with the value it has now.
    bool heardCurrentValues() const
    {
        for (int i = 0; i < kNumParameters; ++i)
            if (last[(size_t) i].load() != processor.getParameters()[i]->getValue())
                return false;
        return true;
    }

    juce::AudioProcessor& processor;
    std::atomic<int> changes { 0 }, offMessageThread { 0 }, gestures { 0 };
    std::array<std::atomic<float>, kNumParameters> last {};
};

juce::MemoryBlock stateOf (int program, float lowBoostGain)
{
    Mv500AudioProcessor source;
    source.setCurrentProgram (program);
    source.getParameters()[kLowBoostGain]->setValue (lowBoostGain);
    juce::MemoryBlock block;
    source.getStateInformation (block);
    return block;
}

void restore (juce::AudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

void runMessageLoop (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
} // namespace

// A program that is applied and a state that is read tell the host all 24 values,
// without a gesture; a program the guard ignores and a block that is not read tell
// it nothing. On the message thread (as hosts call from their editor and menus) the
// host hears at once.
TEST (HostValues, ToldAfterAnAppliedProgramOrARestoredState)
{
    const auto state = stateOf (5, 0.8f);
    const char garbage[] = "not a state block";
    juce::MemoryOutputStream otherTag;
    otherTag.writeInt ((int) StateBlock::magic);
    otherTag.writeInt (8);
    otherTag.write ("<OTHER/>", 8);
    otherTag.writeByte (0);

    const struct { const char* what; std::function<void (Mv500AudioProcessor&, uint32_t& now)> action; int told; } cases[] = {
        { "program", [] (auto& p, auto&) { p.setCurrentProgram (11); }, kNumParameters },
        { "the program it has", [] (auto& p, auto&) { p.setCurrentProgram (0); }, kNumParameters },
        { "program 300 ms after a restore", [&] (auto& p, auto& now) { restore (p, state); now += 300; p.setCurrentProgram (11); }, kNumParameters },
        { "program 600 ms after a restore", [&] (auto& p, auto& now) { restore (p, state); now += 600; p.setCurrentProgram (11); }, 2 * kNumParameters },
        { "state", [&] (auto& p, auto&) { restore (p, state); }, kNumParameters },
        { "unreadable block", [&] (auto& p, auto&) { p.setStateInformation (garbage, (int) sizeof (garbage)); }, 0 },
        { "block of another plug-in", [&] (auto& p, auto&) { restore (p, otherTag.getMemoryBlock()); }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Mv500AudioProcessor p;
        uint32_t now = 1000;
        p.millisecondCounter = [&] { return now; };
        p.getParameters()[kHighBellGain]->setValue (0.3f);
        HostListener host (p);

        c.action (p, now);
        EXPECT_EQ (host.changes.load(), c.told);
        EXPECT_EQ (host.gestures.load(), 0);
        if (c.told > 0)
            EXPECT_TRUE (host.heardCurrentValues());

        runMessageLoop (20);
        EXPECT_EQ (host.changes.load(), c.told) << "nothing is told twice";
    }
}

// From a host thread (not the message thread) the values are told in the next render
// call, whichever thread makes it, and only then: no other thread of the plug-in calls
// the host, and a value the host set in between is told as it is now, not as the
// restore left it. A second block tells nothing more.
TEST (HostValues, FromAHostThreadToldInTheNextRenderCallWithTheValuesItEndsWith)
{
    Mv500AudioProcessor p;
    p.prepareToPlay (48000.0, 64);
    HostListener host (p);
    juce::AudioBuffer<float> buffer (2, 64);
    auto renderOn = [&] (auto&& body) { std::thread (body).join(); };

    renderOn ([&]
    {
        restore (p, stateOf (7, 0.9f));
        p.getParameters()[kOutLevel]->setValue (0.25f); // the host's own change, after the restore
    });
    runMessageLoop (20);
    EXPECT_EQ (host.changes.load(), 0) << "told before a render call";

    for (int block = 0; block < 2; ++block)
        renderOn ([&] { testutil::render (p, buffer); });
    EXPECT_EQ (host.changes.load(), kNumParameters);
    EXPECT_EQ (host.offMessageThread.load(), kNumParameters);
    EXPECT_TRUE (host.heardCurrentValues());
    EXPECT_EQ (host.last[(size_t) kLowBoostGain].load(), 0.9f);
    EXPECT_EQ (host.last[(size_t) kOutLevel].load(), 0.25f);

    // The host's bypass still renders: the values go with it.
    renderOn ([&] { p.setCurrentProgram (0); }); // within the guard: nothing to tell
    renderOn ([&] { restore (p, stateOf (2, 0.1f)); });
    juce::MidiBuffer midi;
    p.processBlockBypassed (buffer, midi);
    EXPECT_EQ (host.changes.load(), 2 * kNumParameters);
    EXPECT_EQ (host.last[(size_t) kLowBoostGain].load(), 0.1f);
}

// A VST3 host's program, even one chosen on the message thread, is told only with the
// next render call: the VST3 wrapper makes what is told on the message thread the
// user's edits, which hosts replay over a state they restore next. A restore and a set
// switch there are still told at once.
TEST (HostValues, AProgramAVst3HostChoseIsToldOnlyWithTheNextRenderCall)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    Mv500AudioProcessor p;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (p.wrapperType, juce::AudioProcessor::wrapperType_VST3);
    p.prepareToPlay (48000.0, 64);
    HostListener host (p);
    juce::AudioBuffer<float> buffer (2, 64);
    auto renderOnAHostThread = [&] { std::thread ([&] { testutil::render (p, buffer); }).join(); };

    p.setCurrentProgram (11);
    runMessageLoop (20);
    EXPECT_EQ (host.changes.load(), 0) << "told on the message thread";

    renderOnAHostThread();
    renderOnAHostThread();
    EXPECT_EQ (host.changes.load(), kNumParameters);
    EXPECT_EQ (host.offMessageThread.load(), kNumParameters);
    EXPECT_TRUE (host.heardCurrentValues());

    restore (p, stateOf (2, 0.1f));
    EXPECT_EQ (host.changes.load(), 2 * kNumParameters) << "a restore";
    p.selectSet (1);
    EXPECT_EQ (host.changes.load(), 3 * kNumParameters) << "a set switch";
    EXPECT_EQ (host.offMessageThread.load(), kNumParameters);
    EXPECT_EQ (host.gestures.load(), 0);
}

// The host is told every value of the set now in use after each switch, so what it
// sends back (an automation lane, its undo) is the set's own; a copy into the other
// set and a click on the set in use change nothing the host shows.
TEST (HostValues, ToldTheValuesOfTheSetInUseAfterEachSwitch)
{
    Mv500AudioProcessor p;
    p.getParameters()[kOutLevel]->setValue (0.9f);
    p.getParameters()[kLowBoostGain]->setValue (0.8f);
    HostListener host (p);

    const struct { const char* what; std::function<void()> action; int told; float outLevel, lowBoostGain; } steps[] = {
        { "B", [&] { p.selectSet (1); }, kNumParameters, 0.5f, 0.0f },
        { "B again", [&] { p.selectSet (1); }, 0, 0.5f, 0.0f },
        { "A", [&] { p.selectSet (0); }, kNumParameters, 0.9f, 0.8f },
        { "copy A to B", [&] { p.copyCurrentSetToOther(); }, 0, 0.9f, 0.8f },
        { "B, now a copy of A", [&] { p.selectSet (1); }, kNumParameters, 0.9f, 0.8f },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        const int before = host.changes.load();
        step.action();
        EXPECT_EQ (host.changes.load() - before, step.told);
        EXPECT_TRUE (host.heardCurrentValues());
        EXPECT_EQ (host.last[(size_t) kOutLevel].load(), step.outLevel);
        EXPECT_EQ (host.last[(size_t) kLowBoostGain].load(), step.lowBoostGain);
    }
    EXPECT_EQ (host.gestures.load(), 0);
}

// Restores and programs on two host threads while audio renders and the message thread
// runs: the host hears the values only in render calls, and last the values the
// instance ends with. (Run under ThreadSanitizer in CI.)
TEST (ConcurrentHostValues, HostHearsRestoresAndProgramsFromHostThreadsInRenderCalls)
{
    static thread_local bool rendering = false;
    struct Strays : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { count += rendering ? 0 : 1; }
        void parameterGestureChanged (int, bool) override {}
        std::atomic<int> count { 0 };
    } strays;

    Mv500AudioProcessor p;
    std::atomic<uint32_t> clock { 0 };
    p.millisecondCounter = [&] { return clock += 1000; }; // always past the guard
    p.prepareToPlay (48000.0, 128);
    for (auto* parameter : p.getParameters())
        parameter->addListener (&strays);
    HostListener host (p);
    testutil::RenderingThread audio (p, 128, [] (long) { rendering = true; });

    const juce::MemoryBlock states[] = { stateOf (2, 0.1f), stateOf (12, 0.7f), stateOf (0, 1.0f) };
    std::atomic<int> running { 2 };
    auto startHostThread = [&] (unsigned seed)
    {
        return std::thread ([&, seed]
        {
            std::mt19937 rng (seed);
            for (int i = 0; i < 300; ++i)
            {
                if (rng() % 2 == 0)
                    restore (p, states[rng() % 3]);
                else
                    p.setCurrentProgram ((int) (rng() % 15));
                std::this_thread::sleep_for (std::chrono::microseconds (rng() % 300));
            }
            --running;
        });
    };
    auto a = startHostThread (1), b = startHostThread (2);
    while (running.load() > 0)
        runMessageLoop (1);
    a.join();
    b.join();
    const int blocks = audio.blocksRendered();
    while (audio.blocksRendered() < blocks + 2)
        std::this_thread::yield();
    audio.stop();

    EXPECT_GT (host.changes.load(), kNumParameters);
    EXPECT_EQ (strays.count.load(), 0);
    EXPECT_EQ (host.gestures.load(), 0);
    EXPECT_TRUE (host.heardCurrentValues());
    EXPECT_FALSE (audio.sawNonFinite());
}

// A host whose calls from the plug-in wait for its own thread unless made on it, and
// which deletes the instance on that thread right after a restore: nothing waits and
// nothing reaches the instance after it is gone. (Run under AddressSanitizer and
// ThreadSanitizer in CI.)
TEST (ConcurrentHostValues, HostThatWaitsForItsOwnThreadDeletesRightAfterARestore)
{
    struct WaitingHost : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override
        {
            if (std::this_thread::get_id() == thread.load())
                return;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (1);
            while (busy.load() && std::chrono::steady_clock::now() < end)
                std::this_thread::yield();
            if (busy.load())
                ++waitedInVain;
        }
        void parameterGestureChanged (int, bool) override {}

        std::atomic<std::thread::id> thread {};
        std::atomic<bool> busy { false };
        std::atomic<int> waitedInVain { 0 };
    } waiting;

    const auto state = stateOf (9, 0.6f);
    for (int round = 0; round < 20 && waiting.waitedInVain.load() == 0; ++round)
    {
        auto* p = new Mv500AudioProcessor();
        for (auto* parameter : p->getParameters())
            parameter->addListener (&waiting);
        std::atomic<bool> done { false };
        std::thread host ([&, round]
        {
            waiting.thread = std::this_thread::get_id();
            waiting.busy = true;
            restore (*p, state);
            std::this_thread::sleep_for (std::chrono::milliseconds (round % 3));
            delete p;
            waiting.busy = false;
            done = true;
        });
        while (! done.load())
            runMessageLoop (1);
        host.join();
    }
    runMessageLoop (20);
    EXPECT_EQ (waiting.waitedInVain.load(), 0);
}
