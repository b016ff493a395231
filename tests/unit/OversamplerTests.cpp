/*
 * Tests Oversampler, which for each prepared channel upsamples host blocks by its factor into an
 * oversampled buffer and decimates them back, with a fixed latency of latencyInHostSamples. The
 * runPair helpers make the processor's round trip, calling upsample then downsample on each block
 * of one channel, with block sizes taken cyclically from a list. The tests cover the tap and
 * cut-off rule, 52-sample latency with linear phase, DC gain, independence from block splits,
 * pass-band ripple, image and alias rejection, rebuilding on re-preparation, clamped or
 * out-of-range arguments, and the AudioBuffer overloads.
 */
#include "processor/Oversampler.h"
#include "unit/OversamplerTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace
{
const double pi = 3.14159265358979323846;

std::vector<float> sine (size_t n, double freq, double rate)
{
    std::vector<float> x (n);
    for (size_t i = 0; i < n; ++i)
        x[i] = (float) std::sin (2.0 * pi * freq * (double) i / rate);
    return x;
}

// Amplitude of the component at freq in x[start ..], over a whole number of its cycles.
double amplitudeAt (const std::vector<float>& x, size_t start, double freq, double rate)
{
    double re = 0.0, im = 0.0;
    for (size_t i = start; i < x.size(); ++i)
    {
        const double phase = 2.0 * pi * freq * (double) (i - start) / rate;
        re += x[i] * std::cos (phase);
        im += x[i] * std::sin (phase);
    }
    return 2.0 * std::hypot (re, im) / (double) (x.size() - start);
}

double rms (const std::vector<double>& x)
{
    double sum = 0.0;
    for (auto v : x)
        sum += v * v;
    return std::sqrt (sum / (double) x.size());
}

double dB (double gain) { return 20.0 * std::log10 (gain); }

// What the processor does per block: up into the oversampled buffer, back down into the host channel.
struct Stream
{
    std::vector<float> oversampled, output;
};

// Oversampled data goes to pos·L so both streams come back full length. A zero entry in blockSizes
// processes nothing and moves on to the next size.
Stream runPair (Oversampler& os, int channel, const std::vector<float>& input, const std::vector<int>& blockSizes)
{
    const auto L = (size_t) os.getFactor();
    Stream s { std::vector<float> (input.size() * L), std::vector<float> (input.size()) };
    size_t pos = 0;

    for (size_t b = 0; pos < input.size(); ++b)
    {
        const auto n = std::min ((size_t) blockSizes[b % blockSizes.size()], input.size() - pos);
        os.upsample (channel, input.data() + pos, s.oversampled.data() + pos * L, (int) n);
        os.downsample (channel, s.oversampled.data() + pos * L, s.output.data() + pos, (int) n);
        pos += n;
    }

    return s;
}

Stream runPair (int factor, const std::vector<float>& input, int blockSize = 512)
{
    Oversampler os;
    os.prepare (1, factor);
    return runPair (os, 0, input, { blockSize });
}

const int settingsFactors[] = { 2, 3, 4, 8, 16 };
} // namespace

TEST (Oversampler, FiltersFollowTheFactorRule)
{
    // The rule is taps = 52L + 1 and cut-off = (1 − 4L / taps) · 0.5 / L. For L = 3 that gives 157
    // taps and (1 − 12/157) / 6 = 0.1539278, relative to the oversampled rate.
    struct Case { int factor, taps; double cutoff; };
    const Case cases[] = { { 2, 105, 0.2309523810 }, { 3, 157, 0.1539278132 }, { 4, 209, 0.1154306220 },
                           { 8, 417, 0.0577038369 }, { 16, 833, 0.0288490396 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.factor);
        Oversampler os;
        os.prepare (2, c.factor);
        EXPECT_EQ (os.getFactor(), c.factor);
        EXPECT_EQ (Oversampler::tapCountForFactor (c.factor), c.taps);
        EXPECT_NEAR (Oversampler::cutoffForFactor (c.factor), c.cutoff, 5e-11);
        ASSERT_EQ (os.getNumChannels(), 2);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (os.getChannel (ch)->getFactor(), c.factor);
            EXPECT_EQ (os.getChannel (ch)->getTapCount(), c.taps);
        }
    }
}

TEST (Oversampler, ImpulseComesOut52HostSamplesLaterForEveryFactor)
{
    // Each filter has 52L + 1 taps, so a delay of 26L oversampled samples. The pair therefore
    // delays by 52L oversampled samples, which is 52 host samples for every L, including factors
    // that are not powers of two.
    for (int L = 2; L <= Oversampler::maxFactor; ++L)
    {
        SCOPED_TRACE (L);
        std::vector<float> impulse (200, 0.0f);
        impulse[0] = 1.0f;
        const auto y = runPair (L, impulse).output;

        const auto peak = std::max_element (y.begin(), y.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
        EXPECT_EQ (peak - y.begin(), Oversampler::latencyInHostSamples);

        // Linear phase: symmetric about the delay, nothing beyond twice the delay.
        for (int k = 1; k <= 52; ++k)
            EXPECT_NEAR (y[(size_t) (52 - k)], y[(size_t) (52 + k)], 1e-6) << k;
        // The pair's response is 2·52 + 1 = 105 host samples long (indices 0..104), so everything
        // after that must be exactly zero.
        for (size_t i = 105; i < y.size(); ++i)
            EXPECT_EQ (y[i], 0.0f) << i;
    }
}

TEST (Oversampler, DcPassesAtUnityGain)
{
    for (int L : settingsFactors)
    {
        SCOPED_TRACE (L);
        const auto s = runPair (L, std::vector<float> (400, 1.0f));

        // From sample 105 on, both filters see only ones.
        for (size_t i = 105; i < s.output.size(); ++i)
            ASSERT_NEAR (s.output[i], 1.0f, 2e-6f) << i;

        // Every phase of the upsampled signal, within the image rejection.
        for (size_t j = 53 * (size_t) L; j < s.oversampled.size(); ++j)
            ASSERT_NEAR (s.oversampled[j], 1.0f, 2e-3f) << j;
    }
}

TEST (Oversampler, BlockSplitsDoNotChangeTheStream)
{
    const auto left = noise (1500, 7);
    const auto right = noise (1500, 8);
    // Splits include zero-length blocks, single samples, sizes around 256, and blocks longer than
    // the whole input, all against one 1500-sample block.
    const std::vector<std::vector<int>> splits = { { 750 }, { 1 }, { 0, 3, 1, 0, 17 }, { 255, 256, 257 }, { 4096 }, { 2, 511, 1, 77 } };

    for (int L : settingsFactors)
    {
        SCOPED_TRACE (L);
        Oversampler whole;
        whole.prepare (2, L);
        const auto refLeft = runPair (whole, 0, left, { 1500 });
        const auto refRight = runPair (whole, 1, right, { 1500 });

        for (const auto& split : splits)
        {
            Oversampler os;
            os.prepare (2, L);
            const auto l = runPair (os, 0, left, split);
            const auto r = runPair (os, 1, right, split);
            EXPECT_EQ (l.oversampled, refLeft.oversampled);
            EXPECT_EQ (l.output, refLeft.output);
            EXPECT_EQ (r.output, refRight.output);
        }
    }
}

// Pass band of the up-and-down pair, measured with whole-cycle sines after the
// filters have settled. The window-method design puts each filter's half-gain
// point at its cut-off (0.4616 of the host rate); at 44.1 kHz the pass band is
// flat to 19 kHz, at 48 kHz to 20 kHz.
TEST (Oversampler, PassBandIsFlatWithinTheFilterRipple)
{
    struct Case { double rate, flatTo, tolerance; };
    const Case cases[] = { { 44100.0, 19000.0, 0.07 }, { 48000.0, 20000.0, 0.04 } };

    for (int L : settingsFactors)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "factor " << L << " at " << c.rate);
            // Starting both extremes at 0 dB means the bounds always cover 0 dB, even when every
            // measurement lies on one side of it.
            double lowest = 0.0, highest = 0.0;

            for (double f = 50.0; f < c.flatTo + 250.0; f += 250.0)
            {
                // Clamping makes the last measurement land exactly on flatTo; the next increment
                // then ends the loop.
                f = std::min (f, c.flatTo);
                // 256 samples let the filters settle, then rate / 50 samples (882 or 960) form a
                // 50 Hz grid. Every test frequency, 50 + 250k or flatTo, is a multiple of 50 Hz,
                // so whole cycles are measured.
                const auto y = runPair (L, sine (256 + (size_t) c.rate / 50, f, c.rate)).output;
                const auto gain = dB (amplitudeAt (y, 256, f, c.rate));
                lowest = std::min (lowest, gain);
                highest = std::max (highest, gain);
            }

            EXPECT_GT (lowest, -c.tolerance);
            EXPECT_LT (highest, c.tolerance);
            RecordProperty ("ripple_dB_L" + std::to_string (L) + "_" + std::to_string ((int) c.rate),
                            std::to_string (lowest) + ".." + std::to_string (highest));
        }

    // Each filter is at half gain at its cut-off, so the pair is at a quarter.
    const double cutoffHz = Oversampler::cutoffForFactor (2) * 2.0 * 44100.0;
    const auto y = runPair (2, sine (256 + 44100, cutoffHz, 44100.0)).output;
    EXPECT_NEAR (amplitudeAt (y, 256, cutoffHz, 44100.0), 0.25, 0.01);
}

// Images of a 0..20 kHz tone after upsampling, and what the decimator lets
// through from above fs - 20 kHz into the audible band, at 44.1 kHz.
TEST (Oversampler, ImagesAndAliasesAreStronglyRejected)
{
    const double fs = 44100.0;
    // 882 = 44100 / 50, and the test tones 100 + 300k are multiples of 50 Hz, so the measured span
    // holds whole cycles.
    const size_t settle = 256, span = 882; // 50 Hz bins

    for (int L : settingsFactors)
    {
        SCOPED_TRACE (L);
        const double rate = fs * L;
        double worstImage = -300.0, worstAlias = -300.0;

        for (double f = 100.0; f <= 20000.0; f += 300.0)
        {
            Oversampler os;
            os.prepare (1, L);
            const auto x = sine (settle + span, f, fs);
            std::vector<float> y (x.size() * (size_t) L);
            os.upsample (0, x.data(), y.data(), (int) x.size());

            // Everything but the tone itself is image.
            const auto start = settle * (size_t) L;
            const auto amplitude = amplitudeAt (y, start, f, rate);
            std::vector<double> rest;
            double re = 0.0, im = 0.0;
            for (size_t j = start; j < y.size(); ++j)
            {
                const double phase = 2.0 * pi * f * (double) (j - start) / rate;
                re += y[j] * std::cos (phase);
                im += y[j] * std::sin (phase);
            }
            // a and b are the tone's cos and sin coefficients; subtracting their fit leaves images
            // plus any other error. rms · √2 / amplitude expresses that residue as a peak level
            // relative to the tone.
            const double a = 2.0 * re / (double) (y.size() - start), b = 2.0 * im / (double) (y.size() - start);
            for (size_t j = start; j < y.size(); ++j)
            {
                const double phase = 2.0 * pi * f * (double) (j - start) / rate;
                rest.push_back (y[j] - a * std::cos (phase) - b * std::sin (phase));
            }
            worstImage = std::max (worstImage, dB (rms (rest) * std::sqrt (2.0) / amplitude));
        }

        // Tones from fs − 20000 = 24100 Hz up to the oversampled Nyquist would fold into 0..20 kHz
        // after decimation. With unit input amplitude, rms · √2 of the settled output is the worst
        // alias level directly.
        for (double g = fs - 20000.0; g < rate / 2.0; g += 350.0)
        {
            Oversampler os;
            os.prepare (1, L);
            const auto x = sine ((settle + span) * (size_t) L, g, rate);
            std::vector<float> y (settle + span);
            os.downsample (0, x.data(), y.data(), (int) y.size());
            std::vector<double> tail (y.begin() + (long) settle, y.end());
            worstAlias = std::max (worstAlias, dB (rms (tail) * std::sqrt (2.0)));
        }

        EXPECT_LT (worstImage, -57.0);
        EXPECT_LT (worstAlias, -57.0);
        RecordProperty ("image_dB_L" + std::to_string (L), std::to_string (worstImage));
        RecordProperty ("alias_dB_L" + std::to_string (L), std::to_string (worstAlias));
    }
}

TEST (Oversampler, FactorChangesRebuildFromSilence)
{
    const auto x = noise (600, 9);
    Oversampler os;
    os.prepare (2, 2);
    runPair (os, 0, x, { 128 });
    runPair (os, 1, x, { 128 });

    // A new factor restarts every channel from zeroed delay lines.
    os.prepare (2, 8);
    Oversampler fresh;
    fresh.prepare (2, 8);
    EXPECT_EQ (runPair (os, 1, x, { 64 }).output, runPair (fresh, 1, x, { 64 }).output);

    // Fewer channels: the surplus goes, the rest is rebuilt.
    os.prepare (1, 4);
    ASSERT_EQ (os.getNumChannels(), 1);
    EXPECT_EQ (os.getChannel (1), nullptr);
    EXPECT_EQ (os.getChannel (0)->getTapCount(), 209);
    EXPECT_EQ (runPair (os, 0, x, { 100 }).output, runPair (4, x).output);

    // Factor 1 keeps the old filters, idle; the calls copy.
    os.prepare (2, 1);
    EXPECT_EQ (os.getFactor(), 1);
    ASSERT_EQ (os.getNumChannels(), 2);
    EXPECT_EQ (os.getChannel (0)->getFactor(), 4);
    EXPECT_EQ (os.getChannel (0)->getTapCount(), 209);
    EXPECT_EQ (os.getChannel (1)->getFactor(), 1);
    const auto copied = runPair (os, 0, x, { 100 });
    EXPECT_EQ (copied.oversampled, x);
    EXPECT_EQ (copied.output, x);

    // Leaving factor 1 rebuilds channel 1 with 157 taps and zeroed state, matching a fresh
    // factor-3 run.
    os.prepare (2, 3);
    EXPECT_EQ (os.getChannel (1)->getTapCount(), 157);
    EXPECT_EQ (runPair (os, 1, x, { 100 }).output, runPair (3, x).output);
}

TEST (Oversampler, OddArgumentsGiveDefinedResults)
{
    struct Case { int requested, factor; };
    // Requested factors are clamped into 1..16, including the integer extremes.
    const Case factors[] = { { INT_MIN, 1 }, { -3, 1 }, { 0, 1 }, { 1, 1 }, { 17, 16 }, { 1000, 16 }, { INT_MAX, 16 } };
    const auto x = noise (64, 10);

    for (const auto& c : factors)
    {
        SCOPED_TRACE (c.requested);
        Oversampler os;
        os.prepare (1, c.requested);
        EXPECT_EQ (os.getFactor(), c.factor);
        const auto s = runPair (os, 0, x, { 64 });
        for (auto v : s.output)
            ASSERT_TRUE (std::isfinite (v));
    }

    // No channels, or a channel that does not exist: silence of the promised length.
    Oversampler none;
    // A negative channel count gives no channels but keeps factor 4. Upsampling then writes 64 · 4
    // = 256 zeros and leaves the extra last element alone, and downsampling writes 64 zeros.
    none.prepare (-2, 4);
    EXPECT_EQ (none.getNumChannels(), 0);
    EXPECT_EQ (none.getFactor(), 4);
    std::vector<float> up (64 * 4 + 1, 5.0f), down (65, 5.0f);
    none.upsample (0, x.data(), up.data(), 64);
    none.downsample (0, up.data(), down.data(), 64);
    EXPECT_EQ (std::count (up.begin(), up.end(), 0.0f), 256);
    EXPECT_EQ (up.back(), 5.0f);
    EXPECT_EQ (std::count (down.begin(), down.end(), 0.0f), 64);

    Oversampler stereo;
    stereo.prepare (2, 2);
    for (int bad : { -1, 2 })
    {
        std::fill (up.begin(), up.end(), 5.0f);
        stereo.upsample (bad, x.data(), up.data(), 64);
        // An unknown channel on a factor-2 oversampler yields 64 · 2 = 128 zeros.
        EXPECT_EQ (std::count (up.begin(), up.end(), 0.0f), 128);
    }

    // Empty and negative blocks touch nothing.
    std::fill (up.begin(), up.end(), 5.0f);
    // A zero or negative sample count must leave the buffer completely untouched.
    stereo.upsample (0, x.data(), up.data(), 0);
    stereo.downsample (0, x.data(), up.data(), -8);
    EXPECT_EQ (std::count (up.begin(), up.end(), 5.0f), (long) up.size());
}

TEST (Oversampler, BufferCallsCoverTheSharedChannelsOnly)
{
    const int n = 96, L = 4;
    Oversampler os;
    os.prepare (2, L);

    // The host has 3 channels and the oversampled buffer 6, but only the 2 prepared channels are
    // processed. The results must match single-channel runs, while the other channels stay as they
    // were.
    juce::AudioBuffer<float> host (3, n), oversampled (2 * 2 + 2, n * L);
    for (int c = 0; c < 3; ++c)
    {
        const auto x = noise ((size_t) n, (unsigned) (20 + c));
        host.copyFrom (c, 0, x.data(), n);
    }
    oversampled.clear();
    const juce::AudioBuffer<float> original (host);

    os.upsample (host, oversampled, n);
    os.downsample (oversampled, host, n);

    for (int c = 0; c < 2; ++c)
    {
        Oversampler single;
        single.prepare (1, L);
        const std::vector<float> x (original.getReadPointer (c), original.getReadPointer (c) + n);
        const auto s = runPair (single, 0, x, { n });
        EXPECT_TRUE (std::equal (s.oversampled.begin(), s.oversampled.end(), oversampled.getReadPointer (c)));
        EXPECT_TRUE (std::equal (s.output.begin(), s.output.end(), host.getReadPointer (c)));
    }

    // The host's extra channel and the oversampled buffer's working channels are left alone.
    EXPECT_TRUE (std::equal (original.getReadPointer (2), original.getReadPointer (2) + n, host.getReadPointer (2)));
    for (int c = 2; c < oversampled.getNumChannels(); ++c)
        EXPECT_EQ (oversampled.getMagnitude (c, 0, n * L), 0.0f);

    // A block longer than the oversampled buffer holds is cut to what fits.
    juce::AudioBuffer<float> shortBuffer (2, 10 * L + 3);
    shortBuffer.clear();
    os.upsample (host, shortBuffer, n);
    // 10L + 3 = 43 samples hold only 10 whole host samples, so 40 oversampled values are written
    // and index 42 stays at its cleared zero.
    EXPECT_EQ (shortBuffer.getSample (0, 10 * L + 2), 0.0f);
}
