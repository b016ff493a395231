#include "ProcessorTestUtils.h"
#include "support/AllocationCounter.h"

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
        proc.getParameters()[(int) (block % kNumParameters)]->setValue ((float) (block % 7) / 6.0f);
    });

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
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        proc.setParameter ((int) (rng() % 26) - 1, std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        for (auto* p : proc.getParameters())
            (void) p->getValue();
    }));
    others.push_back (worker (4, [&] (std::mt19937& rng)
    {
        switch (rng() % 7)
        {
            case 0: proc.selectSet ((int) (rng() % 2)); break;
            case 1: proc.copyCurrentSetToOther(); break;
            case 2: proc.setCalibrationDb (16.0 + (double) (rng() % 9)); break;
            case 3: proc.setAnalog (rng() % 2 == 0); break;
            case 4: proc.setCurrentProgram ((int) (rng() % 15)); break;
            case 5:
            {
                juce::MemoryBlock state;
                proc.getStateInformation (state);
                proc.setStateInformation (state.getData(), (int) state.getSize());
                break;
            }
            default: proc.setOversamplingFactor (1 << (rng() % 5)); break;
        }
    }));

    for (auto& t : others)
        t.join();
    audio.stop();

    EXPECT_FALSE (audio.sawNonFinite());
}

// Steady state: same block size, same channels, no factor change.
TEST (Allocation, NoneInsideProcessBlockInSteadyState)
{
    Mv500AudioProcessor proc;
    proc.setOversamplingFactor (1);
    proc.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);

    // Warm up, then change parameters while counting.
    for (int i = 0; i < 4; ++i)
    {
        testutil::fillSine (buffer, 440.0, 44100.0, 0.5f, i * 512);
        testutil::render (proc, buffer);
    }

    std::size_t allocations = 0;
    for (int i = 0; i < 200; ++i)
    {
        proc.getParameters()[i % kNumParameters]->setValue ((float) (i % 5) / 4.0f);
        testutil::fillSine (buffer, 440.0, 44100.0, 0.5f, i * 512);
        ScopedAllocationCounter counter;
        testutil::render (proc, buffer);
        allocations += counter.getCount();
    }

    EXPECT_EQ (allocations, 0u);
}

TEST (Allocation, CounterSeesThisThreadsAllocations)
{
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizer builds keep their own allocator";
#endif
    ScopedAllocationCounter counter;
    auto p = std::make_unique<int> (1);
    std::vector<float> v (100);
    EXPECT_EQ (counter.getCount(), 2u);
}
