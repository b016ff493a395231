/*
 * Tests for the analog circuit stage, its lookup tables, and the chain of filters and scalings
 * around it. The helpers measure over the second half of each run, which leaves the start from
 * rest out. toneGain divides the output's DFT by the input's to get a complex gain;
 * harmonicDistortion compares harmonic power with the fundamental. AnalogChain builds the
 * coloration cascade, the stage and the DC block at one rate, then hands all three, with a
 * calibration factor, to processCircuitChain. The tests hold the stage to exact silence from rest,
 * independent channels, the resistor network's gain at low level and distortion that rises with
 * level; they hold the chain to its scalings, its fallback for bad calibration and its per-rate
 * filters.
 */
#include "model/AnalogModeChain.h"
#include "processor/MV500Data.h"
#include "unit/NeskTestSupport.h"

#include <gtest/gtest.h>

using namespace nesktest;

namespace
{
// Low-level, low-frequency gain of the circuit: the loop current is set by the source behind
// its gyrator (Thevenin 100 / 101 E behind 100^2 / 101 ohm) through the loop resistor at
// rest (3.774 ohm) and the gyrated load (100^2 / 6001 ohm); the load takes 6000 / 6001 of the
// output branch's voltage. The capacitor (190 uF) is nearly a short at 1 kHz.
double resistorNetworkGain()
{
    const auto sourceSide = 100.0 * 100.0 / 101.0;
    const auto loadSide = 100.0 * 100.0 / 6001.0;
    // sourceSide is about 99.010 ohm and loadSide about 1.666 ohm, so the ratio is 99.010 /
    // 104.450 ≈ 0.9479; times 0.99983 that gives about 0.9478, the −0.466 dB checked in
    // LowLevelGainIsTheResistorNetworks.
    return sourceSide / (sourceSide + 3.774 + loadSide) * (6000.0 / 6001.0);
}

// Complex amplitude of the 1 kHz tone over the last half of y, relative to x's.
std::complex<double> toneGain (const std::vector<float>& x, const std::vector<float>& y, double fs, double f = 1000.0)
{
    const auto n = (int) x.size();
    // Both transforms take the same window and frequency, so the ratio holds only the path's gain
    // and phase at f; a phase of 0 means the output is not inverted.
    return dft (y.data(), n / 2, n, f, fs) / dft (x.data(), n / 2, n, f, fs);
}

void runStage (AnalogStage& stage, std::vector<float>& x)
{
    float* channels[] = { x.data() };
    stage.process (channels, (int) x.size());
}

struct AnalogChain
{
    explicit AnalogChain (double rate, int numChannels = 1)
    {
        // Each chain starts with fresh cascades and a stage at rest, all at one rate; numChannels
        // sets their channel count, though process passes only one.
        AnalogMode::buildColorationCascade (colorationCascade, numChannels, rate);
        analogStage.prepare (numChannels, rate);
        AnalogMode::buildDcBlockCascade (dcBlockCascade, numChannels, rate);
    }

    void process (std::vector<float>& x, double calibration)
    {
        float* channels[] = { x.data() };
        // The channel count is fixed at 1 here, so only the first channel's states ever move.
        AnalogMode::processCircuitChain (channels, 1, (int) x.size(), calibration, colorationCascade, analogStage,
                                         dcBlockCascade);
    }

    Nesk::FilterCascade colorationCascade, dcBlockCascade;
    AnalogStage analogStage;
};

// Sum of the 2nd to 9th harmonics against the fundamental, in dB.
double harmonicDistortion (const std::vector<float>& y, double f, double fs)
{
    const auto start = (int) y.size() / 2;
    const auto fundamental = toneAmplitude (y, start, f, fs);
    double harmonics = 0.0;

    // Harmonic amplitudes are squared and summed as powers; if every harmonic measured zero the
    // log gives minus infinity.
    for (int k = 2; k <= 9; ++k)
        harmonics += std::pow (toneAmplitude (y, start, f * k, fs), 2.0);

    return 10.0 * std::log10 (harmonics) - dB (fundamental);
}
} // namespace

TEST (AnalogStage, SilenceFromRestGivesExactZero)
{
    AnalogStage stage;
    stage.prepare (2, 96000.0);

    std::vector<float> left (4096, 0.0f), right (4096, 0.0f);
    float* channels[] = { left.data(), right.data() };
    stage.process (channels, 4096);
    // EXPECT_EQ compares bit for bit, so any offset or residue from the states at rest fails here.
    EXPECT_EQ (left, std::vector<float> (4096, 0.0f));
    EXPECT_EQ (right, std::vector<float> (4096, 0.0f));

    // After a signal, preparing again brings the circuit back to rest.
    const auto signal = sine (4096, 1000.0, 96000.0, 3.0);
    std::copy (signal.begin(), signal.end(), left.begin());
    stage.process (channels, 4096);
    // prepare must clear what the 3.0 amplitude tone left in the states, or the silent block after
    // it would not come out as exact zero.
    stage.prepare (2, 96000.0);
    std::fill (left.begin(), left.end(), 0.0f);
    stage.process (channels, 4096);
    EXPECT_EQ (left, std::vector<float> (4096, 0.0f));
}

TEST (AnalogStage, GrowingKeepsTheFirstChannelAndRestartsAll)
{
    AnalogStage stage;
    stage.prepare (1, 48000.0);
    // The pointer is kept across prepare to show that growing to two channels leaves channel 0's
    // object where it was.
    const auto* first = stage.getChannel (0);
    auto x = sine (512, 100.0, 48000.0, 2.0);
    runStage (stage, x);
    // A nonzero capacitor state proves the tone moved the circuit, so the zeros checked after
    // prepare come from the reset.
    EXPECT_NE (first->loopCapacitor.a, 0.0);

    stage.prepare (2, 48000.0);
    EXPECT_EQ (stage.getNumChannels(), 2);
    EXPECT_EQ (stage.getChannel (0), first);

    for (int c = 0; c < 2; ++c)
    {
        const auto* ch = stage.getChannel (c);
        EXPECT_EQ (ch->loopCapacitor.a, 0.0);
        EXPECT_EQ (ch->loopCapacitor.b, 0.0);
        EXPECT_EQ (ch->rootSeries.a, 0.0);
        EXPECT_EQ (ch->rootSeries.b, 0.0);
        EXPECT_EQ (ch->loadResistor.a, 0.0);
        EXPECT_DOUBLE_EQ (ch->couplingSeries.R, 100.67628992527648);
    }

    // An empty block changes nothing.
    const auto before = first->loopCapacitor.a;
    float* none[] = { x.data(), x.data() };
    // A block of 0 samples must leave every state as it stood, even with valid pointers given.
    stage.process (none, 0);
    EXPECT_EQ (first->loopCapacitor.a, before);
}

TEST (AnalogStage, ChannelsAreIndependentCircuits)
{
    // Three channels (run as a pair and a single one) against three one-channel stages.
    std::vector<std::vector<float>> signals;
    // Tones at 200, 700 and 1200 Hz with amplitudes 1, 3 and 5, so the channels differ in
    // frequency and level.
    for (int c = 0; c < 3; ++c)
        signals.push_back (sine (3000, 200.0 + 500.0 * c, 48000.0, 1.0 + 2.0 * c));

    AnalogStage together;
    together.prepare (3, 48000.0);
    auto joint = signals;
    float* channels[] = { joint[0].data(), joint[1].data(), joint[2].data() };
    // The joint run is split 1000 + 2000 with pointers moved on by 1000, while each single stage
    // takes all 3000 at once, so bit equality also shows the split changes nothing.
    together.process (channels, 1000);
    for (auto*& ch : channels)
        ch += 1000;
    together.process (channels, 2000);

    for (size_t c = 0; c < 3; ++c)
    {
        AnalogStage alone;
        alone.prepare (1, 48000.0);
        auto y = signals[c];
        runStage (alone, y);
        EXPECT_EQ (joint[c], y) << c;
    }
}

TEST (NonlinearTable, LookupInsideAtAndBeyondBothEnds)
{
    // k^2 on a step of 1: interpolation shows as chords between the entries.
    const NonlinearTable table (0.0, 512.0, [] (double v) { return v * v; });
    // last = 261121 and beforeLast = 260100, so past the top each unit adds 1021; at 520 that is
    // 261121 + 9 × 1021 = 270310.
    const auto last = 511.0 * 511.0, beforeLast = 510.0 * 510.0;

    EXPECT_EQ (table.lookup (3.0), 9.0);
    // 2.5 sits halfway between entries 4 and 9, so the chord gives 6.5 where v squared would be
    // 6.25.
    EXPECT_EQ (table.lookup (2.5), 6.5);
    EXPECT_EQ (table.lookup (-0.5), -0.5);      // first two entries continued, one step
    EXPECT_EQ (table.lookup (-1.0), 0.0);       // then the first entry holds
    EXPECT_EQ (table.lookup (-1.0e6), 0.0);
    EXPECT_EQ (table.lookup (510.5), 0.5 * last + 0.5 * beforeLast);
    EXPECT_EQ (table.lookup (511.0), last);     // last two entries continued in a line
    EXPECT_EQ (table.lookup (520.0), last + (last - beforeLast) * 9.0);
    EXPECT_EQ (table.lookup (1.0e9), last + (last - beforeLast) * (1.0e9 - 511.0));
    EXPECT_EQ (table.lookup (std::nan ("")), 0.0); // no position: the first entry
    EXPECT_EQ (table.lookup (3.0e9), 0.0);          // past a 32-bit index: the first entry
}

TEST (NonlinearTable, CircuitTables)
{
    const AnalogStageChannel channel;
    const auto& C = channel.capacitanceTable;
    const auto& R = channel.resistanceTable;

    // The capacitance table's position is (v + 4) × inverseStep, so 0 sits near entry 457.1 and −5
    // lands below entry 0, where the first entry holds.
    EXPECT_DOUBLE_EQ (C.step, 0.00875);
    EXPECT_DOUBLE_EQ (C.inverseStep, 114.28571428571428);
    EXPECT_DOUBLE_EQ (R.step, 0.00931640625);
    EXPECT_DOUBLE_EQ (R.inverseStep, 107.33752620545074);

    EXPECT_DOUBLE_EQ (C.values[0], 5.025740130463675e-7);
    EXPECT_EQ (C.lookup (-5.0), C.values[0]);
    // About 190 uF at rest, the capacitor that resistorNetworkGain treats as a short; the
    // resistance at rest is its 3.774 ohm.
    EXPECT_NEAR (C.lookup (0.0), 1.903e-4, 1e-8);
    EXPECT_NEAR (R.values[0], 0.0276, 1e-4);
    EXPECT_NEAR (R.lookup (0.0), 3.774, 1e-6);
    EXPECT_NEAR (R.values[511], 56.8, 0.1);

    // Past the top: the last two entries in a straight line, far below the pole's values.
    const auto p = (0.5 + 4.0) * C.inverseStep;
    // (0.5 + 4.0) × 114.2857 ≈ 514.29, about 3.29 steps past entry 511.
    EXPECT_DOUBLE_EQ (C.lookup (0.5), C.values[511] + (C.values[511] - C.values[510]) * (p - 511.0));
}

TEST (AnalogStage, LowLevelGainIsTheResistorNetworks)
{
    // -40 dBFS at 18 dB calibration: 0.0458 V, where both nonlinearities sit at rest.
    const auto level = 0.01 * cDefaultCalibrationFactor * 0.5;

    for (auto fs : { 48000.0, 96000.0, 768000.0 })
    {
        AnalogStage stage;
        stage.prepare (1, fs);
        // The input scaling is cDefaultCalibrationFactor × 0.5 ≈ 4.5768, so 0.01 full scale
        // becomes 0.0458 inside; fs / 5 samples is 200 ms, so the measured half holds 100 whole
        // cycles of 1 kHz.
        const auto x = sine ((int) fs / 5, 1000.0, fs, level);
        auto y = x;
        runStage (stage, y);
        const auto gain = toneGain (x, y, fs);

        // The same 0.002 dB tolerance holds from 48 to 768 kHz, so the discrete circuit's gain
        // must not drift with the rate.
        EXPECT_NEAR (dB (std::abs (gain)), dB (resistorNetworkGain()), 0.002) << fs;
        EXPECT_NEAR (std::arg (gain), 0.0, 0.02) << fs; // in phase, not inverted
    }

    EXPECT_NEAR (dB (resistorNetworkGain()), -0.466, 0.001);
}

TEST (AnalogModeChain, ScalingsAroundTheStageMultiplyTo105)
{
    for (double calibrationDb = 16.0; calibrationDb <= 24.0; calibrationDb += 1.0)
    {
        const auto calibration = calibrationFactorForDb (calibrationDb);
        const auto scaling = AnalogMode::circuitScaling (calibration);
        // in is calibration × 0.5 rounded to float, and out must bring the product to 1.05 within
        // 1e-7 relative; at the default 4.5768 that makes out about 0.2294.
        EXPECT_EQ (scaling.in, (float) (calibration * 0.5));
        EXPECT_NEAR ((double) scaling.in * scaling.out, 1.05, 1.05 * 1e-7) << calibrationDb;
    }

    EXPECT_NEAR (AnalogMode::circuitScaling (cDefaultCalibrationFactor).in, 4.5768, 1e-4);
}

TEST (AnalogModeChain, WholeChainAtOneKilohertzLowLevel)
{
    // Coloration, then the stage's network loss made up by 1.05: about +0.01 dB at 18 dB.
    const double fs = 96000.0;
    const auto x = sine ((int) fs / 5, 1000.0, fs, 0.01);

    AnalogChain chain (fs);
    auto y = x;
    chain.process (y, cDefaultCalibrationFactor);

    Nesk::FilterCascade coloration;
    AnalogMode::buildColorationCascade (coloration, 1, fs);
    auto colored = x;
    coloration.process (colored.data(), (int) colored.size(), 0);

    const auto colorationDb = dB (std::abs (toneGain (x, colored, fs)));
    const auto chainDb = dB (std::abs (toneGain (x, y, fs)));
    // 1.05 adds +0.424 dB and the network −0.466 dB, a net −0.042 dB, so the coloration must give
    // about +0.05 dB at 1 kHz for the chain to land near +0.01 dB.
    EXPECT_NEAR (chainDb, colorationDb + dB (1.05 * resistorNetworkGain()), 0.003);
    EXPECT_NEAR (chainDb, 0.01, 0.01);
}

TEST (AnalogModeChain, DistortionGrowsWithLevel)
{
    const double fs = 96000.0;
    double previous = -1000.0;
    std::vector<double> measured;

    for (auto levelDb : { -40.0, -20.0, -10.0, -3.0, 0.0, 6.0 })
    {
        // A fresh chain per level keeps each measurement free of the previous level's states;
        // distortion must climb by more than 3 dB at every step up.
        AnalogChain chain (fs);
        auto y = sine ((int) fs / 5, 1000.0, fs, std::pow (10.0, levelDb / 20.0));
        chain.process (y, cDefaultCalibrationFactor);
        const auto thd = harmonicDistortion (y, 1000.0, fs);
        measured.push_back (thd);
        EXPECT_GT (thd, previous + 3.0) << levelDb << " dBFS";
        previous = thd;
    }

    EXPECT_LT (measured.front(), -100.0);
    EXPECT_GT (measured[4], -80.0); // full scale
}

TEST (AnalogModeChain, CalibrationThatIsNotAPositiveNumberRunsAtSixteenDecibels)
{
    const double fs = 48000.0;
    const auto x = sine (9600, 440.0, fs, 0.8);

    AnalogChain reference (fs);
    auto expected = x;
    reference.process (expected, calibrationFactorForDb (16.0));

    // Zero, negative, NaN and minus infinity must all match the 16 dB run bit for bit, not just
    // closely.
    for (auto calibration : { 0.0, -3.0, std::nan (""), -std::numeric_limits<double>::infinity() })
    {
        AnalogChain chain (fs);
        auto y = x;
        chain.process (y, calibration);
        EXPECT_EQ (y, expected) << calibration;
    }

    for (auto calibration : { 1e-300, 1e300, std::numeric_limits<double>::infinity() })
    {
        // Positive but extreme calibrations, up to infinity, must still give finite positive
        // scalings and clean output.
        const auto scaling = AnalogMode::circuitScaling (calibration);
        EXPECT_TRUE (std::isfinite (scaling.in) && std::isfinite (scaling.out) && scaling.in > 0 && scaling.out > 0)
            << calibration;

        AnalogChain chain (fs);
        auto y = x;
        chain.process (y, calibration);

        for (auto v : y)
            ASSERT_TRUE (isClean (v)) << calibration;
    }
}

TEST (AnalogModeChain, ColorationShelfFollowsTheRate)
{
    struct Case { double rate; double shelfFrequency; double shelfGain; };

    // Rates below 44.1 kHz get no high shelf; 44.1 to 56 kHz get one at 22 kHz, −0.8 dB; 64 kHz
    // and above get one at 28 kHz, −1.2 dB.
    for (auto c : { Case { 32000.0, 0.0, 0.0 },           Case { 44000.0, 0.0, 0.0 },
                    Case { 44100.0, 22000.0, 0.9120108393559098 }, Case { 48000.0, 22000.0, 0.9120108393559098 },
                    Case { 56000.0, 22000.0, 0.9120108393559098 }, Case { 64000.0, 28000.0, 0.8709635899560806 },
                    Case { 88200.0, 28000.0, 0.8709635899560806 }, Case { 96000.0, 28000.0, 0.8709635899560806 } })
    {
        Nesk::FilterCascade cascade;
        AnalogMode::buildColorationCascade (cascade, 2, c.rate);
        EXPECT_EQ (cascade.sampleRate, c.rate);
        EXPECT_EQ (cascade.numChannels, 2);

        const auto& shelves = cascade.getIIRFilters();
        ASSERT_EQ (shelves.size(), c.shelfFrequency > 0.0 ? 1u : 0u) << c.rate;

        if (c.shelfFrequency > 0.0)
        {
            EXPECT_EQ (shelves[0]->type, Nesk::FilterTypeValues::IIRHighShelf);
            EXPECT_EQ (shelves[0]->frequency, c.shelfFrequency);
            EXPECT_EQ (shelves[0]->q, 0.5);
            EXPECT_EQ (shelves[0]->gain, c.shelfGain);
            EXPECT_EQ (shelves[0]->getNumChannelStates(), 2);
        }

        // These two checks tie the case gains to −0.8 and −1.2 dB and do not depend on the case.
        EXPECT_NEAR (dB (0.9120108393559098), -0.8, 1e-12);
        EXPECT_NEAR (dB (0.8709635899560806), -1.2, 1e-12);

        const auto& others = cascade.getFilters();
        // Only the shelf depends on the rate; the three state-variable filters stay the same at
        // every rate tried.
        ASSERT_EQ (others.size(), 3u);
        EXPECT_EQ (others[0]->type, Nesk::FilterTypeValues::SVHighPass);
        EXPECT_EQ (others[0]->frequency, 23.2);
        EXPECT_EQ (others[0]->q, 0.87);
        EXPECT_EQ (others[1]->type, Nesk::FilterTypeValues::SVBell);
        EXPECT_EQ (others[1]->frequency, 3000.0);
        EXPECT_NEAR (dB (others[1]->gain), 0.07, 1e-12);
        EXPECT_EQ (others[2]->type, Nesk::FilterTypeValues::SVLowShelf);
        EXPECT_EQ (others[2]->frequency, 25.0);
        EXPECT_NEAR (dB (others[2]->gain), 1.0, 1e-12);
    }
}

TEST (AnalogModeChain, RebuildingAndReleasing)
{
    Nesk::FilterCascade coloration, dcBlock;
    AnalogMode::buildColorationCascade (coloration, 2, 48000.0);
    AnalogMode::buildDcBlockCascade (dcBlock, 2, 48000.0);
    ASSERT_EQ (dcBlock.getFilters().size(), 1u);
    const auto* dcFilter = dcBlock.getFilters()[0].get();
    EXPECT_EQ (dcFilter->type, Nesk::FilterTypeValues::SVHighPass);
    EXPECT_EQ (dcFilter->frequency, 4.0);
    EXPECT_EQ (dcFilter->q, 0.7071);

    // A new oversampling factor: coloration rebuilt, the DC block only prepared again.
    AnalogMode::buildColorationCascade (coloration, 2, 96000.0);
    dcBlock.prepare (2, 96000.0);
    EXPECT_EQ (coloration.getIIRFilters()[0]->frequency, 28000.0);
    // Pointer equality shows prepare kept the DC filter object and only changed its rate, while
    // rebuilding the coloration moved its shelf to 28 kHz.
    EXPECT_EQ (dcBlock.getFilters()[0].get(), dcFilter);
    EXPECT_EQ (dcFilter->sampleRate, 96000.0);

    AnalogMode::release (coloration, dcBlock);
    // release must free the channel states of every filter in both cascades, the IIR shelf
    // included, while the filters themselves remain in place.
    EXPECT_EQ (dcFilter->getNumChannelStates(), 0);
    for (auto& f : coloration.getFilters())
        EXPECT_EQ (f->getNumChannelStates(), 0);
    EXPECT_EQ (coloration.getIIRFilters()[0]->getNumChannelStates(), 0);
}
