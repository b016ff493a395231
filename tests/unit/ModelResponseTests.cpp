// Magnitude responses of whole settings, measured from the model's impulse
// response and compared with the analog prototypes of the modelled networks.

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace modeltest;

namespace
{
// Low side: 10 nF and 5 nF, q set by Ra. High side: 1 nF and 0.45 nF, q set by Ra + Rb.
Corner lowSallenKey (double ra, double rb) { return networkCorner (ra, rb, 10e-9, 5e-9, ra * 15e-9); }
Corner highSallenKey (double ra, double rb) { return networkCorner (ra, rb, 1e-9, 0.45e-9, 0.45e-9 * (ra + rb)); }

// One setting under test: `name` labels failures through SCOPED_TRACE, `apply` changes a flat set
// into the setting, and `expected` gives the prototype's complex response at frequency f for the
// same rate the model runs at. Only the magnitude of `expected` is compared, in dB.
struct ResponseCase
{
    const char* name;
    std::function<void (MV500Data&)> apply;
    std::function<Complex (double f, double rate)> expected;
};

// Each case starts from flatSet() and changes only the fields its `apply` sets. Its `expected`
// builds the prototype from network corners and gain weights, so a wrong corner, q or weight in
// the model shows as a mismatch at some probe frequency.
const ResponseCase responseCases[] = {
    { "low boost 170 Hz, 12 dB/oct, +10 dB",
      [] (MV500Data& s) { s.LowBoostFreq = 2; s.LowBoostSlope = 1; s.LowBoostGain = 10.0; },
      [] (double f, double rate)
      {
          const auto c = lowSallenKey (95000.0, 187500.0);
          const auto w = shelfBoostWeights (10.0, 5900.0);
          // Shelf boost shape g2 / (g0 + g1·H): where the high pass H is near 0 (deep bass) the
          // level is g2/g0, and where H is near 1 it falls to g2/(g0 + g1). So the boost sits
          // below the corner and the response flattens above it.
          return w.g2 / (w.g0 + w.g1 * highPass2 (f, c.frequency, c.q, rate));
      } },
    { "high boost 4 kHz, 6 dB/oct, +8 dB",
      [] (MV500Data& s) { s.HighBoostFreq = 1; s.HighBoostSlope = 0; s.HighBoostGain = 8.0; },
      [] (double f, double rate)
      {
          // Corner of a one-pole RC network, fc = 1 / (2π·R·C), from the resistance and
          // capacitance given here.
          const auto fc = 1.0 / (2.0 * pi * 80597.01492537314 * 0.45e-9);
          const auto w = shelfBoostWeights (8.0, 3933.3333333333335);
          // Same shelf form as the low boost, but with a first-order low pass in the denominator,
          // so this boost lies above the corner.
          return w.g2 / (w.g0 + w.g1 * onePoleLowPass (f, fc, rate));
      } },
    { "low boost 85 Hz, 6 dB/oct, +14 dB, Analog",
      [] (MV500Data& s) { s.Analog = true; s.LowBoostFreq = 1; s.LowBoostSlope = 0; s.LowBoostGain = 14.0; },
      [] (double f, double rate)
      {
          const auto fc = 1.0 / (2.0 * pi * 375000.0 * 5e-9);
          const auto w = shelfBoostWeights (14.0, 3933.3333333333335);
          // With Analog set, a first-order high pass at 10 Hz stands in series, outside the shelf,
          // multiplying the whole boost response.
          return onePoleHighPass (f, 10.0, rate) * w.g2 / (w.g0 + w.g1 * onePoleHighPass (f, fc, rate));
      } },
    { "cuts 85 Hz 24 dB/oct and 8 kHz 12 dB/oct, atten -6 dB and -9 dB",
      [] (MV500Data& s)
      {
          s.LowAttenFreq = 3; s.LowAttenSlope = 1; s.LowAttenGain = -6.0;
          s.HighAttenFreq = 1; s.HighAttenSlope = 0; s.HighAttenGain = -9.0;
      },
      [] (double f, double rate)
      {
          const auto low = lowSallenKey (190000.0, 375000.0);
          const auto high = highSallenKey (19879.518072289156, 39759.03614457831);
          const auto aLow = attenWeight (-6.0), aHigh = attenWeight (-9.0);
          const auto lowCut = highPass2 (f, low.frequency, low.q, rate);
          // Each attenuation blends unity (1 − a) with a fixed second-order filter (60 Hz high
          // pass or 10 kHz low pass, q 2/3), so the cut approaches 1 − a deep in its stop side and
          // 1 elsewhere. The low cut is squared, two identical second-order sections in series,
          // while the high cut appears once.
          return ((1.0 - aLow) + aLow * highPass2 (f, 60.0, 2.0 / 3.0, rate)) * lowCut * lowCut
                 * ((1.0 - aHigh) + aHigh * lowPass2 (f, 10000.0, 2.0 / 3.0, rate))
                 * lowPass2 (f, high.frequency, high.q, rate);
      } },
    { "low band boost 180 Hz .. 1.2 kHz, +8 dB",
      [] (MV500Data& s) { s.LowBellLowerFreq = 2; s.LowBellUpperFreq = 3; s.LowBellMode = 0; s.LowBellGain = 8.0; },
      [] (double f, double rate)
      {
          const auto lower = networkCorner (90163.9344262295, 180327.868852459, 1e-8, 5e-9, 5e-9 * (90163.9344262295 + 180327.868852459));
          const auto upper = networkCorner (13500.0, 27586.206896551725, 1e-8, 5e-9, 13500.0 * 1.5e-8);
          // Pot resistance for this gain position; the weights g0 and g1 below follow from the
          // resistor divider around it.
          const auto pot = 15000.0; // pot position 4
          const auto rs = 7500.0 + pot;
          const auto rp = rs * 1803.27868852459 / (1803.27868852459 + rs);
          const auto g0 = 8490.990990990991 / (pot + 8490.990990990991);
          const auto g1 = pot / rs * rp / (rp + 2200.0);
          const auto g2 = 0.632183908;
          // Boost bands put the sum of the lower corner's low pass and the upper corner's high
          // pass into the denominator, so the band between the corners is lifted.
          return g2 / (g0 + g1 * (lowPass2 (f, lower.frequency, lower.q, rate) + highPass2 (f, upper.frequency, upper.q, rate)));
      } },
    { "high band atten 850 Hz .. 9 kHz, 12 dB",
      [] (MV500Data& s) { s.HighBellLowerFreq = 1; s.HighBellUpperFreq = 4; s.HighBellMode = 2; s.HighBellGain = 12.0; },
      [] (double f, double rate)
      {
          const auto lower = networkCorner (187500.0, 375000.0, 1e-9, 4.5e-10, 4.5e-10 * (187500.0 + 375000.0));
          const auto upper = networkCorner (17500.0, 34710.74380165289, 1e-9, 5e-10, 17500.0 * 1.5e-9);
          const auto pot = 5340.0; // pot position 6
          const auto d = 5660.0 - pot;
          const auto rt = pot + d;
          const auto rp = rt * 3700.0 / (rt + 3700.0);
          const auto g0 = (d + 1850.0) / (pot + d + 1850.0);
          const auto g1 = rp / (3700.0 + rp) * (pot / rt);
          const auto g2 = 12500.0 / 17900.0 + 1.0;
          // Attenuating bands use the same low pass plus high pass sum in the numerator, g2·(g0 +
          // g1·…), so the band between the corners is lowered rather than lifted.
          return g2 * (g0 + g1 * (lowPass2 (f, lower.frequency, lower.q, rate) + highPass2 (f, upper.frequency, upper.q, rate)));
      } },
    { "low band atten 110 Hz .. 500 Hz, 7 dB",
      [] (MV500Data& s) { s.LowBellLowerFreq = 1; s.LowBellUpperFreq = 1; s.LowBellMode = 2; s.LowBellGain = 7.0; },
      [] (double f, double rate)
      {
          const auto lower = networkCorner (142857.14285714287, 285714.28571428574, 1e-8, 5e-9, 5e-9 * (142857.14285714287 + 285714.28571428574));
          const auto upper = networkCorner (32000.0, 64864.86486486487, 1e-8, 5e-9, 32000.0 * 1.5e-8);
          // A half position is taken halfway between the resistances of the neighbouring
          // positions. The makeup gain g2 below interpolates its resistor the same way.
          const auto pot = 0.5 * 3200.0 + 0.5 * 3620.0; // pot position 3.5
          const auto d = 4370.0 - pot;
          const auto rt = pot + d;
          const auto rp = rt * 2900.0 / (rt + 2900.0);
          const auto g0 = (d + 1450.0) / (pot + d + 1450.0);
          const auto g1 = rp / (2900.0 + rp) * (pot / rt);
          const auto g2 = (0.5 * 7500.0 + 0.5 * 10000.0) / 17900.0 + 1.0;
          return g2 * (g0 + g1 * (lowPass2 (f, lower.frequency, lower.q, rate) + highPass2 (f, upper.frequency, upper.q, rate)));
      } },
    { "high band boost 1.2 kHz .. 4.8 kHz, +10 dB",
      [] (MV500Data& s) { s.HighBellLowerFreq = 2; s.HighBellUpperFreq = 2; s.HighBellMode = 0; s.HighBellGain = 10.0; },
      [] (double f, double rate)
      {
          const auto lower = networkCorner (129629.62962962964, 259259.25925925927, 1e-9, 4.5e-10, 4.5e-10 * (129629.62962962964 + 259259.25925925927));
          const auto upper = networkCorner (33000.0, 66666.66666666667, 1e-9, 5e-10, 33000.0 * 1.5e-9);
          const auto pot = 20000.0; // pot position 5
          const auto rs = 7900.0 + pot;
          const auto rp = rs * 1803.27868852459 / (1803.27868852459 + rs);
          const auto g0 = 8890.990990990991 / (pot + 8890.990990990991);
          const auto g1 = pot / rs * rp / (rp + 2200.0);
          const auto g2 = 0.5747126437;
          return g2 / (g0 + g1 * (lowPass2 (f, lower.frequency, lower.q, rate) + highPass2 (f, upper.frequency, upper.q, rate)));
      } },
};

// Probe points across the audio band and beyond. Any probe above 0.45·rate is skipped, e.g. at
// 44.1 kHz the limit is 19845 Hz, so 19000 Hz is measured but 30000 and 40000 Hz are not.
const double probeFrequencies[] = { 20, 40, 63, 100, 170, 300, 500, 800, 1200, 2000, 3000, 4500,
                                    6500, 8000, 10000, 12000, 15000, 19000, 30000, 40000 };
} // namespace

class ModelResponse : public ::testing::TestWithParam<double>
{
};

TEST_P (ModelResponse, WholeSettingsMatchTheirAnalogPrototypes)
{
    const auto rate = GetParam();

    for (const auto& c : responseCases)
    {
        SCOPED_TRACE (c.name);
        // Every case starts from the same flat set, so only the fields `apply` changes differ from
        // flat.
        auto set = flatSet();
        c.apply (set);
        auto model = settledModel (set, rate);

        // A two-channel impulse of 65536 samples is passed through the model in 512-sample blocks.
        // The result is the impulse response the magnitudes are read from.
        auto audio = impulse (2, 65536);
        run (*model, audio, 512);
        // Both channels must come out identical, which is why only channel 0 is measured
        // afterwards.
        ASSERT_EQ (audio[0], audio[1]);

        double largestDeviation = 0.0;

        for (auto f : probeFrequencies)
        {
            if (f > 0.45 * rate)
                continue;

            const auto measured = dB (std::abs (responseAt (audio[0], f, rate)));
            const auto expected = dB (std::abs (c.expected (f, rate)));
            // Model and prototype must agree within 0.01 dB at every probe that is kept.
            EXPECT_NEAR (measured, expected, 0.01) << "at " << f << " Hz";
            // This tracks the prototype's largest |dB| over the probes, not the measurement's.
            largestDeviation = std::max (largestDeviation, std::abs (expected));
        }

        // Each case must move the expected response by more than 3 dB somewhere, so a setting the
        // model ignores cannot pass merely by matching a flat prototype.
        EXPECT_GT (largestDeviation, 3.0) << "the setting should shape the response";
    }
}

// The same cases run at 44.1, 48 and 96 kHz; every helper takes the rate.
INSTANTIATE_TEST_SUITE_P (Rates, ModelResponse, ::testing::Values (44100.0, 48000.0, 96000.0));

//==============================================================================
TEST (ModelResponse, FlatSettingPassesTheSignalBitForBit)
{
    // The flat set must pass audio unchanged both with and without Analog.
    for (auto analog : { false, true })
    {
        // Bands at "Lin" are out whatever their gains and corners say.
        auto set = flatSet (analog);
        set.LowBellGain = 14.0;
        set.LowBellLowerFreq = 3;
        set.HighBellGain = 9.5;
        set.HighBellUpperFreq = 5;
        auto model = settledModel (set, 48000.0);
        auto audio = sine (2, 4096, 997.0, 48000.0);
        // A spike on channel 1 alone makes the channels differ, so any crosstalk between them
        // would also break the exact match below.
        audio[1][100] = 0.9f;
        const auto input = audio;
        run (*model, audio, 512);
        // Equality is exact, sample for sample, not within a tolerance.
        EXPECT_EQ (audio, input);
    }
}

TEST (ModelResponse, ZeroDecibelBoostIsALevelOfMinus0062dB)
{
    auto set = flatSet();
    set.LowBoostFreq = 1;
    auto model = settledModel (set, 48000.0);
    // One impulse channel is duplicated to make the two-channel buffer.
    auto audio = impulse (1, 16384);
    audio.push_back (audio[0]);
    run (*model, audio, 512);

    // A boost frequency selected at 0 dB gain still gives a flat level of 20·log10(140/141) ≈
    // −0.0618 dB. It must hold within 1e-4 dB from 30 Hz to 15 kHz.
    for (auto f : { 30.0, 85.0, 1000.0, 15000.0 })
        EXPECT_NEAR (dB (std::abs (responseAt (audio[0], f, 48000.0))), 20.0 * std::log10 (140.0 / 141.0), 1e-4);
}

// A gain change glides: the level of a 100 Hz tone moves from the old to the new
// setting over 100 ms, and stands still once the ramps have run.
TEST (ModelResponse, ParameterChangeGlidesOver100ms)
{
    const auto rate = 48000.0;
    auto set = flatSet();
    set.LowBoostFreq = 2;
    set.LowBoostSlope = 1;
    auto model = settledModel (set, rate);

    // 9600 samples are 200 ms at 48 kHz. The old level is measured over the second 100 ms only,
    // once any start-up has passed.
    auto before = sine (2, 9600, 100.0, rate);
    run (*model, before, 480);
    const auto oldLevel = rms (before[0].data() + 4800, 4800);

    set.LowBoostGain = 12.0;
    // The new gain is handed over with false, the path whose glide this test measures.
    model->updateFromParameters (set, false);
    // 400 ms of tone after the change, long enough to read levels up to 350 ms plus one window.
    auto after = sine (2, 4 * 4800, 100.0, rate);
    run (*model, after, 480);

    const auto window = 480; // 10 ms, one period of 100 Hz
    // At 48 kHz a millisecond is 48 samples, so levelAt(ms) is the RMS of the 10 ms window
    // starting ms milliseconds after the change.
    const auto levelAt = [&] (int ms) { return rms (after[0].data() + ms * 48, window); };
    const auto newLevel = levelAt (300);

    // A 12 dB boost at 100 Hz must at least double the tone's RMS; the bound is kept loose on
    // purpose against the exact shelf shape.
    EXPECT_GT (newLevel / oldLevel, 2.0);
    // Windows at 200 and 350 ms agree with the one at 300 ms within 0.1%, so the glide is over
    // well before 200 ms.
    EXPECT_NEAR (levelAt (200), newLevel, newLevel * 1e-3);
    EXPECT_NEAR (levelAt (350), newLevel, newLevel * 1e-3);

    auto previous = levelAt (0);
    EXPECT_GT (previous, oldLevel);
    // The first 10 ms window has already moved above the old level but covers less than a quarter
    // of the way to the new one, so there is no jump.
    EXPECT_LT (previous, oldLevel + 0.25 * (newLevel - oldLevel));

    // From 10 to 90 ms each window must be louder than the one before it and never more than 2%
    // above the final level.
    for (int ms = 10; ms <= 90; ms += 10)
    {
        const auto level = levelAt (ms);
        EXPECT_GT (level, previous) << ms << " ms";
        EXPECT_LT (level, newLevel * 1.02) << ms << " ms";
        previous = level;
    }
}

// Slope and band-mode changes hand over between two sections over one ramp
// length: no step in the output, and the new section alone afterwards.
TEST (ModelResponse, SlopeAndBandModeChangesCrossfade)
{
    const auto rate = 48000.0;
    // 4800 samples are 100 ms at 48 kHz, one ramp length; the tone below runs for two of them.
    const auto length = 4800u;

    struct Change
    {
        const char* name;
        std::function<void (MV500Data&)> from, to;
        std::function<bool (PassiveEQModel&)> handedOver;
    };

    const Change changes[] = {
        { "slope 6 to 12",
          [] (MV500Data& s) { s.LowBoostFreq = 2; s.LowBoostSlope = 0; s.LowBoostGain = 12.0; },
          [] (MV500Data& s) { s.LowBoostSlope = 1; },
          [] (PassiveEQModel& m) { return m.lowShelf.boostFirstOrder.enable.target == 0.0 && m.lowShelf.boostSecondOrder.enable.target == 1.0; } },
        { "band Boost to Atten",
          [] (MV500Data& s) { s.HighBellLowerFreq = 2; s.HighBellUpperFreq = 3; s.HighBellMode = 0; s.HighBellGain = 10.0; },
          [] (MV500Data& s) { s.HighBellMode = 2; },
          [] (PassiveEQModel& m) { return m.highBand.boost.enable.target == 0.0 && m.highBand.atten.enable.target == 1.0; } },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        auto set = flatSet();
        change.from (set);
        auto model = settledModel (set, rate);
        change.to (set);
        model->updateFromParameters (set, false);
        // Right after the update, the enable targets must already show the old section fading out
        // and the new one fading in.
        ASSERT_TRUE (change.handedOver (*model));

        auto audio = sine (2, (int) length * 2, 150.0, rate, 0.25f);
        run (*model, audio, 256);

        // A 150 Hz tone at 0.25 moves by at most 0.005 per sample; allow for the boost.
        for (size_t i = 1; i < audio[0].size(); ++i)
            ASSERT_LT (std::abs (audio[0][i] - audio[0][i - 1]), 0.05f) << "at sample " << i;

        // After two ramp lengths, every section's enable ramp has no steps left.
        model->forEachSection ([] (auto& section) { EXPECT_EQ (section.enable.stepsLeft, 0u); });
    }
}

//==============================================================================
// Without oversampling at 22.05 kHz the 12 kHz cut's corner (11743.5 Hz) lies
// above half the rate, where its filter would be unstable. It stays out; the
// lower cuts work, and a higher rate brings it back without a forced update.
TEST (ModelResponse, HighCutAboveHalfTheRateIsSwitchedOut)
{
    for (auto slope : { 0, 1 })
    {
        auto set = flatSet();
        set.HighAttenFreq = 3;
        set.HighAttenSlope = slope;
        auto model = settledModel (set, 22050.0);

        // At 22.05 kHz both high cut sections have their targets at zero, for either slope.
        EXPECT_EQ (model->highShelf.cut1.enable.target, 0.0);
        EXPECT_EQ (model->highShelf.cut2.enable.target, 0.0);

        auto audio = sine (2, 22050, 5000.0, 22050.0);
        const auto input = audio;
        run (*model, audio, 512);
        // With both cuts out and everything else flat, a 5 kHz tone passes bit for bit.
        EXPECT_EQ (audio, input);

        set.HighAttenFreq = 2; // 10345 Hz: still below 11025 Hz
        model->updateFromParameters (set, false);
        run (*model, audio, 512);
        // After the move to 10345 Hz and processing, cut1 is back in, and the output below must
        // stay finite.
        EXPECT_EQ (model->highShelf.cut1.enable.target, 1.0);

        for (float x : audio[0])
            ASSERT_TRUE (std::isfinite (x));

        set.HighAttenFreq = 3;
        model->updateFromParameters (set, false);
        // Preparing again at 44.1 kHz, followed by an ordinary update, brings the 12 kHz cut back.
        // cut2 returns only with slope 1, the setting that uses it.
        model->prepare (2, 1024, 44100.0);
        model->updateFromParameters (set, false);
        EXPECT_EQ (model->highShelf.cut1.enable.target, 1.0);
        EXPECT_EQ (model->highShelf.cut2.enable.target, slope == 1 ? 1.0 : 0.0);
    }
}
