// The modelled hardware's switch networks and gain pots, and how a parameter
// set moves the model's sections through them.

#include "model/PassiveEQModel.h"
#include "processor/ParameterNames.h"

#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;

// Resistances (ohms) of the boost frequency switch: R at 6 dB/oct, Ra and Rb at 12 dB/oct.
struct BoostResistors
{
    double r, ra, rb;
};

// Indexed from 1 by the low boost frequency (lowBoostRow), so 0 or any out-of-range value gives no
// row and switches the boost out.
constexpr BoostResistors lowBoostTable[] = {
    { 375000.0, 190000.0, 375000.0 },
    { 187500.0, 95000.0, 187500.0 },
    { 93495.93495934959, 47000.0, 93495.93495934959 },
    { 47920.43399638336, 24000.0, 47920.43399638336 },
};

// Indexed from 0 by the high boost frequency (highBoostRow).
constexpr BoostResistors highBoostTable[] = {
    { 128571.42857142857, 64285.71428571428, 128571.42857142857 },
    { 80597.01492537314, 39759.03614457831, 80597.01492537314 },
    { 50746.26865671642, 25373.13432835821, 50746.26865671642 },
    { 33333.333333333336, 16666.666666666668, 33333.333333333336 },
};

struct CutResistors
{
    double ra, rb;
};

// The low cut table is read from index 1 and the high cut table from 0; any other value switches
// the cut out.
constexpr CutResistors lowCutTable[] = {
    { 400000.0, 800000.0 },
    { 270000.0, 545454.5454545454 },
    { 190000.0, 375000.0 },
    { 135000.0, 270072.9927007299 },
};

constexpr CutResistors highCutTable[] = {
    { 25000.0, 50000.0 },
    { 19879.518072289156, 39759.03614457831 },
    { 16216.216216216217, 32432.432432432433 },
    { 14285.714285714286, 28571.428571428572 },
};

// Low boost index 1..4 and high boost index 0..3 select a row; anything else is "Lin".
template <typename Row, size_t size>
const Row* rowOf (const Row (&table)[size], int32_t index, int32_t firstIndex) noexcept
{
    // Widening before subtracting keeps an extreme index from overflowing. Example: index 1 with
    // firstIndex 1 gives row 0, and index 0 gives -1, so the result is null.
    const auto i = (int64_t) index - firstIndex;
    return i >= 0 && i < (int64_t) size ? &table[i] : nullptr;
}

struct BandResistors
{
    double lowerR1, lowerR2, upperR1, upperR2;
};

// Rows 0..5. The lower R1/R2 come from the lower frequency's row and the upper R1/R2 from the
// upper frequency's row, so the two corners are chosen independently.
constexpr BandResistors lowBandTable[] = {
    { 250000.0, 500000.0, 54000.0, 111111.11111111111 },
    { 142857.14285714287, 285714.28571428574, 32000.0, 64864.86486486487 },
    { 90163.9344262295, 180327.868852459, 19000.0, 38056.68016194332 },
    { 49549.54954954955, 99099.0990990991, 13500.0, 27586.206896551725 },
    { 36178.107606679034, 72356.21521335807, 9500.0, 19004.52488687783 },
    { 25616.698292220113, 51233.39658444023, 6700.0, 13953.488372093023 },
};

constexpr BandResistors highBandTable[] = {
    { 261904.7619047619, 523809.5238095238, 66000.0, 133333.33333333334 },
    { 187500.0, 375000.0, 50000.0, 100000.0 },
    { 129629.62962962964, 259259.25925925927, 33000.0, 66666.66666666667 },
    { 93495.93495934959, 186991.86991869917, 26000.0, 51851.851851851854 },
    { 65217.391304347824, 130434.78260869565, 17500.0, 34710.74380165289 },
    { 49549.54954954955, 99099.0990990991, 12500.0, 25327.510917030566 },
};

using PotTable = double[8];


// Read through bandPotFor: entry k is the value at 2k dB of band gain, covering 0..14 dB.
constexpr PotTable lowBandBoostPot { 0.0, 3000.0, 7000.0, 11000.0, 15000.0, 19000.0, 22400.0, 25800.0 };
constexpr PotTable highBandBoostPot { 0.0, 3000.0, 7000.0, 11000.0, 15000.0, 20000.0, 24000.0, 28000.0 };
constexpr PotTable boostLevel { 1.0, 0.8735632184, 0.7471264368, 0.6896551724,
                                0.632183908, 0.5747126437, 0.5747126437, 0.5747126437 };
constexpr PotTable lowBandAttenPot { 0.0, 1500.0, 2500.0, 3200.0, 3620.0, 3970.0, 4170.0, 4320.0 };
constexpr PotTable highBandAttenPot { 0.0, 2000.0, 3200.0, 4100.0, 4700.0, 5120.0, 5340.0, 5510.0 };
constexpr PotTable attenLevel { 0.0, 2500.0, 5000.0, 7500.0, 10000.0, 12500.0, 12500.0, 12500.0 };

// Position of a pot between its eight table points, interpolated linearly.
struct PotPosition
{
    int i0, i1;
    double fraction;

    double of (const double* table) const noexcept
    {
        // Example: fraction 0.5 between 3000 and 7000 ohms gives 5000.
        return table[i1] * fraction + table[i0] * (1.0 - fraction);
    }
};

// Gains outside their parameter range are held at its edges so the networks stay
// finite; a NaN takes the neutral 0 dB.
double gainWithin (double dB, double lowest, double highest) noexcept
{
    return std::isnan (dB) ? 0.0 : juce::jlimit (lowest, highest, dB);
}

PotPosition bandPotFor (double gainDb) noexcept
{
    // Example: 5 dB gives s = 2.5, so i0 = 2, i1 = 3 and fraction 0.5. At 14 dB, s = 7 and i0 = i1
    // = 7, so no entry past the end is read.
    const auto s = gainWithin (gainDb, 0.0, 14.0) / 14.0 * 7.0;
    const auto i0 = (int) std::floor (s);
    return { i0, (int) std::ceil (s), s - i0 };
}

// Boost gain pot taper: 0 ohms at 0 dB, 31280 ohms at 20 dB.
double boostPotFor (double gainDb) noexcept
{
    const auto g = gainWithin (gainDb, 0.0, 20.0);
    // Example: 10 dB gives (2.1 + 7.24) x 1000 = 9340 ohms.
    return (g * g * g * 0.0021 + 0.724 * g) * 1000.0;
}

// Weight of the atten filter in a shelf's atten mix.
double attenWeightFor (double gainDb) noexcept
{
    // The parameter stops at 0 dB; a preset may carry a little more.
    const auto g = std::isnan (gainDb) ? 0.0 : juce::jmin (gainDb, 12.0);
    // Example: 0 dB gives level 1 and weight 0, so the atten filter is silent. At -6 dB the level
    // is about 0.501 and the weight about 0.439. At -100 dB or below the weight is 0.88. Gains
    // above 0 dB give a negative weight.
    const auto level = g > -100.0 ? std::pow (10.0, 0.05 * g) : 0.0;
    return 0.88 - level * 0.88;
}

bool isBandModeEngaged (int32_t mode) noexcept
{
    return mode == (int32_t) BellModeValues::Boost || mode == (int32_t) BellModeValues::Atten;
}

struct BandCorners
{
    double lowerFrequency, lowerQ, upperFrequency, upperQ;
};

BandCorners bandCornersFor (double lowerR1, double lowerR2, double lowerC1, double lowerC2,
                            double upperR1, double upperR2, double upperC1, double upperC2) noexcept
{
    // Each corner is 1 / (2 pi sqrt(R1 R2 C1 C2)); the q uses C2 (R1 + R2) for the lower network
    // but R1 (C1 + C2) for the upper. Example: low band row 0 gives about 63.7 Hz with q 0.667.
    const auto s = std::sqrt (lowerR1 * lowerR2 * lowerC1 * lowerC2);
    const auto su = std::sqrt (upperR1 * upperR2 * upperC1 * upperC2);
    return { 1.0 / (twoPi * s), s / (lowerC2 * (lowerR1 + lowerR2)),
             1.0 / (twoPi * su), su / (upperR1 * (upperC1 + upperC2)) };
}

SectionSettings cornerDesign (int32_t response, double frequency, double q) noexcept
{
    SectionSettings s;
    s.response = response;
    s.frequency = frequency;
    s.q = q;
    s.gain = 1.0;
    return s;
}

// Shunt resistances that, together with the boost pot, set a shelf boost's g0, g1 and g2.
constexpr double firstOrderShunt = 3933.3333333333335;
constexpr double secondOrderShunt = 5900.0;
} // namespace

//==============================================================================
void PassiveEQModel::setLowBoostFirstOrder (double r, double g0, double g1, double g2) noexcept
{
    // Example: r = 375000 ohms gives fc = 1 / (375000 x 2 pi x 5e-9), about 84.9 Hz.
    const auto fc = 1.0 / (r * twoPi * 5e-9);
    lowShelf.boostFirstOrder.setDesign (cornerDesign (0, fc, 1.0), g0, g1, g2, true);
}

void PassiveEQModel::setHighBoostFirstOrder (double r, double g0, double g1, double g2) noexcept
{
    const auto fc = 1.0 / (r * twoPi * 4.5e-10);
    highShelf.boostFirstOrder.setDesign (cornerDesign (1, fc, 1.0), g0, g1, g2, true);
}

void PassiveEQModel::setLowBoostSecondOrder (double ra, double rb, double g0, double g1, double g2) noexcept
{
    // The q denominator is ra times the sum of the two capacitances in t (1e-8 + 5e-9).
    const auto t = std::sqrt (rb * ra * 1e-8 * 5e-9);
    const auto design = cornerDesign (0, 1.0 / (twoPi * t), t / (ra * 1.5000000000000002e-8));
    lowShelf.boostSecondOrder.setDesign (design, g0, g1, g2, true);
}

void PassiveEQModel::setHighBoostSecondOrder (double ra, double rb, double g0, double g1, double g2) noexcept
{
    const auto t = std::sqrt (ra * rb * 1e-9 * 4.5e-10);
    const auto design = cornerDesign (1, 1.0 / (twoPi * t), t / (4.5e-10 * (ra + rb)));
    highShelf.boostSecondOrder.setDesign (design, g0, g1, g2, true);
}

// The cuts are switched out, like the boosts, when their corner reaches half the
// model's rate: above it their filters are unstable (the 12 kHz cut at 22.05 kHz).
void PassiveEQModel::setLowCut (bool secondStage, double ra, double rb) noexcept
{
    const auto t = std::sqrt (rb * ra * 5e-9 * 1e-8);
    const auto design = cornerDesign (SVFResponse::highPass, 1.0 / (twoPi * t), t / (ra * 1.5000000000000002e-8));
    // Both stages get the same design; the second is switched in only when secondStage is set.
    lowShelf.cut1.setDesign (design, true);
    lowShelf.cut2.setDesign (design, secondStage);
}

void PassiveEQModel::setHighCut (bool secondStage, double ra, double rb) noexcept
{
    const auto t = std::sqrt (ra * rb * 1e-9 * 4.5e-10);
    const auto design = cornerDesign (SVFResponse::lowPass, 1.0 / (twoPi * t), t / (4.5e-10 * (ra + rb)));
    highShelf.cut1.setDesign (design, true);
    highShelf.cut2.setDesign (design, secondStage);
}

void PassiveEQModel::setBellBoost (BellBoost& section, double lowerR1, double lowerR2, double lowerC1, double lowerC2,
                                   double upperR1, double upperR2, double upperC1, double upperC2,
                                   double g0, double g1, double g2) noexcept
{
    const auto c = bandCornersFor (lowerR1, lowerR2, lowerC1, lowerC2, upperR1, upperR2, upperC1, upperC2);
    section.setDesign (c.lowerFrequency, c.lowerQ, c.upperFrequency, c.upperQ, g0, g1, g2, true);
}

void PassiveEQModel::setBellAtten (BellAtten& section, double lowerR1, double lowerR2, double lowerC1, double lowerC2,
                                   double upperR1, double upperR2, double upperC1, double upperC2,
                                   double g0, double g1, double g2) noexcept
{
    const auto c = bandCornersFor (lowerR1, lowerR2, lowerC1, lowerC2, upperR1, upperR2, upperC1, upperC2);
    section.setDesign (c.lowerFrequency, c.lowerQ, c.upperFrequency, c.upperQ, g0, g1, g2, true);
}

//==============================================================================
namespace
{
using FirstOrderSetter = void (PassiveEQModel::*) (double, double, double, double) noexcept;
using SecondOrderSetter = void (PassiveEQModel::*) (double, double, double, double, double) noexcept;
using CutSetter = void (PassiveEQModel::*) (bool, double, double) noexcept;

// One shelf's boost switch and gain pot, when one of them moved. Changing slope
// fades the other slope's section out while this one fades in. The shelf's
// 10 Hz high-pass runs in Analog mode while the boost is engaged.
void updateShelfBoost (PassiveEQModel& model, ShelfChain& chain, int32_t freq, const BoostResistors* row, int32_t slope,
                       double gainDb, bool analog, bool force, FirstOrderSetter setFirstOrder, SecondOrderSetter setSecondOrder) noexcept
{
    // Nothing is recomputed unless force is set or the frequency, slope or gain differs from its
    // stored value. The stored values change only at the end, so the tests below still see the
    // previous state.
    if (! (force || chain.lastBoostFreq.differsFrom (freq) || chain.lastBoostSlope.differsFrom (slope)
           || chain.lastBoostGain.differsFrom (gainDb)))
        return;

    const auto pot = boostPotFor (gainDb);

    if (slope != 0)
    {
        // The first-order section is switched off when the stored slope differs from 1, or on
        // force; a repeated second-order update leaves it alone.
        if (chain.lastBoostSlope.differsFrom (1) || force)
            chain.boostFirstOrder.setEnabled (false);

        if (row != nullptr)
        {
            // Example: at 0 dB the pot is 0, so g0 = 1, g1 = 0 and g2 = 140/141 (about 0.993). At
            // 20 dB the pot is 31280 and r = 37180, giving g0 about 0.159, g1 about 0.841 and g2
            // about 0.957.
            const auto r = pot + secondOrderShunt;
            (model.*setSecondOrder) (row->ra, row->rb, secondOrderShunt / r, 1.0 - secondOrderShunt / r,
                                     secondOrderShunt / (r / 140.0 + secondOrderShunt));
        }
        else
        {
            chain.boostSecondOrder.setEnabled (false);
        }
    }
    else
    {
        if (chain.lastBoostSlope.differsFrom (0) || force)
            chain.boostSecondOrder.setEnabled (false);

        if (row != nullptr)
        {
            const auto r = pot + firstOrderShunt;
            (model.*setFirstOrder) (row->r, firstOrderShunt / r, 1.0 - firstOrderShunt / r,
                                    firstOrderShunt / (r / 140.0 + firstOrderShunt));
        }
        else
        {
            chain.boostFirstOrder.setEnabled (false);
        }
    }

    // Follows whether a boost row exists, not the gain, so a boost at 0 dB still runs the
    // high-pass in Analog mode.
    chain.analogHighPass.setEnabled (analog && row != nullptr);
    chain.lastBoostSlope.store (slope);
    chain.lastBoostGain.store (gainDb);
    chain.lastBoostFreq.store (freq);
}

// One shelf's cut switch, when it or the slope moved; the second stage runs at 24 dB/oct.
void updateCut (PassiveEQModel& model, ShelfChain& chain, int32_t freq, const CutResistors* row, int32_t slope,
                bool force, CutSetter setCut) noexcept
{
    if (! (force || chain.lastCutFreq.differsFrom (freq) || chain.lastCutSlope.differsFrom (slope)))
        return;

    if (row != nullptr)
    {
        (model.*setCut) (slope == 1, row->ra, row->rb);
    }
    else
    {
        chain.cut1.setEnabled (false);
        chain.cut2.setEnabled (false);
    }

    chain.lastCutFreq.store (freq);
    chain.lastCutSlope.store (slope);
}

// Weight of a shelf's atten filter in its mix, and of the direct signal.
void setAttenMix (ShelfChain& chain, double gainDb) noexcept
{
    // The two weights always sum to 1.
    const auto a = attenWeightFor (gainDb);
    chain.attenGain.setTarget (a);
    chain.dryGain.setTarget (1.0 - a);
}

// One band's resistor rows, capacitors, and pots with their fixed resistors.
struct BandNetwork
{
    const BandResistors* rows;
    double lowerC1, lowerC2, upperC1, upperC2;
    const double* boostPot;
    double boostSeries, boostShunt;
    const double* attenPot;
    double attenTotal, attenShunt, attenHalf;
};

const BandNetwork lowBandNetwork { lowBandTable, 1e-8, 5e-9, 1e-8, 5e-9,
                                   lowBandBoostPot, 7500.0, 8490.990990990991,
                                   lowBandAttenPot, 4370.0, 2900.0, 1450.0 };

const BandNetwork highBandNetwork { highBandTable, 1e-9, 4.5e-10, 1e-9, 5e-10,
                                    highBandBoostPot, 7900.0, 8890.990990990991,
                                    highBandAttenPot, 5660.0, 3700.0, 1850.0 };

// A band's mode selects the boost or the atten network; leaving one mode for the
// other fades the old section out while the new one fades in.
void updateBand (PassiveEQModel& model, BandChain& chain, const BandNetwork& net, int32_t lowerFreq,
                 int32_t upperFreq, int32_t mode, double gainDb, bool analog, bool force) noexcept
{
    if (! (force || chain.lastLowerFreq.differsFrom (lowerFreq) || chain.lastUpperFreq.differsFrom (upperFreq)
           || chain.lastMode.differsFrom (mode) || chain.lastGain.differsFrom (gainDb)))
        return;

    // An out-of-range corner index falls back to row 0 instead of switching the band out.
    const auto rowIndex = [] (int32_t index) { return index >= 0 && index < 6 ? index : 0; };
    const auto& lower = net.rows[rowIndex (lowerFreq)];
    const auto& upper = net.rows[rowIndex (upperFreq)];
    const auto pot = bandPotFor (gainDb);

    if (mode == (int32_t) BellModeValues::Boost)
    {
        // The atten section is switched off only when the stored mode was Atten, so repeated boost
        // updates do not restart its fade.
        if (chain.lastMode.holds ((int32_t) BellModeValues::Atten))
            chain.atten.setEnabled (false);

        // At 0 dB rPot is 0, so g0 = 1, g1 = 0 and g2 = boostLevel[0] = 1.
        const auto rPot = pot.of (net.boostPot);
        const auto rs = net.boostSeries + rPot;
        const auto rp = rs * 1803.27868852459 / (1803.27868852459 + rs);
        model.setBellBoost (chain.boost, lower.lowerR1, lower.lowerR2, net.lowerC1, net.lowerC2,
                            upper.upperR1, upper.upperR2, net.upperC1, net.upperC2,
                            net.boostShunt / (rPot + net.boostShunt), (rPot / rs) * rp / (rp + 2200.0),
                            pot.of (boostLevel));
    }
    else if (mode == (int32_t) BellModeValues::Atten)
    {
        if (chain.lastMode.holds ((int32_t) BellModeValues::Boost))
            chain.boost.setEnabled (false);

        // rt always equals attenTotal. At 0 dB, g0 = 1, g1 = 0 and g2 = 1. At 14 dB on the low
        // band, rPot = 4320 and g2 = 12500 / 17900 + 1, about 1.698.
        const auto rPot = pot.of (net.attenPot);
        const auto d = net.attenTotal - rPot;
        const auto rt = rPot + d;
        const auto rp = rt * net.attenShunt / (rt + net.attenShunt);
        model.setBellAtten (chain.atten, lower.lowerR1, lower.lowerR2, net.lowerC1, net.lowerC2,
                            upper.upperR1, upper.upperR2, net.upperC1, net.upperC2,
                            (d + net.attenHalf) / (rPot + (d + net.attenHalf)), rp / (net.attenShunt + rp) * (rPot / rt),
                            pot.of (attenLevel) / 17900.0 + 1.0);
    }
    else
    {
        chain.atten.setEnabled (false);
        chain.boost.setEnabled (false);
    }

    // The high-pass runs only in Boost or Atten mode, and only in Analog mode.
    chain.analogHighPass.setEnabled (analog && isBandModeEngaged (mode));
    chain.lastGain.store (gainDb);
    chain.lastMode.store (mode);
    chain.lastLowerFreq.store (lowerFreq);
    chain.lastUpperFreq.store (upperFreq);
}

const BoostResistors* lowBoostRow (int32_t index) noexcept { return rowOf (lowBoostTable, index, 1); }
const BoostResistors* highBoostRow (int32_t index) noexcept { return rowOf (highBoostTable, index, 0); }
} // namespace

void PassiveEQModel::updateFromParameters (const MV500Data& set, bool force) noexcept
{
    const auto analog = set.Analog;

    // 1. Low boost
    updateShelfBoost (*this, lowShelf, set.LowBoostFreq, lowBoostRow (set.LowBoostFreq), set.LowBoostSlope,
                      set.LowBoostGain, analog, force,
                      &PassiveEQModel::setLowBoostFirstOrder, &PassiveEQModel::setLowBoostSecondOrder);

    // 2. Low atten gain. The low atten filter always runs; its weight does the work.
    if (force || lowShelf.lastAttenGain.differsFrom (set.LowAttenGain))
    {
        // The stored gain changes only after the mix is set, so the next call compares against the
        // gain that is actually applied.
        setAttenMix (lowShelf, set.LowAttenGain);
        lowShelf.lastAttenGain.store (set.LowAttenGain);
    }

    // 3. Low cut
    updateCut (*this, lowShelf, set.LowAttenFreq, rowOf (lowCutTable, set.LowAttenFreq, 1), set.LowAttenSlope,
               force, &PassiveEQModel::setLowCut);

    // 4. High boost
    updateShelfBoost (*this, highShelf, set.HighBoostFreq, highBoostRow (set.HighBoostFreq), set.HighBoostSlope,
                      set.HighBoostGain, analog, force,
                      &PassiveEQModel::setHighBoostFirstOrder, &PassiveEQModel::setHighBoostSecondOrder);

    // 5. High atten gain. Repeating unchanged targets has no effect, so this runs every time.
    setAttenMix (highShelf, set.HighAttenGain);
    // Unlike the low shelf's atten filter, the high one runs only for a negative gain.
    highShelf.attenFilter.setEnabled (set.HighAttenGain < 0.0);

    // 6. High cut
    updateCut (*this, highShelf, set.HighAttenFreq, rowOf (highCutTable, set.HighAttenFreq, 0), set.HighAttenSlope,
               force, &PassiveEQModel::setHighCut);

    // 7., 8. Bands
    updateBand (*this, lowBand, lowBandNetwork, set.LowBellLowerFreq, set.LowBellUpperFreq,
                set.LowBellMode, set.LowBellGain, analog, force);
    updateBand (*this, highBand, highBandNetwork, set.HighBellLowerFreq, set.HighBellUpperFreq,
                set.HighBellMode, set.HighBellGain, analog, force);

    // 9. The 10 Hz high-passes run only in Analog mode, only where their chain is engaged.
    if (force || lastAnalog.differsFrom (analog))
    {
        // This is needed because the per-chain updates above skip their work when only Analog
        // changed. These lines recompute every high-pass from the current parameters.
        lowShelf.analogHighPass.setEnabled (analog && lowBoostRow (set.LowBoostFreq) != nullptr);
        highShelf.analogHighPass.setEnabled (analog && highBoostRow (set.HighBoostFreq) != nullptr);
        lowBand.analogHighPass.setEnabled (analog && isBandModeEngaged (set.LowBellMode));
        highBand.analogHighPass.setEnabled (analog && isBandModeEngaged (set.HighBellMode));
        lastAnalog.store (analog);
    }
}
