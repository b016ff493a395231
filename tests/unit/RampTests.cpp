/*
 * Tests the ramp and parameter-set types from MV500Data.h. LinearRamp moves by a fixed step:
 * setTarget works out the step and the count, and render spends them one sample at a time.
 * GainRamp moves by a factor and has a lowest gain of 0.01. rampLengthForRate turns a rate into a
 * 100 ms step count, and MV500Data.copyFrom glides levels and switches into another set.
 */
#include "processor/MV500Data.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

TEST (LinearRamp, SnapsWhenWithinAMicroOfCurrent)
{
    // Fields run length, steps left, current, target, step. The target is 5e-7 away, within a
    // millionth, so it snaps and nothing is left to ramp.
    LinearRamp r { 100, 0, 0.5000005, 0.5000005, 0.0 };
    r.setTarget (0.5);
    EXPECT_EQ (r.current, 0.5);
    EXPECT_EQ (r.target, 0.5);
    EXPECT_EQ (r.stepsLeft, 0u);
}

TEST (LinearRamp, RepeatedTargetNeitherRestartsNorShortens)
{
    LinearRamp r { 4410, 0, 0.0, 0.0, 0.0 };
    r.setTarget (1.0);
    EXPECT_DOUBLE_EQ (r.step, 1.0 / 4410.0);
    EXPECT_EQ (r.stepsLeft, 4410u);

    std::vector<float> buf (2205);
    r.render (buf.data(), 2205);
    // Halfway, 2205 of 4410 steps are left; asking again for the same target must keep that count,
    // step and position.
    const auto before = r;
    r.setTarget (1.0);
    EXPECT_EQ (r.stepsLeft, before.stepsLeft);
    EXPECT_EQ (r.step, before.step);
    EXPECT_EQ (r.current, before.current);
}

TEST (LinearRamp, NewTargetMidwayTakesAFullLengthFromWhereItIs)
{
    LinearRamp r { 100, 0, 0.0, 0.0, 0.0 };
    r.setTarget (1.0);
    std::vector<double> buf (50);
    r.render (buf.data(), 50);
    const auto mid = r.current;
    r.setTarget (0.0);
    EXPECT_EQ (r.stepsLeft, 100u);
    // Current is about 0.5, so the new step is about -0.005 spread over the full 100 steps, not
    // the 50 that were left.
    EXPECT_DOUBLE_EQ (r.step, -mid / 100.0);
}

TEST (LinearRamp, RenderHoldsTheLastValueAfterTheRampEnds)
{
    LinearRamp r { 100, 100, 0.0, 1.0, 0.01 };
    std::vector<float> buf (512);
    r.render (buf.data(), 512);
    // The step is added before each write, so the first sample is 0.01, not 0. After 100 samples
    // the output holds at the end value.
    EXPECT_FLOAT_EQ (buf[0], 0.01f);
    for (int i = 1; i < 100; ++i)
        EXPECT_GT (buf[(size_t) i], buf[(size_t) i - 1]);
    for (int i = 100; i < 512; ++i)
        EXPECT_EQ (buf[(size_t) i], (float) r.current);
    EXPECT_EQ (r.stepsLeft, 0u);
    EXPECT_NEAR (r.current, 1.0, 1e-12);
}

TEST (LinearRamp, ZeroLengthIsRaisedToOneStep)
{
    LinearRamp r;
    // A zero length is raised to 1, so a target is reached in one sample.
    r.setLength (0);
    EXPECT_EQ (r.length, 1u);
    r.setTarget (1.0);
    float out = 0.0f;
    r.render (&out, 1);
    EXPECT_FLOAT_EQ (out, 1.0f);
    EXPECT_EQ (r.stepsLeft, 0u);
}

// A render of no samples (or a negative count) on a moving ramp writes nothing and
// leaves the ramp where it stood: what follows is what would have followed without it.
template <typename Ramp>
void expectEmptyRenderChangesNothing (Ramp ramp)
{
    std::vector<float> out (200);
    ramp.setTarget (0.5);
    // After 3 of 100 steps the ramp is still moving, with 97 steps left.
    ramp.render (out.data(), 3);
    ASSERT_TRUE (ramp.isMoving());
    const auto untouched = ramp;

    const std::vector<float> sentinel (8, -7.0f);
    for (int n : { 0, -1, -512 })
    {
        SCOPED_TRACE (n);
        auto written = sentinel;
        ramp.render (written.data(), n);
        EXPECT_EQ (written, sentinel);
        EXPECT_EQ (ramp.stepsLeft, untouched.stepsLeft);
        EXPECT_EQ (ramp.current, untouched.current);
    }

    std::vector<float> expected (200);
    auto reference = untouched;
    // A copy saved before the empty renders gives the reference, showing they did not shift what
    // follows.
    reference.render (expected.data(), 200);
    ramp.render (out.data(), 200);
    EXPECT_EQ (out, expected);
}

TEST (Ramps, EmptyRenderOfAMovingRampWritesAndAdvancesNothing)
{
    expectEmptyRenderChangesNothing (LinearRamp { 100, 0, 0.0, 0.0, 0.0 });
    expectEmptyRenderChangesNothing (GainRamp { 100, 0, 1.0, 1.0, 1.0 });
}

TEST (GainRamp, StartsFromTheFloorAndNeverEndsBelowIt)
{
    GainRamp up { 100, 0, 0.0, 0.0, 1.0 };
    up.setTarget (1.0);
    // A target above zero lifts current to the 0.01 floor first; the first sample, 0.01 times
    // factor, shows the ramp multiplies rather than adds.
    EXPECT_EQ (up.current, 0.01);
    float first = 0.0f;
    up.render (&first, 1);
    EXPECT_FLOAT_EQ (first, (float) (0.01 * up.factor));

    GainRamp down { 100, 0, 1.0, 1.0, 1.0 };
    down.setTarget (0.0);
    std::vector<float> buf (200);
    down.render (buf.data(), 200);
    // Ramping toward 0 stops at the 0.01 floor after 200 samples.
    EXPECT_NEAR (down.current, 0.01, 1e-9);
    EXPECT_NEAR (buf.back(), 0.01f, 1e-6f);
}

TEST (GainRamp, SnapReachesZero)
{
    GainRamp r { 100, 0, 0.0000005, 0.0000005, 1.0 };
    // Within a millionth of the target, the snap lands exactly on 0 despite the floor.
    r.setTarget (0.0);
    EXPECT_EQ (r.current, 0.0);
    EXPECT_EQ (r.stepsLeft, 0u);
}

TEST (RampLength, HundredMillisecondsAtTheRampsRate)
{
    // The count is a tenth of the rate: 705600 Hz gives 70560 and 3072000 Hz gives 307200.
    EXPECT_EQ (rampLengthForRate (44100.0 * 16), 70560u);
    EXPECT_EQ (rampLengthForRate (192000.0 * 16), 307200u);
    EXPECT_EQ (rampLengthForRate (44100.0), 4410u);

    // Rates no host uses still give a defined count.
    EXPECT_EQ (rampLengthForRate (1e12), 0xffffffffu);
    // Huge and infinite rates saturate at the largest 32-bit count; NaN gives 0.
    EXPECT_EQ (rampLengthForRate (std::numeric_limits<double>::infinity()), 0xffffffffu);
    EXPECT_EQ (rampLengthForRate (std::numeric_limits<double>::quiet_NaN()), 0u);
}

TEST (MV500Data, NewSetHasTheDocumentedDefaults)
{
    MV500Data d;
    EXPECT_EQ (d.LowBoostFreq, 0);
    EXPECT_EQ (d.LowBellMode, 1);
    EXPECT_EQ (d.HighBellMode, 1);
    EXPECT_EQ (d.HighBoostFreq, 4);
    EXPECT_EQ (d.HighAttenFreq, 4);
    EXPECT_EQ (d.EQ.current, 0.0);
    EXPECT_EQ (d.EQ.target, 1.0);
    EXPECT_EQ (d.EQ.stepsLeft, 100u);
    EXPECT_EQ (d.In.stepsLeft, 100u);
    EXPECT_EQ (d.InGain.current, 1.0);
    EXPECT_EQ (d.Calibration, 9.153613674837882);
    EXPECT_TRUE (d.Analog);
    EXPECT_NEAR (calibrationFactorForDb (16.0), 7.270973791682018, 1e-12);
    EXPECT_NEAR (calibrationFactorForDb (18.0), 9.153613674837882, 1e-12);
    EXPECT_NEAR (calibrationFactorForDb (22.0), 14.507499999669518, 1e-12);
}

TEST (MV500Data, CopyFromGlidesSwitchesAndLevelsAndCopiesTheRest)
{
    MV500Data src, dst;
    for (auto* d : { &src, &dst })
    {
        // Settling first puts both switches at rest on equal targets, so copyFrom has no reason to
        // restart them.
        d->EQ.settle();
        d->In.settle();
    }
    src.LowBoostFreq = 3;
    src.HighBellGain = 7.5;
    src.Analog = false;
    src.Calibration = 14.5;
    src.setOutLevelTarget (6.0);
    src.OutLevel.settle();
    src.OutGain.settle();

    dst.copyFrom (src);
    EXPECT_EQ (dst.LowBoostFreq, 3);
    EXPECT_EQ (dst.HighBellGain, 7.5);
    EXPECT_FALSE (dst.Analog);
    EXPECT_EQ (dst.Calibration, 14.5);
    EXPECT_EQ (dst.OutLevel.target, 6.0);
    EXPECT_TRUE (dst.OutGain.isMoving());
    // An OutLevel of 6 dB becomes a gain target of 10^(6/20) = 10^0.3, about 1.995, reached by
    // gliding.
    EXPECT_NEAR (dst.OutGain.target, std::pow (10.0, 0.3), 1e-12);
    // Equal switch targets: no restart.
    EXPECT_FALSE (dst.EQ.isMoving());
    EXPECT_FALSE (dst.In.isMoving());
}
