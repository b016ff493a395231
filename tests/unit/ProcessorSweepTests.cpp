#include "ProcessorTestUtils.h"

#include <gtest/gtest.h>

#include <random>

using testutil::render;
using testutil::Input;
using testutil::fillInput;
using testutil::randomSettings;

// Every rate, factor, block size and kind of input: every output sample finite,
// not subnormal, and of a sane level.
TEST (ProcessorSweep, NoNonFiniteOrSubnormalOutputAnywhere)
{
    std::mt19937 rng (1234);
    const double rates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    const int blocks[] = { 1, 7, 64, 512, 4096, 8192 };
    const Input inputs[] = { Input::silence, Input::noise, Input::dc, Input::impulses, Input::hot };

    int run = 0;
    for (double rate : rates)
        for (int factor : { 1, 2, 16 })
        {
            if (factor == 16 && rate > 96000.0)
                continue; // covered by the soak-style cases below; keeps the run short

            const int block = blocks[(size_t) run % std::size (blocks)];
            const Input input = inputs[(size_t) run % std::size (inputs)];
            ++run;
            SCOPED_TRACE (juce::String (rate) + " Hz x" + juce::String (factor) + ", block " + juce::String (block)
                          + ", input " + juce::String ((int) input));

            Mv500AudioProcessor p;
            p.setOversamplingFactor (factor);
            randomSettings (p, rng);
            p.prepareToPlay (rate, juce::jmin (block, 4096)); // 8192 arrives larger than prepared

            juce::AudioBuffer<float> b (2, block);
            const long total = (long) (rate * 0.3);
            for (long pos = 0; pos < total; pos += block)
            {
                if ((pos / block) % 16 == 5)
                    randomSettings (p, rng);
                fillInput (b, input, rng, pos);
                render (p, b);
                ASSERT_TRUE (testutil::allFiniteAndNormal (b));
                ASSERT_LT (b.getMagnitude (0, block), testutil::saneLevelFor (input));
            }
        }
}

// The whole product of rates, factors, block sizes and inputs at the default setting
// (Analog on), each block checked; 8192 arrives larger than prepared.
TEST (ProcessorSweep, EveryRateFactorBlockSizeAndInputAtTheDefaultSetting)
{
    std::mt19937 rng (4321);
    for (double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
        for (int factor : { 1, 2, 4, 8, 16 })
            for (int block : { 1, 7, 64, 512, 4096, 8192 })
                for (Input input : { Input::silence, Input::noise, Input::dc, Input::impulses })
                {
                    Mv500AudioProcessor p;
                    p.setOversamplingFactor (factor);
                    p.prepareToPlay (rate, juce::jmin (block, 4096));

                    juce::AudioBuffer<float> b (2, block);
                    for (long pos = 0; pos < juce::jmax (4096, 2 * block); pos += block)
                    {
                        fillInput (b, input, rng, pos);
                        render (p, b);
                        ASSERT_TRUE (testutil::allFiniteAndNormal (b) && b.getMagnitude (0, block) < testutil::saneLevelFor (input))
                            << rate << " Hz x" << factor << ", block " << block << ", input " << (int) input << ", sample " << pos;
                    }
                }
}

TEST (ProcessorSweep, HighestRatesAtTheHighestFactor)
{
    std::mt19937 rng (99);
    for (double rate : { 176400.0, 192000.0 })
    {
        Mv500AudioProcessor p;
        p.setOversamplingFactor (16);
        randomSettings (p, rng);
        p.prepareToPlay (rate, 512);
        juce::AudioBuffer<float> b (2, 512);
        for (long pos = 0; pos < 512 * 40; pos += 512)
        {
            fillInput (b, Input::noise, rng, pos);
            render (p, b);
            ASSERT_TRUE (testutil::allFiniteAndNormal (b)) << rate;
        }
    }
}

// The model fades in from silence over 100 ms after its first preparation, unless a
// set reached it before; a flat setting without Analog mode passes the signal unchanged.
TEST (ProcessorSweep, FirstPreparationFadesInUnlessASetReachedTheModelBefore)
{
    juce::AudioBuffer<float> b (2, 480);
    std::mt19937 rng (3);

    Mv500AudioProcessor untouched;
    untouched.prepareToPlay (48000.0, 480);
    fillInput (b, Input::noise, rng, 0);
    const float firstIn = b.getSample (0, 0);
    render (untouched, b);
    EXPECT_GT (std::abs (firstIn), 0.01f);
    EXPECT_LT (std::abs (b.getSample (0, 0)), 1e-3f) << "the first samples come from silence";

    Mv500AudioProcessor flat;
    flat.setOversamplingFactor (1);
    flat.setAnalog (false); // reaches the model before it is prepared
    flat.prepareToPlay (48000.0, 480);
    for (int block = 0; block < 20; ++block)
    {
        fillInput (b, Input::noise, rng, block * 480);
        juce::AudioBuffer<float> in (b);
        render (flat, b);
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (std::memcmp (in.getReadPointer (c), b.getReadPointer (c), 480 * sizeof (float)), 0) << block;
    }
}
