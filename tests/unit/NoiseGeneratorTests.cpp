/*
 * Tests a hum-and-noise generator and the Analog-mode noise path built around it.
 * AnalogMode::prepareNoise fills per-channel generators, a low-shelf shaping cascade, a scratch
 * buffer and the noise rate, period and channel count. AnalogMode::addNoise then reads that same
 * state to add shaped noise into channel pointers. NoisePath holds this state the way the
 * processor does, so tests can reseed generators and feed block-offset pointers. The tests cover
 * the raw noise statistics, hum phase carried across calls, distinct default sequences,
 * re-preparation, sample-exact agreement with an independently shaped reference, block splitting
 * and the shelf's measured low-band boost.
 */
#include "model/AnalogModeChain.h"
#include "unit/NeskTestSupport.h"

#include <gtest/gtest.h>

using namespace nesktest;

namespace
{
constexpr double fs = 48000.0;

// The default period of 1 / fs advances the hum phases at 48 kHz, which the sample counts in the
// hum tests assume.
std::vector<float> generate (NoiseGenerator& generator, int numSamples, double samplePeriod = 1.0 / fs)
{
    std::vector<float> x ((size_t) numSamples);
    generator.generate (x.data(), numSamples, samplePeriod);
    return x;
}

// The Analog-mode noise side as the processor holds it.
struct NoisePath
{
    // The 44100 member defaults below are overwritten here; PreparationKeepsTheGeneratorsThatStay
    // checks that they become fs after construction.
    NoisePath (int numChannels, int blockSize)
    {
        AnalogMode::prepareNoise (noiseGenerators, noiseShapingCascade, noiseBuffer, noiseSampleRate,
                                  noiseSamplePeriod, numNoiseChannels, numChannels, fs, blockSize);
    }

    // Generator c gets seed first + c, so a lone generator seeded first + c reproduces channel c's
    // raw noise.
    void seed (int64_t first)
    {
        for (int c = 0; c < noiseGenerators.size(); ++c)
            noiseGenerators[c]->random.setSeed (first + c);
    }

    // Pointers are offset by start so successive blocks land in place in whole-signal vectors.
    // Every channel passed is handed over, including channels beyond numNoiseChannels.
    void add (std::vector<std::vector<float>>& channels, int start, int numSamples)
    {
        std::vector<float*> pointers;
        for (auto& ch : channels)
            pointers.push_back (ch.data() + start);

        AnalogMode::addNoise (pointers.data(), (int) pointers.size(), numSamples, noiseGenerators, numNoiseChannels,
                              noiseSamplePeriod, noiseShapingCascade, noiseBuffer);
    }

    double noiseSampleRate = 44100.0;
    double noiseSamplePeriod = 1.0 / 44100.0;
    int numNoiseChannels = 0;
    juce::OwnedArray<NoiseGenerator> noiseGenerators;
    Nesk::FilterCascade noiseShapingCascade;
    juce::AudioBuffer<float> noiseBuffer;
};
} // namespace

// The residual check implies a 50 Hz square wave of amplitude 2e-6 and a 100 Hz one of 5e-7 over
// uniform noise within ±1e-5. Four seconds are built from 512-sample calls.
TEST (NoiseGenerator, UniformNoiseUnderTwoSquareWavesOfHum)
{
    NoiseGenerator generator;
    generator.random.setSeed (7);
    const int n = 4 * 48000;
    std::vector<float> x;

    for (int start = 0; start < n; start += 512)
    {
        const auto block = generate (generator, 512);
        x.insert (x.end(), block.begin(), block.end());
    }

    // At 48 kHz the 50 Hz wave is high for the first 480 samples of each 960, the 100 Hz one
    // for the first 240 of each 480 (counting from the first sample's advanced phase).
    const auto hum50 = [] (int i) { return (i + 1) % 960 < 480 ? 1.0 : -1.0; };
    const auto hum100 = [] (int i) { return (i + 1) % 480 < 240 ? 1.0 : -1.0; };
    // 240 divides both 480 and 960, so every level change of either wave falls where (i + 1) is a
    // multiple of 240. Those samples are skipped so a switch landing a sample early or late cannot
    // break the bound or the sums.
    const auto onAnEdge = [] (int i) { return (i + 1) % 240 == 0; };

    double sum50 = 0.0, sum100 = 0.0, sum = 0.0, sumSquares = 0.0;
    int count = 0;
    std::array<int, 10> histogram {};

    for (int i = 0; i < n; ++i)
    {
        if (onAnEdge (i))
            continue;

        const auto v = (double) x[(size_t) i];
        // Over whole periods the two ±1 waves are orthogonal: in each 960 samples, hum100 is +1
        // for 240 and −1 for 240 of the 480 where hum50 is high. The mean of v times each wave is
        // therefore that wave's amplitude alone.
        sum50 += v * hum50 (i);
        sum100 += v * hum100 (i);

        // Removing both hum components should leave only the uniform noise; the bound of
        // 1.00001e-5 adds a little slack over ±1e-5.
        const auto r = v - 0.000002 * hum50 (i) - 0.0000005 * hum100 (i);
        ASSERT_LE (std::abs (r), 1.00001e-5) << i;
        sum += r;
        sumSquares += r * r;
        // (r + 1e-5) / 2e-6 maps −1e-5..1e-5 onto 0..10, giving ten bins 2e-6 wide; for example, r
        // = 0 lands in bin 5. jlimit puts r at exactly +1e-5 into bin 9.
        ++histogram[(size_t) juce::jlimit (0, 9, (int) ((r + 1e-5) / 2e-6))];
        ++count;
    }

    EXPECT_NEAR (sum50 / count, 0.000002, 1e-7);
    EXPECT_NEAR (sum100 / count, 0.0000005, 1e-7);
    EXPECT_NEAR (sum / count, 0.0, 1e-7);
    // A uniform variable on ±a has mean square a² / 3, which with a = 1e-5 is 1e-10 / 3; the
    // tolerance is 2 %.
    EXPECT_NEAR (sumSquares / count, 1e-10 / 3.0, 0.02e-10 / 3.0);

    for (auto bin : histogram)
        EXPECT_NEAR (bin, count / 10, count / 100);
}

// Same seed, one 4800-sample call against blocks of 1, 7, 480, 1000, 12 and 3300, which also sum
// to 4800. Bit-identical output shows that the hum phases and random state carry over between
// calls of any size.
TEST (NoiseGenerator, HumPhasesRunOnAcrossBlocks)
{
    NoiseGenerator whole, pieces;
    whole.random.setSeed (3);
    pieces.random.setSeed (3);
    const auto expected = generate (whole, 4800);

    std::vector<float> joined;
    for (int size : { 1, 7, 480, 1000, 12, 3300 })
    {
        const auto block = generate (pieces, size);
        joined.insert (joined.end(), block.begin(), block.end());
    }

    EXPECT_EQ (joined, expected);

    // One period of 50 Hz in 960 samples: half of them high.
    NoiseGenerator generator;
    int high = 0;
    for (int i = 0; i < 960; ++i)
    {
        generate (generator, 1);
        // Each one-sample call advances phase50Hz by 50 / 48000 = 1/960, so 960 calls make one 50
        // Hz cycle and two 100 Hz cycles. Both phases should end back at 0, or just below 1, as
        // checked after the loop.
        high += generator.phase50Hz < 0.5 ? 1 : 0;
    }

    EXPECT_NEAR (high, 480, 1);
    EXPECT_NEAR (std::min (generator.phase50Hz, 1.0 - generator.phase50Hz), 0.0, 1e-9);
    EXPECT_NEAR (std::min (generator.phase100Hz, 1.0 - generator.phase100Hz), 0.0, 1e-9);
}

// No seeds are set here, so the three pairwise inequalities require default-constructed generators
// to start from different random states.
TEST (NoiseGenerator, EveryGeneratorHasItsOwnSequence)
{
    NoisePath path (2, 256);
    auto a = generate (*path.noiseGenerators[0], 64);
    auto b = generate (*path.noiseGenerators[1], 64);
    NoiseGenerator later;
    auto c = generate (later, 64);
    EXPECT_NE (a, b);
    EXPECT_NE (a, c);
    EXPECT_NE (b, c);
}

TEST (NoiseAddition, PreparationKeepsTheGeneratorsThatStay)
{
    NoisePath path (1, 256);
    EXPECT_EQ (path.noiseSampleRate, fs);
    EXPECT_EQ (path.noiseSamplePeriod, 1.0 / fs);
    EXPECT_EQ (path.numNoiseChannels, 1);
    EXPECT_EQ (path.noiseBuffer.getNumChannels(), 1);
    EXPECT_EQ (path.noiseBuffer.getNumSamples(), 256);

    // The raw pointer and phase let the next prepareNoise show that growing to two channels keeps
    // the same object and its state, while the added generator starts at phase 0.
    auto* first = path.noiseGenerators[0];
    generate (*first, 100);
    const auto phase = first->phase50Hz;

    AnalogMode::prepareNoise (path.noiseGenerators, path.noiseShapingCascade, path.noiseBuffer, path.noiseSampleRate,
                              path.noiseSamplePeriod, path.numNoiseChannels, 2, 96000.0, 1024);
    ASSERT_EQ (path.noiseGenerators.size(), 2);
    EXPECT_EQ (path.noiseGenerators[0], first);
    EXPECT_EQ (first->phase50Hz, phase);
    EXPECT_EQ (path.noiseGenerators[1]->phase50Hz, 0.0);
    EXPECT_EQ (path.numNoiseChannels, 2);
    EXPECT_EQ (path.noiseBuffer.getNumSamples(), 1024);
    EXPECT_EQ (path.noiseShapingCascade.sampleRate, 96000.0);

    const auto& shaping = path.noiseShapingCascade.getFilters();
    ASSERT_EQ (shaping.size(), 1u);
    EXPECT_EQ (shaping[0]->type, Nesk::FilterTypeValues::SVLowShelf);
    EXPECT_EQ (shaping[0]->frequency, 250.0);
    EXPECT_EQ (shaping[0]->q, 0.3);
    // The shelf gain is held as a linear ratio: dB (gain) = 15 means about 5.6234, the literal
    // used in AddsEachChannelsShapedNoise.
    EXPECT_NEAR (dB (shaping[0]->gain), 15.0, 1e-12);

    // Shrinking back to one channel drops the second generator but keeps the first one.
    AnalogMode::prepareNoise (path.noiseGenerators, path.noiseShapingCascade, path.noiseBuffer, path.noiseSampleRate,
                              path.noiseSamplePeriod, path.numNoiseChannels, 1, fs, 256);
    ASSERT_EQ (path.noiseGenerators.size(), 1);
    EXPECT_EQ (path.noiseGenerators[0], first);
}

TEST (NoiseAddition, AddsEachChannelsShapedNoise)
{
    NoisePath path (2, 512);
    path.seed (11);

    std::vector<std::vector<float>> channels { sine (2048, 440.0, fs, 0.5), sine (2048, 440.0, fs, 0.5), sine (2048, 440.0, fs, 0.5) };
    path.numNoiseChannels = 2;
    for (int start = 0; start < 2048; start += 512)
        path.add (channels, start, 512);

    // The same noise through a shaping filter of its own, channel by channel.
    Nesk::FilterCascade shaping;
    // 5.623413251903491 is 10^(15/20), the same 250 Hz, Q 0.3, 15 dB shelf that prepareNoise
    // builds.
    shaping.addFilter (Nesk::FilterTypeValues::SVLowShelf, 250.0, 0.3, 5.623413251903491);
    shaping.prepare (1, fs);

    for (int c = 0; c < 2; ++c)
    {
        NoiseGenerator reference;
        reference.random.setSeed (11 + c);
        auto noise = generate (reference, 2048);
        // Re-preparing restarts the reference filter before each channel, so each channel is
        // compared with noise shaped from a fresh filter rather than one carrying the previous
        // channel's history.
        shaping.prepare (1, fs);
        shaping.process (noise.data(), 2048, 0);

        auto expected = sine (2048, 440.0, fs, 0.5);
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] += noise[i];

        // Exact equality: the path's blockwise shaping and addition must match this one-pass float
        // reference sample for sample.
        EXPECT_EQ (channels[(size_t) c], expected) << c;
    }

    EXPECT_EQ (channels[2], sine (2048, 440.0, fs, 0.5)); // beyond the noise channels
}

TEST (NoiseAddition, BlockLongerThanTheBufferIsDoneInPieces)
{
    // A 100-sample scratch buffer given a 1000-sample block must process it in pieces and still
    // equal the path whose buffer holds the whole block.
    NoisePath inPieces (1, 100), whole (1, 1000);
    inPieces.seed (5);
    whole.seed (5);
    std::vector<std::vector<float>> a { std::vector<float> (1000) }, b { std::vector<float> (1000) };
    inPieces.add (a, 0, 1000);
    whole.add (b, 0, 1000);
    EXPECT_EQ (a, b);
}

TEST (NoiseAddition, ShelfRaisesTheLowNoiseBy15Decibels)
{
    // Power of the added noise from 5 to 45 Hz against 5 kHz, on bins away from the hum's
    // lines. The shelf's response averages 14.1 dB over the low band against the high one.
    NoisePath path (1, 480);
    path.seed (1234);
    const int n = 8 * 48000;
    std::vector<std::vector<float>> channel { std::vector<float> ((size_t) n) };
    for (int start = 0; start < n; start += 480)
        path.add (channel, start, 480);

    // Goertzel recurrence s0 = v + c·s1 − s2 with c = 2 cos(2πf / fs). After the last sample, s1²
    // + s2² − c·s1·s2 is |X(f)|², the squared DFT magnitude at f.
    const auto binPower = [&] (double f) // Goertzel
    {
        const auto coefficient = 2.0 * std::cos (2.0 * pi * f / fs);
        double s1 = 0.0, s2 = 0.0;
        for (auto v : channel[0])
        {
            const auto s0 = v + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    };

    const auto bandPower = [&] (double from, double to)
    {
        double power = 0.0;
        int bins = 0;
        // The 0.125 Hz step is fs / n = 48000 / 384000, the bin spacing of this 8-second record,
        // so every f is an exact DFT bin.
        for (double f = from; f <= to; f += 0.125)
        {
            power += binPower (f);
            ++bins;
        }
        return power / bins;
    };

    // Each band power is averaged over its bins before the ratio is taken; 10·log10 because these
    // are powers, not amplitudes.
    const auto lowOverHigh = 10.0 * std::log10 (bandPower (5.0, 45.0) / bandPower (5005.0, 5045.0));
    EXPECT_NEAR (lowOverHigh, 14.1, 1.0);
}
