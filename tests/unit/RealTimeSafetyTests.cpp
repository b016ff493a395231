#include "ProcessorTestUtils.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

namespace
{
struct Setting
{
    int factor;
    bool engaged, analog;
};

juce::String describe (const Setting& s)
{
    return "x" + juce::String (s.factor) + (s.engaged ? " engaged" : " flat") + (s.analog ? " Analog" : "");
}
} // namespace

// Steady state (same block size and channels, no factor change) at every factor, flat
// and engaged, with and without Analog mode: the render call neither allocates nor
// takes or waits for a lock, while host automation arrives on the audio thread at
// the start of each block and sets, levels, switches, calibration and Analog change
// between blocks.
TEST (RealTimeSafety, NoAllocationOrLockInsideProcessBlockAtAnySetting)
{
    std::vector<Setting> settings;
    for (int factor : { 1, 2, 4, 8, 16 })
        for (bool analog : { false, true })
        {
            settings.push_back ({ factor, true, analog });
            if (! analog)
                settings.push_back ({ factor, false, analog });
        }

    for (const auto& s : settings)
    {
        SCOPED_TRACE (describe (s));
        std::mt19937 rng ((unsigned) s.factor);
        Mv500AudioProcessor proc;
        proc.setOversamplingFactor (s.factor);
        if (s.engaged)
            testutil::randomSettings (proc, rng);
        proc.setAnalog (s.analog);
        proc.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);

        auto renderBlock = [&] (int i, size_t* allocations, size_t* locks)
        {
            testutil::fillSine (buffer, 440.0, 48000.0, 0.5f, i * 512);
            ScopedAllocationCounter allocationCounter;
            ScopedLockCounter lockCounter;
            if (s.engaged)
                proc.getParameters()[(int) (rng() % kNumParameters)]->setValue ((float) (rng() % 5) / 4.0f);
            testutil::render (proc, buffer);
            if (allocations != nullptr)
            {
                *allocations += allocationCounter.getCount();
                *locks += lockCounter.getCount();
            }
        };

        for (int i = 0; i < 4; ++i)
            renderBlock (i, nullptr, nullptr);

        size_t allocations = 0, locks = 0;
        for (int i = 0; i < 240; ++i)
        {
            switch (i % 40)
            {
                case 5: proc.selectSet (1); break;
                case 10: proc.copyCurrentSetToOther(); break;
                case 15: proc.selectSet (0); break;
                case 20: proc.setCalibrationDb (16.0 + (double) (i % 9)); break;
                case 25: proc.setAnalog (! s.analog); break;
                case 30: proc.setAnalog (s.analog); break;
                case 33: testutil::setParam (proc, kIn, 0.0f); break;
                case 38: testutil::setParam (proc, kIn, 1.0f); break;
                default: break;
            }
            renderBlock (i, &allocations, &locks);
            ASSERT_TRUE (testutil::allFiniteAndNormal (buffer));
        }

        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (locks, 0u);
    }
}

TEST (RealTimeSafety, CountersSeeThisThreadsAllocationsAndLocksOnly)
{
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizer builds keep their own allocator and lock functions";
#endif
    ASSERT_TRUE (ScopedLockCounter::isAvailable());
    std::mutex mutex;
    juce::CriticalSection section;
    juce::WaitableEvent event;

    ScopedAllocationCounter allocations;
    ScopedLockCounter locks;
    auto p = std::make_unique<int> (1);
    std::vector<float> v (100);
    {
        const std::lock_guard<std::mutex> guard (mutex);
    }
    {
        const juce::ScopedLock guard (section);
    }
    event.wait (1);
    EXPECT_EQ (allocations.getCount(), 2u);
    EXPECT_GE (locks.getCount(), 3u);

    std::atomic<bool> done { false };
    const auto counted = locks.getCount();
    std::thread other ([&] { const std::lock_guard<std::mutex> guard (mutex); done = true; });
    while (! done.load()) {}
    EXPECT_EQ (locks.getCount(), counted) << "another thread's lock";
    other.join();
}

// A host that releases and prepares again at another rate, block size and factor,
// over and over, leaves the heap as it found it.
TEST (RealTimeSafety, PreparingAgainManyTimesHoldsNoMoreHeap)
{
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizer builds keep their own heap";
#endif
    const double rates[] = { 44100.0, 96000.0, 22050.0, 192000.0, 48000.0 };
    const int blocks[] = { 64, 4096, 7, 512, 1000, 1 };
    const int factors[] = { 1, 2, 16, 4, 8, 2, 1 };

    Mv500AudioProcessor proc;
    std::mt19937 rng (8);
    juce::AudioBuffer<float> buffer (2, 4096);
    std::vector<size_t> heap;

    // The configurations repeat every 210 cycles; the heap is compared at the same one.
    constexpr int period = 5 * 6 * 7;
    for (int cycle = 0; cycle < 3 * period; ++cycle)
    {
        const int block = blocks[(size_t) cycle % std::size (blocks)];
        proc.releaseResources();
        proc.setOversamplingFactor (factors[(size_t) cycle % std::size (factors)]);
        proc.prepareToPlay (rates[(size_t) cycle % std::size (rates)], block);

        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), 2, 0, block);
        for (int i = 0; i < 2; ++i)
        {
            testutil::fillInput (piece, testutil::Input::noise, rng, 0);
            testutil::render (proc, piece);
            ASSERT_TRUE (testutil::allFiniteAndNormal (piece)) << cycle;
        }
        if (cycle % period == period - 1)
            heap.push_back (heapBytesInUse());
    }

    EXPECT_LE (heap[1], heap[0] + 16 * 1024);
    EXPECT_LE (heap[2], heap[1] + 16 * 1024);
}
