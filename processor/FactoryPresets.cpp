#include "FactoryPresets.h"

namespace
{
// One row per preset, the fields in parameter order. Switches, levels, Analog and
// both atten slopes and the high atten frequency keep the default set's values.
struct PresetRow
{
    const char* name;
    int lowBoostFreq, lowBoostSlope;
    double lowBoostGain;
    int lowAttenFreq;
    double lowAttenGain;
    int lowBellLowerFreq, lowBellUpperFreq, lowBellMode;
    double lowBellGain;
    int highBellLowerFreq, highBellUpperFreq, highBellMode;
    double highBellGain;
    int highBoostFreq, highBoostSlope;
    double highBoostGain;
    double highAttenGain;
    double calibrationDb;
};

// "Passive EQ Snare Drum" deliberately has +3 dB high atten gain, above the
// parameter's range: the set and the model take it as it is.
constexpr PresetRow rows[FactoryPresets::count] = {
    // name                     LBF LBS  LBG  LAF  LAG  LBL LBU LBM  LBGn  HBL HBU HBM  HBGn  HBF HBS  HBG   HAG  cal
    { "Default",                0,  0,  0.0,  0,  0.0,  0,  0,  1,  0.0,  0,  0,  1,  0.0,  4,  0,  0.0,   0.0, 18 },
    { "Bass Electric Dist",     2,  1,  6.5,  1,  0.0,  2,  1,  2,  8.5,  3,  3,  0,  4.5,  4,  0,  0.0, -12.0, 22 },
    { "Drum Bus Rock",          2,  1,  7.5,  1, -3.0,  3,  2,  2,  2.0,  0,  5,  0,  3.0,  2,  0,  1.5,   0.0, 16 },
    { "Kick 52",                2,  0, 15.5,  1,  0.0,  1,  0,  2,  7.5,  5,  5,  0,  3.0,  0,  0,  3.0,   0.0, 16 },
    { "Kick HipHop",            1,  1,  7.5,  0,  0.0,  5,  5,  0,  2.5,  0,  0,  1,  0.0,  4,  0,  0.0,   0.0, 16 },
    { "Master 1",               3,  0,  3.5,  1, -3.0,  2,  1,  2,  1.0,  0,  0,  1,  0.0,  2,  0,  1.5,   0.0, 16 },
    { "Master Bright",          2,  1,  3.5,  1,  0.0,  0,  0,  0,  0.0,  3,  5,  0,  4.5,  0,  0,  3.0,   0.0, 16 },
    { "Master EDM",             1,  1,  7.5,  1, -3.0,  4,  5,  0,  1.0,  0,  0,  1,  0.0,  2,  0,  2.0,   0.0, 16 },
    { "Passive EQ Kick Drum",   3,  0, 12.0,  0,  0.0,  3,  2,  2,  6.0,  3,  3,  0,  6.0,  3,  0,  3.0,   0.0, 16 },
    { "Metal Kick Drum",        3,  0, 18.0,  0,  0.0,  0,  0,  2,  2.0,  3,  5,  0,  8.0,  1,  1, 18.0,  -3.0, 16 },
    { "Passive EQ Snare Drum",  4,  0,  6.0,  0,  0.0,  5,  4,  2,  4.0,  4,  5,  1,  6.0,  0,  0, 20.0,   3.0, 22 },
    { "Screaming Guitars",      3,  1,  8.5,  4, -9.0,  4,  5,  0,  3.5,  0,  3,  0,  4.0,  0,  0,  3.5, -12.0, 22 },
    { "Snare 57",               3,  1,  8.0,  3,  0.0,  3,  2,  2,  3.5,  0,  5,  0,  3.5,  1,  0, 10.5,  -3.0, 22 },
    { "Vocal Bright",           0,  0,  7.0,  4,  0.0,  2,  1,  2,  1.0,  2,  1,  2,  1.5,  3,  0,  9.0,   0.0, 22 },
    { "Vocal Smooth",           0,  0,  3.0,  3,  0.0,  2,  1,  1,  0.0,  2,  1,  1,  0.0,  2,  0,  3.5,   0.0, 22 },
};
} // namespace

void FactoryPresets::fill (juce::String (&names)[count], MV500Data (&presets)[count])
{
    for (int i = 0; i < count; ++i)
    {
        const auto& r = rows[i];
        MV500Data p;
        p.LowBoostFreq = r.lowBoostFreq;
        p.LowBoostSlope = r.lowBoostSlope;
        p.LowBoostGain = r.lowBoostGain;
        p.LowAttenFreq = r.lowAttenFreq;
        p.LowAttenGain = r.lowAttenGain;
        p.LowBellLowerFreq = r.lowBellLowerFreq;
        p.LowBellUpperFreq = r.lowBellUpperFreq;
        p.LowBellMode = r.lowBellMode;
        p.LowBellGain = r.lowBellGain;
        p.HighBellLowerFreq = r.highBellLowerFreq;
        p.HighBellUpperFreq = r.highBellUpperFreq;
        p.HighBellMode = r.highBellMode;
        p.HighBellGain = r.highBellGain;
        p.HighBoostFreq = r.highBoostFreq;
        p.HighBoostSlope = r.highBoostSlope;
        p.HighBoostGain = r.highBoostGain;
        p.HighAttenGain = r.highAttenGain;
        p.Calibration = calibrationFactorForDb (r.calibrationDb);

        names[i] = r.name;
        presets[i] = p;
    }
}
