// How a parameter set moves the model: switch tables, pot tapers, weights,
// change caches and the hand-over between sections.

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace
{
// Applies a set and returns the same model, so a test can update and inspect it in one expression.
// force is passed through.
PassiveEQModel& updated (PassiveEQModel& model, const MV500Data& set, bool force = false)
{
    model.updateFromParameters (set, force);
    return model;
}

// Starts from flatSet (true) and engages every section: both boosts and both cuts at valid switch
// indices, the low band in mode 0 at 3.5 dB and the high band in mode 2 at 4 dB.
MV500Data everythingEngaged()
{
    auto s = flatSet (true);
    s.LowBoostFreq = 3; s.LowBoostSlope = 1; s.LowBoostGain = 8.5;
    s.LowAttenFreq = 4; s.LowAttenSlope = 1; s.LowAttenGain = -9.0;
    s.LowBellLowerFreq = 4; s.LowBellUpperFreq = 5; s.LowBellMode = 0; s.LowBellGain = 3.5;
    s.HighBellLowerFreq = 0; s.HighBellUpperFreq = 3; s.HighBellMode = 2; s.HighBellGain = 4.0;
    s.HighBoostFreq = 0; s.HighBoostSlope = 0; s.HighBoostGain = 3.5;
    s.HighAttenFreq = 2; s.HighAttenSlope = 1; s.HighAttenGain = -12.0;
    return s;
}
} // namespace

TEST (ModelNetworks, BoostCornersFollowTheSwitchTables)
{
    struct Row { bool low; int index; double sixDb, twelveDb, tolerance; };
    const Row rows[] = {
        { true, 1, 84.88, 84.32, 0.005 }, { true, 2, 169.77, 168.64, 0.005 },
        { true, 3, 340.45, 339.54, 0.005 }, { true, 4, 664.25, 663.70, 0.005 },
        { false, 0, 2750.8, 2609.7, 0.05 }, { false, 1, 4388.2, 4191.2, 0.05 },
        { false, 2, 6969.5, 6611.9, 0.05 }, { false, 3, 10610.3, 10065.8, 0.05 },
    };

    for (const auto& row : rows)
    {
        for (auto slope : { 0, 1 })
        {
            SCOPED_TRACE (testing::Message() << (row.low ? "low " : "high ") << row.index << " slope " << slope);
            PassiveEQModel model;
            auto set = flatSet();
            (row.low ? set.LowBoostFreq : set.HighBoostFreq) = row.index;
            (row.low ? set.LowBoostSlope : set.HighBoostSlope) = slope;
            updated (model, set, true);

            // Slope 0 engages the first-order boost section and slope 1 the second-order one. The
            // other section's enable target is 0, so exactly one of the pair targets 1.
            auto& shelf = row.low ? model.lowShelf : model.highShelf;
            const auto& engaged = slope == 0 ? shelf.boostFirstOrder.settings : shelf.boostSecondOrder.settings;
            EXPECT_NEAR (engaged.frequency, slope == 0 ? row.sixDb : row.twelveDb, row.tolerance);
            EXPECT_EQ (shelf.boostFirstOrder.enable.target, slope == 0 ? 1.0 : 0.0);
            EXPECT_EQ (shelf.boostSecondOrder.enable.target, slope == 0 ? 0.0 : 1.0);
        }
    }
}

TEST (ModelNetworks, CutCornersAndQFollowTheSwitchTables)
{
    struct Row { bool low; int index; double corner, q, tolerance; };
    const Row rows[] = {
        { true, 1, 39.79, 0.667, 0.005 }, { true, 2, 58.65, 0.670, 0.005 },
        { true, 3, 84.32, 0.662, 0.005 }, { true, 4, 117.88, 0.667, 0.005 },
        { false, 0, 6710.6, 0.703, 0.05 }, { false, 1, 8439.0, 0.703, 0.05 },
        { false, 2, 10345.4, 0.703, 0.05 }, { false, 3, 11743.5, 0.703, 0.05 },
    };

    for (const auto& row : rows)
    {
        for (auto slope : { 0, 1 })
        {
            SCOPED_TRACE (testing::Message() << (row.low ? "low " : "high ") << row.index << " slope " << slope);
            PassiveEQModel model;
            auto set = flatSet();
            (row.low ? set.LowAttenFreq : set.HighAttenFreq) = row.index;
            (row.low ? set.LowAttenSlope : set.HighAttenSlope) = slope;
            updated (model, set, true);

            const auto& shelf = row.low ? model.lowShelf : model.highShelf;

            // Both cut sections of a shelf share one corner and Q. The low shelf uses a high-pass
            // response, the high shelf a low-pass one.
            for (const auto* cut : { &shelf.cut1, &shelf.cut2 })
            {
                EXPECT_NEAR (cut->settings.frequency, row.corner, row.tolerance);
                EXPECT_NEAR (cut->settings.q, row.q, 0.0005);
                EXPECT_EQ (cut->settings.response, row.low ? SVFResponse::highPass : SVFResponse::lowPass);
            }

            EXPECT_EQ (shelf.cut1.enable.target, 1.0);
            // The second cut is switched in only at slope 1, cascading both sections. Slope 0
            // leaves cut1 alone.
            EXPECT_EQ (shelf.cut2.enable.target, slope == 1 ? 1.0 : 0.0);
        }
    }
}

TEST (ModelNetworks, BandCornersFollowTheSwitchTables)
{
    const double lowLower[] = { 63.7, 111.4, 176.5, 321.2, 439.9, 621.3 };
    const double lowUpper[] = { 290.6, 494.0, 837.0, 1166.3, 1675.1, 2327.9 };
    const double highLower[] = { 640.6, 894.7, 1294.2, 1794.3, 2572.4, 3385.8 };
    const double highUpper[] = { 2399.4, 3183.1, 4798.7, 6130.1, 9132.4, 12649.8 };

    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (i);
        PassiveEQModel model;
        auto set = flatSet();
        set.LowBellMode = 0;
        // Lower and upper switches take the same row i. The low band is read from its boost
        // section (mode 0) and the high band from its atten section (mode 2), the section each
        // mode engages.
        set.LowBellLowerFreq = set.LowBellUpperFreq = i;
        set.HighBellMode = 2;
        set.HighBellLowerFreq = set.HighBellUpperFreq = i;
        updated (model, set, true);

        EXPECT_NEAR (model.lowBand.boost.settings.frequency, lowLower[i], 0.05);
        EXPECT_NEAR (model.lowBand.boost.upperFrequency, lowUpper[i], 0.05);
        EXPECT_NEAR (model.highBand.atten.settings.frequency, highLower[i], 0.05);
        EXPECT_NEAR (model.highBand.atten.upperFrequency, highUpper[i], 0.05);
    }
}

TEST (ModelNetworks, BoostPotTaperSetsTheLoopWeights)
{
    struct Case { int slope; double gain, shunt, pot; };
    const Case cases[] = { { 0, 0.0, 3933.3333333333335, 0.0 }, { 0, 20.0, 3933.3333333333335, 31280.0 },
                           { 1, 0.0, 5900.0, 0.0 }, { 1, 20.0, 5900.0, 31280.0 } };

    for (const auto& c : cases)
    {
        PassiveEQModel model;
        auto set = flatSet();
        set.LowBoostFreq = 1;
        set.LowBoostSlope = c.slope;
        set.LowBoostGain = c.gain;
        updated (model, set);

        // r = pot + shunt. At slope 0 and 0 dB the pot is 0, so g0 = 1, g1 = 0 and g2 = 3933.33 /
        // (28.10 + 3933.33) ≈ 0.9929. At 20 dB, r = 35213.33, g0 ≈ 0.1117 and g1 ≈ 0.8883.
        const auto r = c.pot + c.shunt;
        const auto& s = model.lowShelf;
        const auto g0 = c.slope == 0 ? s.boostFirstOrder.g0 : s.boostSecondOrder.g0;
        const auto g1 = c.slope == 0 ? s.boostFirstOrder.g1 : s.boostSecondOrder.g1;
        const auto g2 = c.slope == 0 ? s.boostFirstOrder.g2 : s.boostSecondOrder.g2;
        EXPECT_NEAR (g0, c.shunt / r, 1e-9);
        EXPECT_NEAR (g1, 1.0 - c.shunt / r, 1e-9);
        EXPECT_NEAR (g2, c.shunt / (r / 140.0 + c.shunt), 1e-9);
    }
}

TEST (ModelNetworks, AttenGainsSetTheMixWeights)
{
    PassiveEQModel model;
    auto set = flatSet();
    set.LowAttenGain = -12.0;
    updated (model, set);

    // -12 dB is 10^(-12/20) = 10^-0.6 ≈ 0.251. The atten weight is therefore 0.88 × 0.749 ≈ 0.659
    // and the dry weight about 0.341.
    const auto a = 0.88 - 0.88 * std::pow (10.0, -0.6);
    EXPECT_DOUBLE_EQ (model.lowShelf.attenGain.target, a);
    EXPECT_DOUBLE_EQ (model.lowShelf.dryGain.target, 1.0 - a);
    // The untouched high shelf at 0 dB keeps an atten weight of 0, a dry weight of 1 and its
    // filter switched out.
    EXPECT_EQ (model.highShelf.attenGain.target, 0.0);
    EXPECT_EQ (model.highShelf.dryGain.target, 1.0);
    EXPECT_EQ (model.highShelf.attenFilter.enable.target, 0.0);
    EXPECT_EQ (model.lowShelf.attenFilter.enable.target, 1.0);

    // Even a half-decibel cut switches the high atten filter in, with the weight attenWeight
    // gives.
    set.HighAttenGain = -0.5;
    updated (model, set);
    EXPECT_EQ (model.highShelf.attenFilter.enable.target, 1.0);
    EXPECT_DOUBLE_EQ (model.highShelf.attenGain.target, attenWeight (-0.5));
}

// 3.5 dB is pot position 1.75: three quarters of point 2 and a quarter of point 1.
TEST (ModelNetworks, BandPotInterpolatesBetweenTablePoints)
{
    PassiveEQModel model;
    auto set = flatSet();
    set.LowBellMode = 0;
    set.LowBellGain = 3.5;
    updated (model, set);

    // The boost pot's point 1 is 3000 and point 2 is 7000, so position 1.75 gives 750 + 5250 =
    // 6000 and g0 = 8490.99 / 14490.99 ≈ 0.586. g2 mixes its two points the same way, to ≈ 0.7787.
    const auto boostPot = 3000.0 * 0.25 + 7000.0 * 0.75;
    EXPECT_NEAR (model.lowBand.boost.g0, 8490.990990990991 / (boostPot + 8490.990990990991), 1e-12);
    EXPECT_NEAR (model.lowBand.boost.g2, 0.8735632184 * 0.25 + 0.7471264368 * 0.75, 1e-12);

    set.LowBellMode = 2;
    updated (model, set);
    // The atten pot gives 375 + 1875 = 2250. Then d = 4370 - 2250 = 2120, g0 = 3570 / 5820 ≈ 0.613
    // and g2 = 4375 / 17900 + 1 ≈ 1.244.
    const auto attenPot = 1500.0 * 0.25 + 2500.0 * 0.75;
    const auto d = 4370.0 - attenPot;
    EXPECT_NEAR (model.lowBand.atten.g0, (d + 1450.0) / (attenPot + d + 1450.0), 1e-12);
    EXPECT_NEAR (model.lowBand.atten.g2, (2500.0 * 0.25 + 5000.0 * 0.75) / 17900.0 + 1.0, 1e-12);
}

TEST (ModelNetworks, SlopeChangeHandsOverBetweenBoostSections)
{
    auto set = flatSet();
    set.LowBoostFreq = 2;
    set.LowBoostGain = 6.0;
    auto model = settledModel (set, 48000.0);

    // Changing only the slope of a settled model starts a hand-over. The first-order section ramps
    // out and the second-order one ramps in over the same 4800 steps, which is 100 ms at 48 kHz.
    set.LowBoostSlope = 1;
    updated (*model, set);
    const auto& s = model->lowShelf;
    EXPECT_EQ (s.boostFirstOrder.enable.target, 0.0);
    EXPECT_EQ (s.boostFirstOrder.enable.stepsLeft, 4800u);
    EXPECT_EQ (s.boostSecondOrder.enable.target, 1.0);
    EXPECT_EQ (s.boostSecondOrder.enable.stepsLeft, 4800u);
    // The engaged section takes the index-2 corner for 12 dB from the boost table, 168.64 Hz.
    EXPECT_NEAR (s.boostSecondOrder.settings.frequency, 168.64, 0.005);
    EXPECT_NEAR (s.boostSecondOrder.settings.q, 0.6623, 0.00005);
}

TEST (ModelNetworks, BandModeChangesHandOverBetweenBandSections)
{
    auto set = flatSet();
    set.HighBellMode = 0;
    set.HighBellGain = 6.0;
    auto model = settledModel (set, 48000.0);
    auto& band = model->highBand;

    // Only ever in "Boost": the atten section keeps its neutral construction values, switched in.
    EXPECT_EQ (band.atten.enable.target, 1.0);
    EXPECT_EQ (band.atten.g1, 0.0);

    // Mode 2 switches the boost section out and gives the atten section real weights, seen as g1
    // above 0.
    set.HighBellMode = 2;
    updated (*model, set);
    EXPECT_EQ (band.boost.enable.target, 0.0);
    EXPECT_EQ (band.atten.enable.target, 1.0);
    EXPECT_GT (band.atten.g1, 0.0);

    // Mode 1 switches both band sections out.
    set.HighBellMode = 1;
    updated (*model, set);
    EXPECT_EQ (band.boost.enable.target, 0.0);
    EXPECT_EQ (band.atten.enable.target, 0.0);
}

TEST (ModelNetworks, UnchangedSetChangesNothing)
{
    const auto set = everythingEngaged();
    auto model = settledModel (set, 96000.0);
    auto audio = sine (2, 1000, 440.0, 96000.0);
    run (*model, audio, 1000);

    // A non-forced update with the identical set, after audio has run, must leave every ramp
    // equal, by sameRamp, to the snapshot taken before it.
    const auto before = allRamps (*model);
    updated (*model, set);
    const auto after = allRamps (*model);

    ASSERT_EQ (before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE (sameRamp (before[i], after[i])) << "ramp " << i;
}

TEST (ModelNetworks, AnalogModeSwitchesOnlyTheEngagedChainsHighPasses)
{
    PassiveEQModel model;
    auto set = flatSet (false);
    updated (model, set, true);

    const auto highPassTargets = [&]
    {
        return std::vector<double> { model.lowShelf.analogHighPass.enable.target, model.highShelf.analogHighPass.enable.target,
                                     model.lowBand.analogHighPass.enable.target, model.highBand.analogHighPass.enable.target };
    };

    set.Analog = true;
    // Analog on its own switches no high-pass in, because no chain of the flat set is engaged.
    updated (model, set);
    EXPECT_EQ (highPassTargets(), (std::vector<double> { 0, 0, 0, 0 }));

    // Engaging the low boost and the low band's atten mode turns on the high-passes of exactly
    // those two chains. Switching Analog off then turns them off, although the chains stay
    // engaged.
    set.LowBoostFreq = 1;
    set.LowBellMode = 2;
    updated (model, set);
    EXPECT_EQ (highPassTargets(), (std::vector<double> { 1, 0, 1, 0 }));

    set.Analog = false;
    updated (model, set);
    EXPECT_EQ (highPassTargets(), (std::vector<double> { 0, 0, 0, 0 }));
}

// Out-of-range fields get a defined result: bad boost and cut indices act as
// "Lin", bad band rows take row 0, bad modes act as "Lin", gains are held in range.
TEST (ModelNetworks, OutOfRangeFieldsActAsDocumented)
{
    PassiveEQModel model;
    auto set = flatSet (true);
    // Index 9 lies past the low boost table, so the boost section and its chain's high-pass stay
    // off.
    set.LowBoostFreq = 9;
    set.HighAttenFreq = -2;
    set.LowBellMode = 0;
    // Lower row 17 and upper row -1 both fall back to row 0, which gives 63.7 Hz and 290.6 Hz.
    set.LowBellLowerFreq = 17;
    set.LowBellUpperFreq = -1;
    // Mode 7 leaves the high band's boost section and its high-pass switched out.
    set.HighBellMode = 7;
    updated (model, set, true);

    EXPECT_EQ (model.lowShelf.boostFirstOrder.enable.target, 0.0);
    EXPECT_EQ (model.lowShelf.analogHighPass.enable.target, 0.0);
    EXPECT_EQ (model.highShelf.cut1.enable.target, 0.0);
    EXPECT_NEAR (model.lowBand.boost.settings.frequency, 63.7, 0.05);
    EXPECT_NEAR (model.lowBand.boost.upperFrequency, 290.6, 0.05);
    EXPECT_EQ (model.highBand.boost.enable.target, 0.0);
    EXPECT_EQ (model.highBand.analogHighPass.enable.target, 0.0);

    set.LowBellGain = 30.0;
    updated (model, set);
    // 30 dB gives the same g2 as 14 dB, so bell gains above 14 are held at 14.
    const auto overRange = model.lowBand.boost.g2;
    set.LowBellGain = 14.0;
    updated (model, set);
    EXPECT_EQ (model.lowBand.boost.g2, overRange);

    // NaN shelf gains and a negative gain in the band's boost mode must still leave every
    // coefficient target and the dry weight finite.
    set.LowBoostFreq = 1;
    set.LowBoostGain = std::numeric_limits<double>::quiet_NaN();
    set.LowAttenGain = std::numeric_limits<double>::quiet_NaN();
    set.HighBellMode = 0;
    set.HighBellGain = -5.0;
    updated (model, set);
    model.forEachSection ([] (auto& section)
    {
        for (const auto& r : section.coefficients)
            EXPECT_TRUE (std::isfinite (r.target));
    });
    EXPECT_TRUE (std::isfinite (model.lowShelf.dryGain.target));
}

// Updated before its first prepare the model starts on the set; prepared first,
// the forced update glides it in from silence over 100 ms.
TEST (ModelNetworks, FirstPrepareAndUpdateOrder)
{
    const auto set = everythingEngaged();
    auto settled = settledModel (set, 48000.0);
    // A model settled on the set has no ramp left to run in any section.
    settled->forEachSection ([] (auto& section)
    {
        EXPECT_EQ (section.enable.stepsLeft, 0u);
        for (const auto& r : section.coefficients)
            EXPECT_EQ (r.stepsLeft, 0u);
    });

    PassiveEQModel fresh;
    fresh.prepare (2, 512, 48000.0);
    fresh.updateFromParameters (set, true);
    // Prepared first and then forced, the dry weight starts at 0, so output begins silent.
    EXPECT_EQ (fresh.lowShelf.dryGain.current, 0.0);

    auto audio = sine (2, 9600, 1000.0, 48000.0);
    run (fresh, audio, 512);
    // The first 480 samples (10 ms) must be less than half as loud as the 480 samples from 7200 on
    // (150 ms), which lie after the glide has ended.
    EXPECT_LT (rms (audio[0].data(), 480), 0.5 * rms (audio[0].data() + 7200, 480));
}
