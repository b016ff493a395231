// Whole-model guarantees: clean audio for every setting, rate and block size,
// no allocation while running, bounded memory, and parts that do not show.

#include "ModelTestSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>

using namespace modeltest;

namespace
{
MV500Data randomSet (std::mt19937& rng)
{
    const auto pick = [&] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); };
    const auto halfDb = [&] (int lo, int hi) { return 0.5 * pick (2 * lo, 2 * hi); };

    MV500Data s;
    s.Analog = pick (0, 1) == 1;
    s.LowBoostFreq = pick (0, 4); s.LowBoostSlope = pick (0, 1); s.LowBoostGain = halfDb (0, 20);
    s.LowAttenFreq = pick (0, 4); s.LowAttenSlope = pick (0, 1); s.LowAttenGain = halfDb (-12, 0);
    s.LowBellLowerFreq = pick (0, 5); s.LowBellUpperFreq = pick (0, 5); s.LowBellMode = pick (0, 2); s.LowBellGain = halfDb (0, 14);
    s.HighBellLowerFreq = pick (0, 5); s.HighBellUpperFreq = pick (0, 5); s.HighBellMode = pick (0, 2); s.HighBellGain = halfDb (0, 14);
    s.HighBoostFreq = pick (0, 4); s.HighBoostSlope = pick (0, 1); s.HighBoostGain = halfDb (0, 20);
    s.HighAttenFreq = pick (0, 4); s.HighAttenSlope = pick (0, 1); s.HighAttenGain = halfDb (-12, 0);
    return s;
}

// The corners of both bands crossed (lower corner above the upper one) at full gain, every boost at full.
MV500Data extremeSet (int bandMode, int slope)
{
    auto s = flatSet (true);
    s.LowBoostFreq = 4; s.LowBoostSlope = slope; s.LowBoostGain = 20.0;
    s.HighBoostFreq = 3; s.HighBoostSlope = slope; s.HighBoostGain = 20.0;
    s.LowAttenFreq = 4; s.LowAttenSlope = 1; s.LowAttenGain = -12.0;
    s.HighAttenFreq = 3; s.HighAttenSlope = 1; s.HighAttenGain = -12.0;
    // Lower corner index 5 with upper corner index 0 crosses the band corners, in both bands.
    s.LowBellLowerFreq = 5; s.LowBellUpperFreq = 0; s.LowBellMode = bandMode; s.LowBellGain = 14.0;
    s.HighBellLowerFreq = 5; s.HighBellUpperFreq = 0; s.HighBellMode = bandMode; s.HighBellGain = 14.0;
    return s;
}

// Checks the state variables of every section after processing: each must be exactly zero or a
// finite value at least DBL_MIN in size. Subnormals, infinities and NaN all fail, and the single
// EXPECT reports the result for all sections at once.
void expectCleanStates (PassiveEQModel& model)
{
    const auto clean = [] (double v) { return v == 0.0 || (std::isfinite (v) && std::abs (v) >= DBL_MIN); };
    bool ok = true;

    model.forEachSection ([&] (auto& section)
    {
        for (const auto& s : section.states)
        {
            // Bell states carry four state values, two for each corner, and all other sections
            // carry two.
            if constexpr (std::is_same_v<std::decay_t<decltype (s)>, BellChannelState>)
                ok = ok && clean (s.lower1) && clean (s.lower2) && clean (s.upper1) && clean (s.upper2);
            else
                ok = ok && clean (s.s1) && clean (s.s2);
        }
    });

    EXPECT_TRUE (ok);
}

void sweepRate (double rate, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    // Block sizes run from single samples up to the 4096-sample maximum the model is prepared for.
    const int blockSizes[] = { 1, 7, 64, 333, 512, 4096 };

    // Flat, three extreme settings, then 12 random ones: 16 sets in all, played one after another
    // through the same model without resetting it.
    std::vector<MV500Data> sets { flatSet(), extremeSet (0, 0), extremeSet (2, 1), extremeSet (0, 1) };
    for (int i = 0; i < 12; ++i)
        sets.push_back (randomSet (rng));

    PassiveEQModel model;
    model.prepare (2, 4096, rate);
    // Only the first set is applied with true; every later change goes through the ordinary
    // update, so ramps and fades run across set boundaries.
    model.updateFromParameters (sets[0], true);

    // Each set plays for 40 ms of audio, e.g. 1920 samples at 48 kHz.
    const auto perSet = (int) (rate * 0.04);
    std::vector<float> left (4096), right (4096);
    float* channels[] = { left.data(), right.data() };

    const auto runFor = [&] (int samples, float level)
    {
        for (int done = 0; done < samples;)
        {
            // Each block has a random length from the list, clipped to what is left of the run.
            const auto n = std::min (blockSizes[rng() % 6], samples - done);

            for (int i = 0; i < n; ++i)
            {
                left[(size_t) i] = level * noise (rng);
                right[(size_t) i] = level * noise (rng);
            }

            // Processing happens in place, so the buffers are refilled with full-scale noise
            // before every block.
            model.process (channels, n);

            for (int i = 0; i < n; ++i)
                if (! isCleanSample (left[(size_t) i]) || ! isCleanSample (right[(size_t) i]))
                    FAIL() << "sample " << left[(size_t) i] << " / " << right[(size_t) i] << " at " << rate << " Hz";

            done += n;
        }
    };

    for (const auto& set : sets)
    {
        model.updateFromParameters (set, false);
        runFor (perSet, 1.0f);
        expectCleanStates (model);
    }

    // The harshest setting is played loud for 150 ms and then fed 200 ms of silence, so the state
    // check afterwards covers the decaying tails.
    model.updateFromParameters (extremeSet (0, 1), false);
    runFor ((int) (rate * 0.15), 1.0f);
    runFor ((int) (rate * 0.2), 0.0f);
    expectCleanStates (model);
}
} // namespace

class ModelSweep : public ::testing::TestWithParam<double>
{
};

TEST_P (ModelSweep, EverySettingGivesCleanAudio)
{
    // The rate doubles as the random seed, so each rate replays its own fixed sequence of settings
    // and block sizes.
    sweepRate (GetParam(), (unsigned) GetParam());
}

// The rates include 16 times 22.05, 44.1 and 192 kHz.
INSTANTIATE_TEST_SUITE_P (Rates, ModelSweep,
                          ::testing::Values (22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0,
                                             16 * 22050.0, 16 * 44100.0, 16 * 192000.0));

// Long silence after loud audio: the tails decay through the subnormal range
// of float and double and end at exactly zero, with nothing subnormal on the way.
TEST (ModelSweep, DecayIntoSilenceEndsAtZero)
{
    const auto rate = 44100.0;
    auto model = settledModel (extremeSet (2, 0), rate, 2, 512);
    // 200 ms of a full-scale 60 Hz tone charges the filters before the silence.
    auto audio = sine (2, (int) rate / 5, 60.0, rate, 1.0f);
    run (*model, audio, 512);

    std::vector<float> left (512), right (512);
    float* channels[] = { left.data(), right.data() };
    bool silent = false;

    // Silent blocks are fed for up to 20 seconds (1722 blocks of 512); the loop stops at the first
    // block whose every sample is exactly zero.
    for (int block = 0; block < 20 * 44100 / 512 && ! silent; ++block)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        model->process (channels, 512);
        silent = true;

        for (size_t i = 0; i < 512; ++i)
        {
            ASSERT_TRUE (isCleanSample (left[i]) && isCleanSample (right[i])) << left[i] << " in block " << block;
            silent = silent && left[i] == 0.0f && right[i] == 0.0f;
        }
    }

    // Some block within the 20 seconds must have come out all zero.
    EXPECT_TRUE (silent);
    expectCleanStates (*model);
}

// Odd preparations still give defined audio: an unprepared or released model
// passes it untouched, and no rate, block size or channel count makes NaN.
TEST (ModelSweep, OddPreparationsGiveDefinedResults)
{
    auto audio = sine (2, 3000, 440.0, 44100.0);
    const auto input = audio;

    PassiveEQModel unprepared;
    // A model used before any prepare call must pass audio through untouched, even after a forced
    // update to an extreme setting.
    unprepared.updateFromParameters (extremeSet (0, 1), true);
    run (unprepared, audio, 512);
    EXPECT_EQ (audio, input);

    unprepared.prepare (2, 512, 44100.0);
    unprepared.release();
    run (unprepared, audio, 512);
    EXPECT_EQ (audio, input);

    struct Preparation { int channels, maxBlock; double rate; };
    // The odd cases are a zero and a negative block size; zero, negative, NaN and huge rates; zero
    // channels; and a mono model with one-sample blocks.
    const Preparation odd[] = { { 2, 0, 8000.0 }, { 2, -5, 11025.0 }, { 2, 512, 0.0 }, { 2, 512, -44100.0 },
                                { 2, 512, std::numeric_limits<double>::quiet_NaN() }, { 2, 512, 1.0e12 },
                                { 0, 512, 44100.0 }, { 1, 1, 16000.0 } };

    for (const auto& p : odd)
    {
        SCOPED_TRACE (testing::Message() << p.channels << " channels, " << p.maxBlock << ", " << p.rate << " Hz");

        for (const auto& set : { extremeSet (0, 1), extremeSet (2, 0) })
        {
            PassiveEQModel model;
            model.prepare (p.channels, p.maxBlock, p.rate);
            model.updateFromParameters (set, true);
            audio = input;
            // The same two-channel audio is run in 700-sample blocks whatever was prepared. The
            // only demand is that every sample comes out clean.
            run (model, audio, 700);

            for (const auto& c : audio)
                for (auto x : c)
                    ASSERT_TRUE (isCleanSample (x));
        }
    }
}

TEST (ModelResources, ProcessAndUpdateNeverAllocate)
{
    PassiveEQModel model;
    model.prepare (2, 4096, 96000.0);
    model.updateFromParameters (extremeSet (0, 1), true);

    std::mt19937 rng (7);
    std::vector<MV500Data> sets;
    for (int i = 0; i < 20; ++i)
        sets.push_back (randomSet (rng));

    std::vector<float> left (4096, 0.1f), right (4096, -0.1f);
    float* channels[] = { left.data(), right.data() };

    // Allocations are counted from here on, after prepare and the first update; both updates and
    // processing must add none.
    ScopedAllocationCounter counter;

    for (size_t i = 0; i < sets.size(); ++i)
    {
        // Every third update is forced, so both update paths are covered.
        model.updateFromParameters (sets[i], i % 3 == 0);
        // Block lengths vary, e.g. 1 for i = 0, 398 for i = 1 and 272 for i = 11, followed each
        // time by a full 4096-sample block.
        model.process (channels, (int) (1 + (i * 397) % 4096));
        model.process (channels, 4096);
    }

    EXPECT_EQ (counter.getCount(), 0u);
}

// 16 times oversampling of 4096-sample host blocks at 192 kHz.
TEST (ModelResources, PreparedForTheLongestBlocksTheModelStaysWithin8MB)
{
    // A zero reading means the heap size cannot be measured, so the test is skipped rather than
    // passed.
    if (heapBytesInUse() == 0)
        GTEST_SKIP() << "the C library does not report its heap";

    const auto before = heapBytesInUse();
    auto model = std::make_unique<PassiveEQModel>();
    // Prepared for 65536-sample blocks at 16 × 192 kHz; the growth in heap from prepare and the
    // first update must stay within 8 MiB.
    model->prepare (2, 65536, 16 * 192000.0);
    model->updateFromParameters (extremeSet (0, 1), true);
    const auto bytes = heapBytesInUse() - before;

    std::cout << "[ model heap at 65536-sample blocks: " << bytes << " bytes ]" << std::endl;
    RecordProperty ("heapBytes", std::to_string (bytes));
    EXPECT_LE (bytes, 8u * 1024u * 1024u);

    std::vector<float> left (65536, 0.25f), right (65536, -0.25f);
    // The level is read after the audio vectors exist, so only growth during processing is
    // compared.
    const auto withAudio = heapBytesInUse();
    float* channels[] = { left.data(), right.data() };
    model->process (channels, 65536);
    EXPECT_TRUE (isCleanSample (left[65535]));
    EXPECT_EQ (heapBytesInUse(), withAudio) << "a whole block takes no more";
}

// A call runs in parts of bounded length; how long the parts are never shows
// in the output, also while coefficients glide and sections fade.
TEST (ModelResources, PartLengthDoesNotChangeTheOutput)
{
    std::mt19937 rng (3);
    // The two models differ only in the last argument of settledModel, 50 against 8192. Both
    // receive identical 8192-sample calls.
    auto shortParts = settledModel (flatSet (true), 96000.0, 2, 50);
    auto longParts = settledModel (flatSet (true), 96000.0, 2, 8192);

    for (int round = 0; round < 6; ++round)
    {
        const auto set = round == 0 ? extremeSet (0, 1) : randomSet (rng);
        shortParts->updateFromParameters (set, false);
        longParts->updateFromParameters (set, false);

        auto a = sine (2, 8192, 220.0 + 100.0 * round, 96000.0);
        // A spike on channel 1 makes the two channels differ, so equal output cannot come from
        // identical inputs alone.
        a[1][17] = 0.8f;
        auto b = a;
        run (*shortParts, a, 8192);
        run (*longParts, b, 8192);
        // Outputs must match bit for bit in every round, including the glides and fades each new
        // set starts.
        ASSERT_EQ (a, b) << "round " << round;
    }
}

// The model runs its sections interleaved, sample by sample, in a pipeline.
// Run instead as the chains read, each section on the whole block through its
// own process, it must give the same bits: while settled, gliding and fading,
// for every block length, mono, stereo and three channels.
namespace
{
// Reference order: low shelf, high shelf, then low band and high band. Within a shelf the order is
// analog high pass, first- and second-order boost, the attenuation mix, then the two cuts.
void processSectionBySection (PassiveEQModel& m, Channels& audio, int offset, int n)
{
    std::vector<float*> ch;
    for (auto& c : audio)
        ch.push_back (c.data() + offset);

    const auto mixRuns = [] (ShelfChain& chain)
    {
        // The attenuation mix runs while its target is at least 0.5 or its fade still has steps
        // left.
        return chain.attenFilter.enable.target >= 0.5 || chain.attenFilter.enable.stepsLeft != 0;
    };

    const auto shelf = [&] (ShelfChain& chain)
    {
        const auto runs = mixRuns (chain);
        std::vector<float> dry ((size_t) n), atten ((size_t) n);
        // Both gain ramps are rendered for all n samples before the filters run, so they advance
        // whether or not the mix runs.
        chain.dryGain.render (dry.data(), n);
        chain.attenGain.render (atten.data(), n);

        chain.analogHighPass.process (ch.data(), n);
        chain.boostFirstOrder.process (ch.data(), n);
        chain.boostSecondOrder.process (ch.data(), n);

        if (runs)
        {
            Channels copy;
            std::vector<float*> copyPointers;
            for (auto* c : ch)
                copy.emplace_back (c, c + n);
            for (auto& c : copy)
                copyPointers.push_back (c.data());

            chain.attenFilter.process (copyPointers.data(), n);

            for (size_t c = 0; c < ch.size(); ++c)
                for (int i = 0; i < n; ++i)
                    ch[c][i] = copy[c][(size_t) i] * atten[(size_t) i] + ch[c][i] * dry[(size_t) i];
        }
        else
        {
            chain.attenFilter.process (ch.data(), n); // skipped: only its flush runs
        }

        chain.cut1.process (ch.data(), n);
        chain.cut2.process (ch.data(), n);
    };

    shelf (m.lowShelf);
    shelf (m.highShelf);

    for (auto* band : { &m.lowBand, &m.highBand })
    {
        band->analogHighPass.process (ch.data(), n);
        band->boost.process (ch.data(), n);
        band->atten.process (ch.data(), n);
    }

    // Any sample smaller in size than FLT_MIN is set to zero, keeping its sign, so the reference
    // can match the pipeline's output bit for bit.
    for (auto* c : ch)
        for (int i = 0; i < n; ++i)
            if (std::abs (c[i]) < std::numeric_limits<float>::min())
                c[i] = std::copysign (0.0f, c[i]);
}
} // namespace

TEST (ModelResources, PipelineMatchesSectionBySection)
{
    const int blockSizes[] = { 1, 5, 17, 18, 64, 255, 256, 257, 600, 2048 };

    for (auto channels : { 1, 2, 3 })
    {
        // Each channel count gets its own seed, so the three runs draw different block sizes and
        // noise.
        std::mt19937 rng (11 + (unsigned) channels);
        auto pipelined = settledModel (extremeSet (0, 0), 48000.0, channels, 2048);
        auto reference = settledModel (extremeSet (0, 0), 48000.0, channels, 2048);
        std::uniform_real_distribution<float> noise (-0.7f, 0.7f);

        for (int round = 0; round < 40; ++round)
        {
            if (round % 4 == 0)
            {
                // Every fourth round changes the set in both models. Rounds that are multiples of
                // 8 use an extreme set: round 0 gives extremeSet(2, 1), round 8 gives
                // extremeSet(0, 0), round 16 gives extremeSet(2, 0) and round 24 gives
                // extremeSet(0, 1). The other change rounds use a random set.
                const auto set = round % 8 == 0 ? extremeSet (round % 16 == 0 ? 2 : 0, round % 3 == 0 ? 1 : 0) : randomSet (rng);
                pipelined->updateFromParameters (set, false);
                reference->updateFromParameters (set, false);
            }

            const auto n = blockSizes[rng() % 10];
            Channels a ((size_t) channels, std::vector<float> ((size_t) n));
            for (auto& c : a)
                for (auto& x : c)
                    x = noise (rng);
            auto b = a;

            // The pipelined model gets the whole block in one call, while the reference runs each
            // section over the same n samples at offset 0.
            run (*pipelined, a, n);
            processSectionBySection (*reference, b, 0, n);
            ASSERT_EQ (a, b) << channels << " channels, round " << round << ", " << n << " samples";
        }
    }
}
