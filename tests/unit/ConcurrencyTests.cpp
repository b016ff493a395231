/*
 * Stress tests that drive one Mv500AudioProcessor from several threads at once. The first two
 * tests pair a rendering thread with workers that change parameters, sets, calibration, Analog,
 * programs, state and the oversampling factor. The first runs 2000 actions per worker, while the
 * second runs until the main thread sets stop. After joining everything, the second renders one
 * more block and checks that the audio side copied the control side exactly and that latency
 * matches the factor. The third races two setOversamplingFactor calls 500 times and checks the
 * latency after each race.
 */
#include "ProcessorTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

// Run under ThreadSanitizer in CI: one thread renders while others change
// everything that can be changed from outside the audio thread.
TEST (Concurrency, RenderingWhileOtherThreadsChangeEverything)
{
    Mv500AudioProcessor proc;
    proc.prepareToPlay (48000.0, 256);

    // Host automation in VST3 and LV2 arrives on the audio thread itself.
    testutil::RenderingThread audio (proc, 256, [&] (long block)
    {
        // Called once per rendered block, this cycles through the parameter indices and steps the
        // value through 0, 1/6 … 1. With 24 parameters, block 30 sets parameter 6 to 2/6.
        proc.getParameters()[(int) (block % kNumParameters)]->setValue ((float) (block % 7) / 6.0f);
    });

    // The action is captured by copy because worker returns before the thread runs it, and the
    // lambda passed in is a temporary of the push_back call. Each worker has its own seeded
    // generator.
    auto worker = [&] (int seed, auto&& action)
    {
        return std::thread ([&, seed, action]
        {
            std::mt19937 rng ((unsigned) seed);
            for (int i = 0; i < 2000; ++i)
                action (rng);
        });
    };

    std::vector<std::thread> others;
    others.push_back (worker (1, [&] (std::mt19937& rng)
    {
        const int index = (int) (rng() % kNumParameters);
        // Values are drawn from -0.2 to 1.2, so setValue also gets values below 0 and above 1.
        proc.getParameters()[index]->setValue (std::uniform_real_distribution<float> (-0.2f, 1.2f) (rng));
    }));
    others.push_back (worker (2, [&] (std::mt19937& rng)
    {
        const int index = (int) (rng() % kNumParameters);
        auto* p = proc.getParameters()[index];
        p->beginChangeGesture();
        p->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
        p->endChangeGesture();
    }));
    others.push_back (worker (3, [&] (std::mt19937& rng)
    {
        // rng() % 26 - 1 gives indices from -1 to 24, so with 24 parameters one index on each side
        // of the valid range is fed too. Afterwards every parameter is read back while the others
        // change.
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        proc.setParameter ((int) (rng() % 26) - 1, std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        for (auto* p : proc.getParameters())
            (void) p->getValue();
    }));
    others.push_back (worker (4, [&] (std::mt19937& rng)
    {
        // Seven cases. The default takes rng() % 7 == 6 and asks for a factor of 1 << (0..4), that
        // is 1, 2, 4, 8 or 16.
        switch (rng() % 7)
        {
            case 0: proc.selectSet ((int) (rng() % 2)); break;
            case 1: proc.copyCurrentSetToOther(); break;
            case 2: proc.setCalibrationDb (16.0 + (double) (rng() % 9)); break;
            case 3: proc.setAnalog (rng() % 2 == 0); break;
            case 4: proc.setCurrentProgram ((int) (rng() % 15)); break;
            case 5:
            {
                // The state is saved and restored at once on the same instance while audio renders
                // and other threads change it.
                juce::MemoryBlock state;
                proc.getStateInformation (state);
                proc.setStateInformation (state.getData(), (int) state.getSize());
                break;
            }
            default: proc.setOversamplingFactor (1 << (rng() % 5)); break;
        }
    }));

    // Workers are joined before audio.stop(), so rendering goes on for the whole time the others
    // make changes.
    for (auto& t : others)
        t.join();
    audio.stop();

    EXPECT_FALSE (audio.sawNonFinite());
}

// Parameter fuzzing: host automation of random parameters every 32 samples on the
// audio thread (as the VST3 and LV2 wrappers apply it), every parameter at random
// values and times from host threads, sets, copies, calibration and Analog from the
// editor, and the factor from two threads at once. Once they stop, the audio thread
// renders exactly what the control copy says and the latency matches the factor.
TEST (ConcurrentFuzz, EverythingChangesAtRandomWhileAudioRenders)
{
    Mv500AudioProcessor proc;
    proc.prepareToPlay (48000.0, 512);

    std::atomic<bool> stop { false };
    std::atomic<bool> nonFinite { false };
    std::atomic<long> blocksRendered { 0 };

    std::thread audio ([&]
    {
        std::mt19937 rng (42);
        juce::AudioBuffer<float> buffer (2, 32);
        long pos = 0;
        while (! stop.load())
        {
            // k counts down from rng() % 3 to 0, so each 32-sample block first applies one to
            // three random parameter changes.
            for (int k = (int) (rng() % 3); k >= 0; --k)
                proc.getParameters()[(int) (rng() % kNumParameters)]->setValue (std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
            testutil::fillInput (buffer, testutil::Input::noise, rng, pos);
            testutil::render (proc, buffer);
            pos += 32;
            ++blocksRendered;
            if (! testutil::allFiniteAndNormal (buffer))
                nonFinite = true;
        }
    });

    auto worker = [&] (unsigned seed, auto action)
    {
        return std::thread ([&stop, seed, action]() mutable
        {
            std::mt19937 rng (seed);
            while (! stop.load())
            {
                action (rng);
                std::this_thread::sleep_for (std::chrono::microseconds (rng() % 500));
            }
        });
    };

    std::vector<std::thread> others;
    for (unsigned seed : { 1u, 2u })
        others.push_back (worker (seed, [&] (std::mt19937& rng)
        {
            auto* p = proc.getParameters()[(int) (rng() % kNumParameters)];
            p->beginChangeGesture();
            p->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
            p->endChangeGesture();
        }));
    others.push_back (worker (3, [&] (std::mt19937& rng)
    {
        switch (rng() % 4)
        {
            case 0: proc.selectSet ((int) (rng() % 2)); break;
            case 1: proc.copyCurrentSetToOther(); break;
            case 2: proc.setCalibrationDb (16.0 + (double) (rng() % 9)); break;
            default: proc.setAnalog (rng() % 2 == 0); break;
        }
    }));
    for (unsigned seed : { 4u, 5u })
        others.push_back (worker (seed, [&] (std::mt19937& rng) { proc.setOversamplingFactor (1 << (rng() % 5)); }));
    others.push_back (worker (6, [&] (std::mt19937&)
    {
        for (auto* p : proc.getParameters())
            (void) p->getCurrentValueAsText();
        (void) proc.getLatencySamples();
    }));

    // This runs for at least 1.5 s and at least 2000 blocks. At 48 kHz, 2000 blocks of 32 samples
    // are 1.33 s, so the block count only adds time when the audio thread falls behind.
    std::this_thread::sleep_for (std::chrono::milliseconds (1500));
    while (blocksRendered.load() < 2000)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    stop = true;
    for (auto& t : others)
        t.join();
    audio.join();

    EXPECT_FALSE (nonFinite.load());

    const int factor = proc.oversamplingFactor.load();
    // With every thread stopped, the latency must belong to the stored factor: 0 for 1,
    // oversamplingLatency for 2 to 16.
    EXPECT_EQ (proc.getLatencySamples(), factor >= 2 ? Mv500AudioProcessor::oversamplingLatency : 0) << factor;

    // One more block, rendered here, lets the audio side take up the last control values. Only
    // after it are the oversampler's factor and the rendered set compared.
    juce::AudioBuffer<float> buffer (2, 32);
    buffer.clear();
    testutil::render (proc, buffer);
    EXPECT_EQ (proc.oversampler.getFactor(), factor);
    const auto& control = proc.currentSet();
    const auto& rendered = proc.renderedSet (proc.currentSetIndex.load());
    forEachEqualiserField (rendered, control, [] (const auto& r, const auto& c) { EXPECT_EQ (r, c.load()); });
    EXPECT_EQ (rendered.EQ.target, control.EQ.load());
    EXPECT_EQ (rendered.In.target, control.In.load());
    EXPECT_EQ (rendered.InLevel.target, control.InLevel.load());
    EXPECT_EQ (rendered.OutLevel.target, control.OutLevel.load());
    EXPECT_EQ (rendered.Analog, control.Analog.load());
    EXPECT_EQ (rendered.Calibration, control.Calibration.load());
}

// Two threads (say the editor and a state restore) set different factors at once:
// the latency the host sees must be the one of the factor that won.
TEST (ConcurrentFactorChanges, LatencyAlwaysMatchesTheFactorThatWon)
{
    Mv500AudioProcessor proc;
    int mismatches = 0;
    for (int round = 0; round < 500; ++round)
    {
        // ready is a spin barrier. Each setter increments it and busy-waits until both have
        // arrived, so the two calls start as close together as possible.
        std::atomic<int> ready { 0 };
        auto setter = [&] (int factor)
        {
            return std::thread ([&, factor]
            {
                ++ready;
                while (ready.load() < 2) {}
                proc.setOversamplingFactor (factor);
            });
        };
        // Even rounds race 1 against 16 and odd rounds race 8 against 1. In every round one side
        // wants zero latency and the other wants oversamplingLatency.
        const bool up = round % 2 == 0;
        auto a = setter (up ? 1 : 8);
        auto b = setter (up ? 16 : 1);
        a.join();
        b.join();
        const int factor = proc.oversamplingFactor.load();
        if (proc.getLatencySamples() != (factor >= 2 ? Mv500AudioProcessor::oversamplingLatency : 0))
            ++mismatches;
    }
    EXPECT_EQ (mismatches, 0);
}
