// The section machinery (ramps, enable crossfade, skip, flush, parts) and the
// section kinds on their own.

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace modeltest;

namespace
{
// Returns length samples drawn uniformly from [-0.5, 0.5) by a Mersenne Twister seeded with seed,
// so one seed always gives the same block and different seeds give different channels.
std::vector<float> noise (int length, unsigned seed = 1)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> v ((size_t) length);

    for (auto& x : v)
        x = dist (rng);

    return v;
}

// Wraps the vector's buffer in a one-element channel array and processes the whole vector in a
// single call, so the section sees one channel.
template <typename Section>
void processMono (Section& section, std::vector<float>& audio)
{
    float* p = audio.data();
    section.process (&p, (int) audio.size());
}

// Builds one pointer per channel and processes them all in one call; the length comes from the
// first channel, so audio must not be empty and every channel must be at least that long.
template <typename Section>
void run (Channels& audio, Section& section)
{
    std::vector<float*> pointers;

    for (auto& c : audio)
        pointers.push_back (c.data());

    section.process (pointers.data(), (int) audio[0].size());
}

// Fills the four design fields the sections read; response is a plain integer so tests can loop
// over response numbers.
SectionSettings design (int32_t response, double frequency, double q, double gain = 1.0)
{
    SectionSettings s;
    s.response = response;
    s.frequency = frequency;
    s.q = q;
    s.gain = gain;
    return s;
}
} // namespace

// Each response of the state-variable design against its analog prototype
// (bilinear with the corner prewarped; the shelves move their corner by the root of A).
TEST (ModelSections, StateVariableResponsesMatchTheirPrototypes)
{
    // k is the prototype's damping 1 / q (1.25 here); A is the root of the gain, so a gain of 2
    // gives A of about 1.414.
    const auto rate = 48000.0, fc = 1000.0, q = 0.8, gain = 2.0;
    const auto k = 1.0 / q, A = std::sqrt (gain);

    // Indexed by response number, so the order must follow the section's numbering: 0 low-pass, 1
    // high-pass, 2 the bell (A / q over 1 / (qA), which peaks at A squared, the gain), 5
    // band-pass, 6 notch, 3 and 4 the shelves with s scaled by the root of A.
    const std::function<Complex (Complex)> prototypes[] = {
        [&] (Complex s) { return 1.0 / (s * s + k * s + 1.0); },
        [&] (Complex s) { return s * s / (s * s + k * s + 1.0); },
        [&] (Complex s) { return (s * s + A / q * s + 1.0) / (s * s + s / (q * A) + 1.0); },
        [&] (Complex s) { s *= std::sqrt (A); return (s * s + k * A * s + A * A) / (s * s + k * s + 1.0); },
        [&] (Complex s) { s /= std::sqrt (A); return (A * A * s * s + k * A * s + 1.0) / (s * s + k * s + 1.0); },
        [&] (Complex s) { return s / (s * s + k * s + 1.0); },
        [&] (Complex s) { return (s * s + 1.0) / (s * s + k * s + 1.0); },
        [&] (Complex s) { return (s * s - 1.0) / (s * s + k * s + 1.0); },
    };

    for (int32_t response = 0; response < 8; ++response)
    {
        SCOPED_TRACE (response);
        // A fresh section for each response, so no state carries over from the previous one.
        SVFSection section (design (response, fc, q, gain));
        section.prepare (1, 4096, rate);

        // A unit impulse, so after processing h is the impulse response; its length must let the
        // response decay far below the 2e-5 tolerance before it is cut off.
        auto h = std::vector<float> (16384, 0.0f);
        h[0] = 1.0f;
        processMono (section, h);

        // The frequencies run from far below to near half the rate, with 990 Hz just under the
        // corner; the reference is the prototype at the prewarped s from bilinearS.
        for (auto f : { 50.0, 300.0, 700.0, 990.0, 1500.0, 4000.0, 12000.0, 21000.0 })
            EXPECT_LT (std::abs (responseAt (h, f, rate) - prototypes[response] (bilinearS (f, fc, rate))), 2e-5) << f << " Hz";
    }
}

TEST (ModelSections, NeutralBoostAndBandSectionsPassTheirInputExactly)
{
    // Takes the section by value, so every call works on its own copy; the output must equal the
    // input bit for bit, not just closely.
    const auto check = [] (auto section)
    {
        section.prepare (1, 512, 44100.0);
        auto audio = noise (2000);
        const auto input = audio;
        processMono (section, audio);
        EXPECT_EQ (audio, input);
    };

    // Each design leaves gain at its default of 1, the neutral setting these four sections are
    // expected to pass through unchanged.
    check (FirstOrderBoost (design (0, 1000.0, 1.0)));
    check (SecondOrderBoost (design (1, 1000.0, 1.0)));
    check (BellBoost (design (0, 1000.0, 1.0)));
    check (BellAtten (design (0, 1000.0, 1.0)));
}

// Switched out and settled: the audio passes bit for bit and the states stand still.
TEST (ModelSections, SettledOutSectionLeavesAudioAndStatesUntouched)
{
    SVFSection section (design (SVFResponse::lowPass, 2000.0, 0.7));
    section.prepare (2, 512, 48000.0);

    // The first block gives the states nonzero values from noise, so the later check that they
    // stand still means something.
    Channels audio { noise (512, 1), noise (512, 2) };
    run (audio, section);
    section.setEnabled (false);

    // Ten blocks of 512 are 5120 samples, more than the 4800-step enable ramp at 48 kHz, so the
    // crossfade has ended.
    for (int i = 0; i < 10; ++i)
        run (audio, section);

    // Fresh noise with new seeds goes through the settled-out section; it must come out unchanged,
    // and the sampled states must keep their snapshot values.
    const auto states = section.states;
    auto fresh = Channels { noise (512, 3), noise (512, 4) };
    const auto input = fresh;
    run (fresh, section);

    EXPECT_EQ (fresh, input);
    EXPECT_EQ (section.states[0].s1, states[0].s1);
    EXPECT_EQ (section.states[1].s2, states[1].s2);
}

// Fading out over one ramp length: output x e + input x (1 - e), e falling
// linearly, while the section's own filter keeps running.
TEST (ModelSections, EnableFadeCrossfadesWithTheInput)
{
    const auto rate = 48000.0;
    SVFSection fading (design (SVFResponse::lowPass, 2000.0, 0.7));
    SVFSection staying (design (SVFResponse::lowPass, 2000.0, 0.7));
    fading.prepare (1, 1000, rate);
    staying.prepare (1, 1000, rate);
    // Disabled before any audio, so the fade starts on the first sample; its twin stays enabled
    // and gives the fully filtered signal.
    fading.setEnabled (false);

    // 6000 samples outlast the 4800-step ramp, so the tail checks the fully-out part, where the
    // output must equal the input.
    const auto input = noise (6000);
    auto faded = input, full = input;
    processMono (fading, faded);
    processMono (staying, full);

    for (size_t i = 0; i < input.size(); ++i)
    {
        // The ramp steps before each sample is used: i = 0 gives e = 0.99979, i = 2399 gives 0.5,
        // and from i = 4799 on the clamp holds e at 0.
        const auto e = std::max (0.0, 1.0 - (double) (i + 1) / 4800.0);
        ASSERT_NEAR (faded[i], full[i] * e + input[i] * (1.0 - e), 1e-6) << "at " << i;
    }

    // Equal states show that the fading section's filter ran through the whole fade just like the
    // enabled twin's.
    EXPECT_EQ (fading.states[0].s1, staying.states[0].s1);
}

TEST (ModelSections, CoefficientChangeWithinAMicroSnapsAndLargerOnesGlide)
{
    SVFSection section (design (SVFResponse::lowPass, 1000.0, 0.7));
    section.prepare (1, 512, 48000.0);

    // A shift of 1e-5 Hz changes the coefficients so little that they jump straight to their
    // targets, leaving nothing to glide.
    section.setDesign (design (SVFResponse::lowPass, 1000.00001, 0.7), true);
    for (auto& ramp : section.coefficients)
    {
        EXPECT_EQ (ramp.stepsLeft, 0u);
        EXPECT_EQ (ramp.current, ramp.target);
    }

    // Moving 1000 to 1200 Hz glides coefficient 0 over 4800 steps, a tenth of a second at 48 kHz.
    section.setDesign (design (SVFResponse::lowPass, 1200.0, 0.7), true);
    EXPECT_EQ (section.coefficients[0].stepsLeft, 4800u);
    EXPECT_EQ (section.coefficients[3].stepsLeft, 0u); // m0 of a low-pass stays 0
}

// Ramps rendered side by side give the same values, bit for bit, as each
// ramp rendered alone, whether they stop before, within or after the block.
TEST (ModelSections, RampsRenderedTogetherMatchRampsRenderedAlone)
{
    // Counts chosen around the block sizes below, so ramps finish before, inside or after a block;
    // 0 means already at target.
    const uint32_t stepsLeft[] = { 0, 1, 5, 100, 256, 300, 1000, 7, 40 };
    std::array<LinearRamp, 9> ramps {};

    for (size_t j = 0; j < ramps.size(); ++j)
    {
        // Each ramp starts at its own value and gets its own target; stepsLeft is then overwritten
        // so each one ends where the table says.
        ramps[j] = { 1000, 0, 0.1 * (double) j, 0.0, 0.0 };
        ramps[j].setTarget (-0.37 + 0.29 * (double) j);
        ramps[j].stepsLeft = stepsLeft[j];
    }

    // The ramps carry over between passes, so later passes continue from where earlier ones
    // stopped; n = 0 checks that an empty render changes nothing.
    for (auto n : { 256, 0, 3, 256 })
    {
        auto alone = ramps;
        // Both buffers start at -1, so slots past n must stay equal as well.
        std::vector<double> together (ramps.size() * 256, -1.0), expected (ramps.size() * 256, -1.0);

        for (size_t j = 0; j < ramps.size(); ++j)
            alone[j].render (expected.data() + j * 256, n);

        // Must fill the same 256-apart rows the loop above filled one ramp at a time.
        renderRamps (ramps, together.data(), 256, n);
        ASSERT_EQ (together, expected) << n;

        // The shared ramps must have advanced exactly as their separately rendered copies did.
        for (size_t j = 0; j < ramps.size(); ++j)
            ASSERT_TRUE (sameRamp (ramps[j], alone[j])) << j;
    }
}

// Silence drives every state to exactly zero: nothing subnormal is left behind.
// Checked with subnormal arithmetic on, where the decay reaches the subnormal range:
// with flush-to-zero (left on this thread by any processor made before) the products
// flush first and a state may stay at a harmless +-DBL_MIN cycle.
TEST (ModelSections, StatesBelowTheSmallestNormalDoubleAreFlushed)
{
    // Records whether subnormals were off, turns them on for the test and restores the old setting
    // on destruction, even when an assertion returns early.
    struct SubnormalsOn
    {
        const bool wereOff = juce::FloatVectorOperations::areDenormalsDisabled();
        SubnormalsOn() { juce::FloatVectorOperations::disableDenormalisedNumberSupport (false); }
        ~SubnormalsOn() { juce::FloatVectorOperations::disableDenormalisedNumberSupport (wereOff); }
    } subnormalsOn;

    BellBoost section (design (0, 100.0, 0.7));
    section.prepare (2, 512, 48000.0);
    section.setDesign (300.0, 0.66, 2000.0, 0.7, 0.5, 0.3, 0.8, true);
    section.prepare (2, 512, 48000.0);

    // 1e-310 lies below DBL_MIN (about 2.2e-308), so this plants a subnormal state; one silent
    // block must clear it to exactly 0.
    section.states[1].upper2 = 1e-310;
    Channels silence (2, std::vector<float> (512, 0.0f));
    run (silence, section);
    EXPECT_EQ (section.states[1].upper2, 0.0);

    Channels audio (2, std::vector<float> (512, 0.0f));
    // An impulse on both channels, then silence: up to 2000 blocks (1,024,000 samples) for every
    // state to decay to 0.
    audio[0][0] = audio[1][0] = 1.0f;
    bool allZero = false;

    for (int block = 0; block < 2000 && ! allZero; ++block)
    {
        run (audio, section);
        // Cleared after each run, so only the first block carries the impulse.
        std::fill (audio[0].begin(), audio[0].end(), 0.0f);
        std::fill (audio[1].begin(), audio[1].end(), 0.0f);
        allZero = true;

        for (const auto& s : section.states)
            for (auto v : { s.lower1, s.lower2, s.upper1, s.upper2 })
            {
                // At every block each state must be 0 or at least DBL_MIN in magnitude, so no
                // state is ever subnormal.
                ASSERT_TRUE (v == 0.0 || std::abs (v) >= DBL_MIN);
                allZero = allZero && v == 0.0;
            }
    }

    EXPECT_TRUE (allZero);
}

TEST (ModelSections, FewerChannelsKeepTheFirstChannelsStates)
{
    BellAtten section (design (0, 1000.0, 1.0));
    section.prepare (2, 256, 44100.0);
    section.setDesign (300.0, 0.66, 2000.0, 0.7, 0.8, 0.4, 1.2, true);
    Channels audio { noise (256, 5), noise (256, 6) };
    run (audio, section);
    const auto first = section.states[0];

    // Preparing with one channel shrinks the states to one but keeps the first channel's values
    // instead of resetting them.
    section.prepare (1, 256, 44100.0);
    ASSERT_EQ (section.states.size(), 1u);
    EXPECT_EQ (section.states[0].lower1, first.lower1);
    EXPECT_EQ (section.states[0].upper2, first.upper2);
}

//==============================================================================
TEST (BandSections, WithoutFeedbackWeightTheyAreConstantGains)
{
    BellBoost boost (design (0, 1000.0, 1.0));
    BellAtten atten (design (0, 1000.0, 1.0));
    // With the sixth design value at 0, each section acts as a constant gain made of the fifth and
    // seventh values.
    boost.setDesign (300.0, 0.66, 2000.0, 0.7, 2.0, 0.0, 0.5, true);
    atten.setDesign (300.0, 0.66, 2000.0, 0.7, 2.0, 0.0, 0.3, true);
    boost.prepare (1, 512, 44100.0);
    atten.prepare (1, 512, 44100.0);

    const auto input = noise (1000);
    auto boosted = input, attenuated = input;
    processMono (boost, boosted);
    processMono (atten, attenuated);

    for (size_t i = 0; i < input.size(); ++i)
    {
        // For input 0.2 the boost gives 0.5 x 0.2 / 2 = 0.05 and the attenuator gives (float) (0.3
        // x 0.2) x 2 = 0.12; the attenuator rounds to float between its two products, so exact
        // equality needs that order.
        ASSERT_EQ (boosted[i], (float) (0.5 * input[i] / 2.0));
        ASSERT_EQ (attenuated[i], (float) ((double) (float) (0.3 * input[i]) * 2.0));
    }
}

TEST (BandSections, NetworkCornersFollowTheComponents)
{
    PassiveEQModel model;
    // The first four component values give sqrt (250000 x 500000 x 1e-8 x 5e-9) = 0.0025 s, so the
    // lower corner is 1 / (2 pi x 0.0025), about 63.66 Hz; q of 2/3 means a Q denominator of
    // 0.00375.
    model.setBellBoost (model.lowBand.boost, 250000.0, 500000.0, 1e-8, 5e-9, 54000.0, 111111.11111111111, 1e-8, 5e-9, 1.0, 0.2, 1.0);

    const auto& s = model.lowBand.boost;
    EXPECT_NEAR (s.settings.frequency, 1.0 / (2.0 * pi * 0.0025), 1e-9);
    EXPECT_NEAR (s.settings.frequency, 63.66, 0.005);
    EXPECT_NEAR (s.settings.q, 2.0 / 3.0, 1e-12);
    // The second four give a time constant of sqrt (3e-7), about 5.477e-4 s, so the upper corner
    // is about 290.6 Hz.
    EXPECT_NEAR (s.upperFrequency, 290.6, 0.05);
}

// An upper corner at or above half the rate only switches the section out; its
// coefficients stay. Valid values later bring it back with the new ones.
TEST (BandSections, CornerAboveHalfTheRateSwitchesTheSectionOut)
{
    PassiveEQModel model;
    // At 22050 Hz half the rate is 11025 Hz; setUpper changes only the resistor pair of the upper
    // corner.
    model.prepare (2, 512, 22050.0);
    auto& section = model.highBand.boost;
    const auto setUpper = [&] (double r1, double r2)
    {
        model.setBellBoost (section, 187500.0, 375000.0, 1e-9, 4.5e-10, r1, r2, 1e-9, 5e-10, 0.8, 0.2, 0.9);
    };

    setUpper (26000.0, 51851.851851851854); // 6130 Hz
    ASSERT_EQ (section.enable.target, 1.0);
    // A copy taken while the section is in, to show that the out-of-range call leaves every ramp
    // as it was.
    const auto before = section.coefficients;

    setUpper (12500.0, 25327.510917030566); // 12650 Hz, above 11025 Hz
    EXPECT_EQ (section.enable.target, 0.0);

    for (size_t j = 0; j < before.size(); ++j)
        EXPECT_TRUE (sameRamp (section.coefficients[j], before[j])) << j;

    setUpper (17500.0, 34710.74380165289); // 9132 Hz
    EXPECT_EQ (section.enable.target, 1.0);
    // Coming back in takes the new design, so at least coefficient 9 gets a target different from
    // the stored one.
    EXPECT_NE (section.coefficients[9].target, before[9].target);
}
