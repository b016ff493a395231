#include "ProcessorTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using testutil::render;
using testutil::setParam;

namespace
{
// Renders blocks of 10 ms of a constant into the processor; returns the last block's output.
juce::AudioBuffer<float> renderConstant (Mv500AudioProcessor& p, double rate, float value, int blocks)
{
    juce::AudioBuffer<float> block (2, (int) (rate / 100.0));
    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), value, block.getNumSamples());
        render (p, block);
    }
    return block;
}
} // namespace

// The EQ switch fades over 100 ms of host time at every factor (L x rate x 0.1 steps at the
// oversampled rate), also after the factor changed while the unit runs, in the set that was
// current then and in the other one selected afterwards. Measured on a
// constant input, which the linear-phase oversampler passes with the fade's straight line
// intact: the line falls from the EQ's level to the input's over the fade's length.
TEST (OversamplingFrame, EqCrossfadeLastsOneHundredMillisecondsAtEveryFactor)
{
    struct Case { double rate; int preparedFactor, factor; bool otherSetAfterChange; };
    const Case cases[] = { { 48000.0, 1, 1, false }, { 48000.0, 2, 2, false }, { 44100.0, 16, 16, false },
                           { 48000.0, 1, 16, false }, { 44100.0, 16, 2, false },
                           { 48000.0, 1, 16, true }, { 44100.0, 16, 2, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, prepared at x" << c.preparedFactor << ", running at x" << c.factor
                                         << (c.otherSetAfterChange ? ", set B selected after the change" : ""));
        Mv500AudioProcessor p;
        p.setOversamplingFactor (c.preparedFactor);
        p.setAnalog (false);
        setParam (p, kLowBoostFreq, 0.25f); // 85 Hz
        setParam (p, kLowBoostGain, 0.5f);  // +10 dB, down to DC
        p.copyCurrentSetToOther();
        p.prepareToPlay (c.rate, (int) (c.rate / 100.0));
        p.setOversamplingFactor (c.factor);
        if (c.otherSetAfterChange)
        {
            renderConstant (p, c.rate, 0.0f, 1); // the rebuild runs with set A current
            p.selectSet (1);
        }

        constexpr float input = 0.1f;
        const auto eqIn = renderConstant (p, c.rate, input, 100).getSample (0, 0);
        ASSERT_GT (eqIn, 2.0f * input);

        setParam (p, kEQ, 0.0f);
        std::vector<float> y;
        for (int b = 0; b < 20; ++b)
        {
            const auto block = renderConstant (p, c.rate, input, 1);
            y.insert (y.end(), block.getReadPointer (0), block.getReadPointer (0) + block.getNumSamples());
        }
        const auto eqOut = y.back();
        EXPECT_NEAR (eqOut, input, 1e-5f);

        // The slope well inside the fade, past the oversampler's delay. A fade one step longer
        // or shorter would be off by a sixteenth of a host sample at x16.
        const auto hundredMs = c.rate * 0.1;
        const auto t1 = (size_t) (0.3 * hundredMs), t2 = (size_t) (0.8 * hundredMs);
        const auto slope = (double) (y[t1] - y[t2]) / (double) (t2 - t1);
        EXPECT_NEAR ((eqIn - eqOut) / slope, hundredMs, 0.02) << "host samples of fade";
    }
}

// After a factor change while running, the unit sounds as one prepared at the new factor:
// the model and the oversampler rebuilt, the coloration with the high shelf of the new rate,
// the circuit stage and the DC blocker at the new rate. Tones at 20 Hz, 1 kHz and 15 kHz
// reach the DC blocker's and the coloration's low end, the middle and the high shelf.
// Once settled they match: exactly with Analog off, and to the last bits with Analog on
// (both make the same noise from the change on).
TEST (OversamplingFrame, FactorChangeWhileRunningSoundsAsAnInstancePreparedAtTheNewFactor)
{
    struct Case { double rate; int from, to; };
    const Case cases[] = { { 48000.0, 1, 2 }, { 48000.0, 4, 1 }, { 32000.0, 1, 16 }, { 44100.0, 16, 3 } };

    for (bool analog : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.rate << " Hz, x" << c.from << " to x" << c.to << (analog ? ", Analog" : ""));
            const int blockSize = (int) (c.rate / 100.0);
            auto prepare = [&] (Mv500AudioProcessor& p, int factor)
            {
                p.setOversamplingFactor (factor);
                p.setAnalog (analog);
                p.setCalibrationDb (24.0);
                setParam (p, kLowBoostFreq, 0.25f);  // 85 Hz
                setParam (p, kLowBoostGain, 0.5f);   // +10 dB
                setParam (p, kHighBoostFreq, 0.75f); // 10 kHz
                setParam (p, kHighBoostGain, 0.4f);  // +8 dB
                setParam (p, kLowBellMode, 1.0f);    // Atten
                setParam (p, kLowBellGain, 0.5f);    // 7 dB
                p.prepareToPlay (c.rate, blockSize);
            };

            juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
            long pos = 0;
            auto fillTones = [&] (juce::AudioBuffer<float>& buffer)
            {
                buffer.clear();
                for (double f : { 20.0, 1000.0, 15000.0 })
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < blockSize; ++i)
                            buffer.addSample (ch, i, 0.2f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * f * (double) (pos + i) / c.rate));
            };

            Mv500AudioProcessor changed;
            prepare (changed, c.from);
            for (int block = 0; block < 50; ++block, pos += blockSize)
            {
                fillTones (a);
                render (changed, a);
            }

            changed.setOversamplingFactor (c.to);
            Mv500AudioProcessor fresh;
            prepare (fresh, c.to);
            testutil::seedNoise (changed.noiseGenerators, 77);
            testutil::seedNoise (fresh.noiseGenerators, 77);
            for (auto* generator : changed.noiseGenerators)
                generator->phase50Hz = generator->phase100Hz = 0.0;

            // The model's sections keep their states across the change and the fresh unit's
            // start from zero, so the two part at first; Analog mode's 4 Hz DC blocker takes longest.
            const int settledFrom = analog ? 70 : 30;
            for (int block = 0; block < 100; ++block, pos += blockSize)
            {
                fillTones (a);
                b.makeCopyOf (a);
                render (changed, a);
                render (fresh, b);
                if (block >= settledFrom)
                    ASSERT_LE (testutil::largestDifference (a, b), analog ? 1e-6f : 0.0f) << "block " << block;
            }
            EXPECT_EQ (changed.oversampler.getFactor(), c.to);
        }
}
