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

// Renders an impulse on every channel at the block's first sample; where its peak comes out.
int impulseArrivesAt (Mv500AudioProcessor& proc, juce::AudioBuffer<float>& buffer)
{
    buffer.clear();
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        buffer.setSample (c, 0, 1.0f);
    testutil::render (proc, buffer);
    const auto* out = buffer.getReadPointer (0);
    const auto n = buffer.getNumSamples();
    return (int) (std::max_element (out, out + n, [] (float a, float b) { return std::abs (a) < std::abs (b); }) - out);
}
} // namespace

// Steady state (same block size and channels, no factor change) at every factor, flat
// and engaged, with and without Analog mode: the render call neither allocates nor
// takes or waits for a lock, while host automation arrives on the audio thread at
// the start of each block and sets, levels, switches, calibration and Analog change
// between blocks, In fades out, stays off and fades in, and the host bypasses the unit.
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

        auto renderBlock = [&] (int i, size_t* allocations, size_t* locks, bool bypassed = false)
        {
            testutil::fillSine (buffer, 440.0, 48000.0, 0.5f, i * 512);
            juce::MidiBuffer midi;
            ScopedAllocationCounter allocationCounter;
            ScopedLockCounter lockCounter;
            if (s.engaged)
            {
                // Any parameter but In, which the schedule below switches.
                int index = (int) (rng() % (kNumParameters - 1));
                index += index >= kIn ? 1 : 0;
                proc.getParameters()[index]->setValue ((float) (rng() % 5) / 4.0f);
            }
            if (bypassed)
                proc.processBlockBypassed (buffer, midi);
            else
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
        for (int i = 0; i < 300; ++i)
        {
            switch (i % 60)
            {
                case 5: proc.selectSet (1); break;
                case 10: proc.copyCurrentSetToOther(); break;
                case 15: proc.selectSet (0); break;
                case 20: proc.setCalibrationDb (16.0 + (double) (i % 9)); break;
                case 25: proc.setAnalog (! s.analog); break;
                case 30: proc.setAnalog (s.analog); break;
                case 33: testutil::setParam (proc, kIn, 0.0f); break; // settled off from block 46
                case 55: testutil::setParam (proc, kIn, 1.0f); break;
                default: break;
            }
            const bool bypassed = (i % 60 >= 35 && i % 60 < 38) || (i % 60 >= 46 && i % 60 < 50);
            renderBlock (i, &allocations, &locks, bypassed);
            ASSERT_TRUE (testutil::allFiniteAndNormal (buffer));
        }

        EXPECT_EQ (allocations, 0u);
        EXPECT_EQ (locks, 0u);
    }
}

// The oversampler's memory cannot be had at the rebuild after a factor change: the
// unit runs at the host rate, tries again only at the next change (not on every
// block), and its output still comes exactly the reported latency late.
TEST (RealTimeSafety, FailedRebuildIsTriedOncePerFactorChange)
{
    Mv500AudioProcessor proc;
    proc.setAnalog (false);
    proc.setOversamplingFactor (1);
    proc.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    auto renderSilence = [&] (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            buffer.clear();
            testutil::render (proc, buffer);
        }
    };
    renderSilence (4);

    proc.setOversamplingFactor (2);
    {
        // The oversampler's filter design is the rebuild's first allocation.
        ScopedAllocationFailure failure (1);
        buffer.clear();
        testutil::render (proc, buffer);
        EXPECT_EQ (failure.getFailuresLeft(), 0u);
    }
    EXPECT_EQ (proc.oversampler.getFactor(), 1);
    EXPECT_EQ (proc.getLatencySamples(), 52);

    size_t allocations = 0;
    for (int i = 0; i < 20; ++i)
    {
        buffer.clear();
        ScopedAllocationCounter counter;
        testutil::render (proc, buffer);
        allocations += counter.getCount();
    }
    EXPECT_EQ (allocations, 0u) << "the rebuild ran again";

    EXPECT_EQ (impulseArrivesAt (proc, buffer), 52);

    // The whole output carries the delay, In's fade and the settled-off unit too.
    testutil::setParam (proc, kIn, 0.0f);
    renderSilence (30);
    EXPECT_EQ (impulseArrivesAt (proc, buffer), 52);
    EXPECT_EQ (buffer.getSample (0, 52), 1.0f);
    testutil::setParam (proc, kIn, 1.0f);
    renderSilence (30);

    // The next change tries again, and with memory it builds.
    proc.setOversamplingFactor (4);
    renderSilence (1);
    EXPECT_EQ (proc.oversampler.getFactor(), 4);
    EXPECT_EQ (impulseArrivesAt (proc, buffer), 52);
}

// Each allocation of the rebuild fails in turn, the k-th after k - 1 went through:
// those made with operator new (the buffers' own go through malloc, which this
// cannot fail). No exception reaches the host. Until the next factor change or
// preparation the output is the input at the reported latency and no block tries
// again; then the unit renders as a new one prepared at that factor.
TEST (RealTimeSafety, AnyFailedAllocationOfTheRebuildLeavesTheInputAtTheReportedLatency)
{
    constexpr int block = 256;
    auto preparedUnit = [] (int factor)
    {
        auto proc = std::make_unique<Mv500AudioProcessor>();
        proc->setAnalog (false);
        proc->setOversamplingFactor (factor);
        proc->prepareToPlay (48000.0, block);
        return proc;
    };
    juce::AudioBuffer<float> buffer (2, block), twin (2, block);
    std::mt19937 rng (5);

    for (bool byPreparation : { false, true })
    {
        size_t succeeding = 0;
        for (;; ++succeeding)
        {
            SCOPED_TRACE (testing::Message() << (byPreparation ? "prepared again" : "factor changed again")
                                             << " after allocation " << succeeding + 1 << " failed");
            auto proc = preparedUnit (1);
            proc->setOversamplingFactor (4);

            bool failed = false;
            {
                ScopedAllocationFailure failure (1, succeeding);
                buffer.clear();
                ASSERT_NO_THROW (testutil::render (*proc, buffer));
                failed = failure.getFailuresLeft() == 0;
            }
            if (! failed)
                break;

            size_t allocations = 0;
            for (int i = 0; i < 3; ++i)
            {
                ScopedAllocationCounter counter;
                ASSERT_EQ (impulseArrivesAt (*proc, buffer), 52);
                allocations += counter.getCount();
                ASSERT_TRUE (testutil::allFiniteAndNormal (buffer));
                ASSERT_EQ (buffer.getMagnitude (0, 52), 0.0f) << "ahead of the latency";
            }
            EXPECT_EQ (allocations, 0u) << "the rebuild ran again";

            const int factor = byPreparation ? 4 : 2;
            if (byPreparation)
                proc->prepareToPlay (48000.0, block);
            else
                proc->setOversamplingFactor (factor);

            auto fresh = preparedUnit (factor);
            for (int i = 0; i < 4; ++i)
            {
                testutil::fillInput (buffer, testutil::Input::noise, rng, 0);
                twin.makeCopyOf (buffer);
                testutil::render (*proc, buffer);
                testutil::render (*fresh, twin);
                ASSERT_EQ (testutil::largestDifference (buffer, twin), 0.0f) << "block " << i;
            }
            EXPECT_EQ (proc->oversampler.getFactor(), factor);
        }
        EXPECT_GT (succeeding, 10u) << "the rebuild allocates";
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
