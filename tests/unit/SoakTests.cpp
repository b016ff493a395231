// Long runs, for the optimised build only: the sanitizer stages leave them out.
#include "ProcessorTestUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// Renders seconds of a steady 1 kHz sine; the RMS of the left channel, or -1 at
// the first non-finite or subnormal sample.
double renderSine (Mv500AudioProcessor& p, double seconds, long& pos, const std::function<void (long)>& beforeBlock = {})
{
    juce::AudioBuffer<float> b (2, block);
    double sum = 0.0;
    const long end = pos + (long) (seconds * rate);
    const long start = pos;
    for (; pos < end; pos += block)
    {
        if (beforeBlock)
            beforeBlock (pos);
        testutil::fillSine (b, 1000.0, rate, 0.25f, pos);
        testutil::render (p, b);
        if (! testutil::allFiniteAndNormal (b))
            return -1.0;
        for (int i = 0; i < block; ++i)
            sum += (double) b.getSample (0, i) * b.getSample (0, i);
    }
    return std::sqrt (sum / (double) (pos - start));
}

void flat (Mv500AudioProcessor& p)
{
    for (int set : { 1, 0 })
    {
        p.selectSet (set);
        for (auto* param : p.getParameters())
            param->setValueNotifyingHost (param->getDefaultValue());
        p.setAnalog (false);
        p.setCalibrationDb (18.0);
    }
}
} // namespace

// Ten minutes of audio at the highest factor under random automation: never a
// non-finite sample, and once the setting is flat again the level is what it was.
TEST (Soak, TenMinutesAtTheHighestFactorWithRandomAutomation)
{
    Mv500AudioProcessor p;
    p.setOversamplingFactor (16);
    flat (p);
    p.prepareToPlay (rate, block);

    long pos = 0;
    ASSERT_GE (renderSine (p, 0.5, pos), 0.0);
    const double before = renderSine (p, 1.0, pos);
    ASSERT_GT (before, 0.1);

    std::mt19937 rng (2024);
    const double automated = renderSine (p, 600.0, pos, [&] (long)
    {
        switch (rng() % 64)
        {
            case 0: testutil::randomSettings (p, rng); break;
            case 1: p.selectSet ((int) (rng() % 2)); break;
            case 2: p.copyCurrentSetToOther(); break;
            case 3: case 4: case 5: case 6:
                p.getParameters()[(int) (rng() % kNumParameters)]->setValue (std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
                break;
            default: break;
        }
    });
    EXPECT_GE (automated, 0.0) << "a non-finite or subnormal sample";

    flat (p);
    ASSERT_GE (renderSine (p, 1.0, pos), 0.0);
    const double after = renderSine (p, 1.0, pos);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (after / before), 0.0, 0.01) << before << " then " << after;
}
