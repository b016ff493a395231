#include "ProcessorTestUtils.h"
#include "processor/VectorOps.h"

#include <gtest/gtest.h>

#include <vector>

using testutil::largestDifference;
using testutil::render;
using testutil::seedNoise;
using testutil::setParam;

namespace
{
constexpr double fs = 48000.0;
constexpr int blockSize = 480;

// Analog mode in the order the frame runs it, built from the model objects alone: input
// level, noise at the host rate, up by the factor, the EQ switch (the model crossfaded
// with its input while the switch moves), the circuit chain at the model's rate, down,
// output level. Levels are settled; the EQ switch starts settled in.
class ReferenceFrame
{
public:
    ReferenceFrame (const MV500Data& set, int factor, double calibration, int64_t seed)
        : settings (set), L (factor), calibration (calibration)
    {
        const double rate = fs * L;
        oversampler.prepare (2, L);
        model.updateFromParameters (settings, false);
        model.prepare (2, blockSize * L, rate);
        model.updateFromParameters (settings, true);
        AnalogMode::buildColorationCascade (colorationCascade, 2, rate);
        analogStage.prepare (2, rate);
        AnalogMode::buildDcBlockCascade (dcBlockCascade, 2, rate);
        AnalogMode::prepareNoise (noiseGenerators, noiseShapingCascade, noiseBuffer, noiseSampleRate,
                                  noiseSamplePeriod, numNoiseChannels, 2, fs, blockSize);
        seedNoise (noiseGenerators, seed);

        eq.setLength (rampLengthForRate (rate));
        eq.target = 1.0;
        eq.settle();
        up.setSize (2, blockSize * L);
        curve.resize ((size_t) (blockSize * L));
        dry.setSize (2, blockSize * L);
    }

    void switchEqOut()
    {
        eq.setTarget (0.0);
        model.updateFromParameters (settings, false);
    }

    void process (juce::AudioBuffer<float>& block, float inGain, float outGain)
    {
        const juce::ScopedNoDenormals noDenormals;
        const int n = block.getNumSamples(), m = n * L;
        float* const* x = block.getArrayOfWritePointers();

        for (int c = 0; c < 2; ++c)
            vec::mulScalar (x[c], x[c], inGain, n);

        AnalogMode::addNoise (x, 2, n, noiseGenerators, numNoiseChannels, noiseSamplePeriod, noiseShapingCascade,
                              noiseBuffer);

        float* const* y = up.getArrayOfWritePointers();
        for (int c = 0; c < 2; ++c)
            oversampler.upsample (c, x[c], y[c], n);

        if (eq.isMoving())
        {
            eq.render (curve.data(), m);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < m; ++i)
                    dry.setSample (c, i, y[c][i] * (1.0f - curve[(size_t) i]));
            model.process (y, m);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < m; ++i)
                    y[c][i] = y[c][i] * curve[(size_t) i] + dry.getSample (c, i);
        }
        else if (eq.target >= 0.5)
        {
            model.process (y, m);
        }

        AnalogMode::processCircuitChain (y, 2, m, calibration, colorationCascade, analogStage, dcBlockCascade);

        for (int c = 0; c < 2; ++c)
        {
            oversampler.downsample (c, y[c], x[c], n);
            vec::mulScalar (x[c], x[c], outGain, n);
        }
    }

private:
    MV500Data settings;
    int L;
    double calibration;
    Oversampler oversampler;
    PassiveEQModel model;
    Nesk::FilterCascade colorationCascade, dcBlockCascade, noiseShapingCascade;
    AnalogStage analogStage;
    juce::OwnedArray<NoiseGenerator> noiseGenerators;
    juce::AudioBuffer<float> noiseBuffer, up, dry;
    double noiseSampleRate = 0.0, noiseSamplePeriod = 0.0;
    int numNoiseChannels = 0;
    LinearRamp eq;
    std::vector<float> curve;
};

// Analog on, the EQ boosting, the input level up 10 dB, the output level down 5 dB and a
// calibration of 22 dB: every piece of the frame leaves its own mark.
std::unique_ptr<Mv500AudioProcessor> makeAnalogProcessor (int factor)
{
    auto p = std::make_unique<Mv500AudioProcessor>();
    p->setOversamplingFactor (factor);
    p->setAnalog (true);
    p->setCalibrationDb (22.0);
    setParam (*p, kLowBoostFreq, 0.25f);  // 85 Hz
    setParam (*p, kLowBoostGain, 0.7f);   // +14 dB
    setParam (*p, kHighBellMode, 0.0f);   // Boost
    setParam (*p, kHighBellGain, 0.5f);   // +7 dB
    setParam (*p, kInLevel, 1.0f);        // +10 dB
    setParam (*p, kOutLevel, 0.25f);      // -5 dB
    p->prepareToPlay (fs, blockSize);
    return p;
}

float gainOfLevel (double dB) { return (float) std::pow (10.0, dB / 20.0); }
} // namespace

// Noise joins after the input level and before the EQ switch and the oversampler, at the
// host rate; the circuit chain follows the EQ crossfade at the model's rate; with the EQ
// switch settled out both still run. The processor gives exactly what the model objects
// give in that order: with the EQ in, through the whole fade out, and after it.
TEST (AnalogModeFrame, RunsInTheFramesOrderAtEveryFactor)
{
    constexpr int64_t seed = 4242;

    for (int factor : { 1, 2, 4 })
    {
        SCOPED_TRACE (factor);
        auto p = makeAnalogProcessor (factor);
        seedNoise (p->noiseGenerators, seed);
        ReferenceFrame reference (p->renderedSet (0), factor, calibrationFactorForDb (22.0), seed);

        juce::AudioBuffer<float> block (2, blockSize), expected (2, blockSize);
        for (int b = 0; b < 20; ++b)
        {
            if (b == 5) // the fade runs through blocks 5 to 14
            {
                setParam (*p, kEQ, 0.0f);
                reference.switchEqOut();
            }

            testutil::fillSine (block, 100.0, fs, 0.05f, (long) b * blockSize);
            block.addFrom (1, 0, block, 0, 0, blockSize, 0.5f); // the channels differ
            expected.makeCopyOf (block);
            render (*p, block);
            reference.process (expected, gainOfLevel (10.0), gainOfLevel (-5.0));

            ASSERT_EQ (largestDifference (block, expected), 0.0f) << "block " << b;
        }

        EXPECT_FALSE (p->renderedSet (0).EQ.isMoving());
    }
}

// On silence the output is the noise alone, and it shows where the noise joins: the input
// level does not touch it, the output level scales it, the EQ shapes it, and it (with the
// circuit chain's gain) stays when the EQ switch is settled out.
TEST (AnalogModeFrame, NoiseFollowsTheOutputLevelAndTheEqNotTheInputLevel)
{
    struct Case
    {
        const char* name;
        float inLevel, outLevel, eq;
        bool analog;
    };
    const Case cases[] = {
        { "reference", 0.5f, 0.5f, 1.0f, true },
        { "input level -10 dB", 0.0f, 0.5f, 1.0f, true },
        { "input level +10 dB", 1.0f, 0.5f, 1.0f, true },
        { "output level -10 dB", 0.5f, 0.0f, 1.0f, true },
        { "EQ out", 0.5f, 0.5f, 0.0f, true },
        { "Analog off", 0.5f, 0.5f, 1.0f, false },
    };

    std::vector<juce::AudioBuffer<float>> outputs;
    for (const auto& c : cases)
    {
        auto p = std::make_unique<Mv500AudioProcessor>();
        p->setAnalog (c.analog);
        setParam (*p, kLowBoostFreq, 0.25f); // 85 Hz
        setParam (*p, kLowBoostGain, 1.0f);  // +20 dB
        setParam (*p, kInLevel, c.inLevel);
        setParam (*p, kOutLevel, c.outLevel);
        setParam (*p, kEQ, c.eq);
        p->prepareToPlay (fs, blockSize);
        seedNoise (p->noiseGenerators, 99);

        juce::AudioBuffer<float> all (2, 50 * blockSize);
        for (int b = 0; b < 50; ++b)
        {
            juce::AudioBuffer<float> block (all.getArrayOfWritePointers(), 2, b * blockSize, blockSize);
            block.clear();
            render (*p, block);
        }
        outputs.push_back (all);
    }

    const auto& reference = outputs[0];
    const auto level = [] (const juce::AudioBuffer<float>& b) { return b.getRMSLevel (0, 0, b.getNumSamples()); };
    ASSERT_GT (level (reference), 1e-6f);

    EXPECT_EQ (largestDifference (outputs[1], reference), 0.0f) << cases[1].name;
    EXPECT_EQ (largestDifference (outputs[2], reference), 0.0f) << cases[2].name;

    auto scaled = reference;
    scaled.applyGain (gainOfLevel (-10.0));
    EXPECT_LE (largestDifference (outputs[3], scaled), 1e-6f * reference.getMagnitude (0, reference.getNumSamples()))
        << cases[3].name;

    // The +20 dB shelf at 85 Hz lifts the noise's low end (by about 4 dB in all); without
    // the EQ the noise is quieter, but there.
    EXPECT_GT (juce::Decibels::gainToDecibels (level (reference) / level (outputs[4])), 3.0f) << cases[4].name;
    EXPECT_GT (level (outputs[4]), 1e-6f) << cases[4].name;
    EXPECT_EQ (outputs[5].getMagnitude (0, outputs[5].getNumSamples()), 0.0f) << cases[5].name;
}
