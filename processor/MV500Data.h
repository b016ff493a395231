#pragma once

#include "Ramps.h"

#include <cmath>
#include <cstdint>

// Calibration X dB (the dBu level that reaches 0 dBFS) as the factor the
// Analog-mode chain scales by, and back.
inline double calibrationFactorForDb (double dB) noexcept
{
    return dB <= -100.0 ? 0.0 : 1.1523716865 * std::pow (10.0, dB / 20.0);
}

// The saved-state reader's form (X x 0.05): for some whole dB it lands one bit away
// from the division above, and stored sessions restore to exactly these factors.
inline double calibrationFactorForStateDb (double dB) noexcept
{
    return dB <= -100.0 ? 0.0 : 1.1523716865 * std::pow (10.0, dB * 0.05);
}

inline double calibrationDbForFactor (double factor) noexcept
{
    return 20.0 * std::log10 (factor / 1.1523716865);
}

// Level in dB as the linear gain its gain ramp heads for.
inline double gainForLevelDb (double dB) noexcept
{
    return dB <= -100.0 ? 0.0 : std::pow (10.0, dB * 0.05);
}

// The twenty equaliser fields, in declared order. Instantiated with plain
// values for the sets the audio thread renders and with atomics for the
// control copy that the other threads write (see ControlSet.h).
template <typename Int, typename Real>
struct EqualiserFields
{
    Int LowBoostFreq {};
    Int LowBoostSlope {};
    Real LowBoostGain {};
    Real LowAttenGain {};
    Int LowAttenSlope {};
    Int LowAttenFreq {};
    Int LowBellLowerFreq {};
    Int LowBellUpperFreq {};
    Int LowBellMode { 1 };
    Real LowBellGain {};
    Int HighBellLowerFreq {};
    Int HighBellUpperFreq {};
    Int HighBellMode { 1 };
    Real HighBellGain {};
    Int HighBoostFreq { 4 };
    Int HighBoostSlope {};
    Real HighBoostGain {};
    Real HighAttenGain {};
    Int HighAttenSlope {};
    Int HighAttenFreq { 4 };
};

// Calls fn (dst.field, src.field) for each of the twenty equaliser fields.
template <typename Dst, typename Src, typename Fn>
void forEachEqualiserField (Dst& dst, Src& src, Fn&& fn)
{
    fn (dst.LowBoostFreq, src.LowBoostFreq);
    fn (dst.LowBoostSlope, src.LowBoostSlope);
    fn (dst.LowBoostGain, src.LowBoostGain);
    fn (dst.LowAttenGain, src.LowAttenGain);
    fn (dst.LowAttenSlope, src.LowAttenSlope);
    fn (dst.LowAttenFreq, src.LowAttenFreq);
    fn (dst.LowBellLowerFreq, src.LowBellLowerFreq);
    fn (dst.LowBellUpperFreq, src.LowBellUpperFreq);
    fn (dst.LowBellMode, src.LowBellMode);
    fn (dst.LowBellGain, src.LowBellGain);
    fn (dst.HighBellLowerFreq, src.HighBellLowerFreq);
    fn (dst.HighBellUpperFreq, src.HighBellUpperFreq);
    fn (dst.HighBellMode, src.HighBellMode);
    fn (dst.HighBellGain, src.HighBellGain);
    fn (dst.HighBoostFreq, src.HighBoostFreq);
    fn (dst.HighBoostSlope, src.HighBoostSlope);
    fn (dst.HighBoostGain, src.HighBoostGain);
    fn (dst.HighAttenGain, src.HighAttenGain);
    fn (dst.HighAttenSlope, src.HighAttenSlope);
    fn (dst.HighAttenFreq, src.HighAttenFreq);
}

inline constexpr double cDefaultCalibrationFactor = 9.153613674837882; // 18 dB

// One complete parameter set. The switches start moving from out to in;
// preparation gives every ramp its real length and settles it.
struct MV500Data : EqualiserFields<int32_t, double>
{
    LinearRamp EQ { 100, 100, 0.0, 1.0, 0.01 };
    LinearRamp In { 100, 100, 0.0, 1.0, 0.01 };
    LinearRamp InLevel { 100, 0, 0.0, 0.0, 0.0 };
    GainRamp InGain { 100, 0, 1.0, 1.0, 1.0 };
    LinearRamp OutLevel { 100, 0, 0.0, 0.0, 0.0 };
    GainRamp OutGain { 100, 0, 1.0, 1.0, 1.0 };
    double Calibration = cDefaultCalibrationFactor;
    bool Analog = true;

    // Takes the source's values; switches and levels glide over this set's own ramps.
    void copyFrom (const MV500Data& source) noexcept
    {
        forEachEqualiserField (*this, source, [] (auto& d, const auto& s) { d = s; });
        EQ.setTarget (source.EQ.target);
        In.setTarget (source.In.target);
        InLevel.setTarget (source.InLevel.target);
        InGain.setTarget (source.InGain.target);
        OutLevel.setTarget (source.OutLevel.target);
        OutGain.setTarget (source.OutGain.target);
        Analog = source.Analog;
        Calibration = source.Calibration;
    }

    // A new level target with its gain, the dB ramp first.
    void setInLevelTarget (double dB) noexcept
    {
        InLevel.setTarget (dB);
        InGain.setTarget (gainForLevelDb (dB));
    }

    void setOutLevelTarget (double dB) noexcept
    {
        OutLevel.setTarget (dB);
        OutGain.setTarget (gainForLevelDb (dB));
    }
};
