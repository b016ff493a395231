/*
 * Checks the host-facing parameter layer of Mv500AudioProcessor: the table of ids, names, step
 * counts and defaults, how normalised values become choice indices and half-decibel gains, text
 * conversion both ways, clamping of out-of-range and NaN input, and the routes by which a written
 * value reaches the rendered model. Most tests use the ParameterTest fixture, which looks
 * parameters up by host index and reads set A's stored fields directly, so a test can compare what
 * the host sees with what the set holds. The audio tests prepare the processor and render blocks
 * to observe when a written value is actually heard.
 */
#include "ProcessorTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// One expected row per host parameter; steps is 0x7fffffff for the two continuous levels, and the
// table test uses that value to decide which parameters must report themselves discrete.
struct ParameterTableRow
{
    int index;
    const char* id;
    const char* name;
    int steps;
    float defaultValue;
};

// Rows are in host order, and each index must equal the row's position because the test fetches
// parameters by row.index; a default of 1.0 puts a frequency at its top choice (Lin) and an atten
// gain at 0 dB.
const ParameterTableRow parameterTable[] = {
    { 0, "LowBoostFreq", "Low Boost Freq", 5, 0.0f },
    { 1, "LowBoostSlope", "Low Boost Slope", 2, 0.0f },
    { 2, "LowBoostGain", "Low Boost Gain", 41, 0.0f },
    { 3, "LowAttenFreq", "Low Cut Freq", 5, 0.0f },
    { 4, "LowAttenSlope", "Low Cut Slope", 2, 0.0f },
    { 5, "LowAttenGain", "Low Atten. Gain", 25, 1.0f },
    { 6, "LowBellLowerFreq", "Low Band Lower Freq", 6, 0.0f },
    { 7, "LowBellUpperFreq", "Low Band Upper Freq", 6, 0.0f },
    { 8, "LowBellMode", "Low Band Mode", 3, 0.5f },
    { 9, "LowBellGain", "Low Band Gain", 29, 0.0f },
    { 10, "HighBellLowerFreq", "High Band Lower Freq", 6, 0.0f },
    { 11, "HighBellUpperFreq", "High Band Upper Freq", 6, 0.0f },
    { 12, "HighBellMode", "High Band Mode", 3, 0.5f },
    { 13, "HighBellGain", "High Band Gain", 29, 0.0f },
    { 14, "HighBoostFreq", "High Boost Freq", 5, 1.0f },
    { 15, "HighBoostSlope", "High Boost Slope", 2, 0.0f },
    { 16, "HighBoostGain", "High Boost Gain", 41, 0.0f },
    { 17, "HighAttenFreq", "High Cut Freq", 5, 1.0f },
    { 18, "HighAttenSlope", "High Cut Slope", 2, 0.0f },
    { 19, "HighAttenGain", "High Atten. Gain", 25, 1.0f },
    { 20, "EQ", "EQ", 2, 1.0f },
    { 21, "In", "In", 2, 1.0f },
    { 22, "InLevel", "In Level", 0x7fffffff, 0.5f },
    { 23, "OutLevel", "Out Level", 0x7fffffff, 0.5f },
};

// Gives each test a freshly constructed processor; param(i) indexes getParameters() with no bounds
// check, so i must lie in 0..23, and setA() exposes the first control set so a test can read the
// field behind a parameter.
class ParameterTest : public ::testing::Test
{
protected:
    Mv500AudioProcessor proc;
    juce::AudioProcessorParameter& param (int i) { return *proc.getParameters()[i]; }
    MV500ControlSet& setA() { return proc.parameterSets[0]; }
};
} // namespace

TEST_F (ParameterTest, TableOfNamesStepsDefaultsAndIdentifiers)
{
    // Exactly 24 parameters, matching the table's indices 0..23.
    ASSERT_EQ (proc.getParameters().size(), 24);

    for (const auto& row : parameterTable)
    {
        SCOPED_TRACE (row.id);
        auto& p = param (row.index);
        EXPECT_EQ (p.getParameterIndex(), row.index);
        EXPECT_EQ (p.getName (4), juce::String (row.name)); // the limit is ignored
        EXPECT_EQ (p.getNumSteps(), row.steps);
        // Only the two levels report 0x7fffffff steps, and only they may be continuous.
        EXPECT_EQ (p.isDiscrete(), row.steps != 0x7fffffff);
        EXPECT_EQ (p.getDefaultValue(), row.defaultValue);
        EXPECT_EQ (p.getValue(), row.defaultValue) << "a new set holds the defaults";
        EXPECT_TRUE (p.getLabel().isEmpty());
        EXPECT_TRUE (p.isAutomatable());
        EXPECT_FALSE (p.isMetaParameter());
        // Of all 24, only the In switch reads as inverted.
        EXPECT_EQ (p.isOrientationInverted(), row.index == kIn);
        EXPECT_EQ (Mv500AudioProcessor::getParameterIDForIndex (row.index), juce::String (row.id));
        EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID&> (p).paramID, juce::String (row.id));
    }

    // An index just outside 0..23 on either side yields an empty id rather than failing.
    EXPECT_EQ (Mv500AudioProcessor::getParameterIDForIndex (-1), juce::String());
    EXPECT_EQ (Mv500AudioProcessor::getParameterIDForIndex (24), juce::String());
}

TEST_F (ParameterTest, ChoiceMappingRoundsHalfwayUpAndClamps)
{
    auto& p = param (kLowBoostFreq);
    // With five choices the index is v times 4 rounded with halves up: 0.125 gives 0.5 and so
    // index 1, read back as 0.25, while 0.1249 gives 0.4996 and index 0. Values above 1 clamp to
    // index 4 and below 0 to index 0, and NaN is handled as 1.
    const struct { float in; int index; float readBack; } cases[] = {
        { 0.125f, 1, 0.25f }, { 0.1249f, 0, 0.0f }, { 1.7f, 4, 1.0f }, { -0.4f, 0, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 4, 1.0f },
    };

    for (const auto& c : cases)
    {
        p.setValue (c.in);
        EXPECT_EQ (setA().LowBoostFreq.load(), c.index) << c.in;
        EXPECT_EQ (p.getValue(), c.readBack) << c.in;
    }

    // Six choices map index i to i/5, so index 3 is 0.6 and 0.6 gives back 3.
    EXPECT_FLOAT_EQ (LowBellLowerFreqParameter::valueForIndex (3), 0.6f);
    EXPECT_EQ (LowBellLowerFreqParameter::indexForValue (0.6f), 3);

    // Every index of every count survives the round trip.
    for (int i = 0; i < 6; ++i) EXPECT_EQ (HighBellUpperFreqParameter::indexForValue (HighBellUpperFreqParameter::valueForIndex (i)), i);
    for (int i = 0; i < 5; ++i) EXPECT_EQ (HighAttenFreqParameter::indexForValue (HighAttenFreqParameter::valueForIndex (i)), i);
    for (int i = 0; i < 3; ++i) EXPECT_EQ (LowBellModeParameter::indexForValue (LowBellModeParameter::valueForIndex (i)), i);
    for (int i = 0; i < 2; ++i) EXPECT_EQ (AttenSlopeValues (LowAttenSlopeParameter::indexForValue (LowAttenSlopeParameter::valueForIndex (i))), AttenSlopeValues (i));
}

TEST_F (ParameterTest, TextsOfEveryStepAndTextToValue)
{
    // 170Hz is the middle of LowBoostFreq's five choices; the middle Mode choice and the top
    // HighBoostFreq choice both display Lin.
    EXPECT_EQ (param (kLowBoostFreq).getText (0.5f, 0), "170Hz");
    EXPECT_EQ (param (kLowBellMode).getText (0.5f, 0), "Lin");
    EXPECT_EQ (param (kHighBoostFreq).getText (1.0f, 0), "Lin");
    // Text matching ignores case, and 7kHz, which neither boost parameter offers, gives 1 for the
    // high boost and 0 for the low boost.
    EXPECT_EQ (param (kHighAttenFreq).getValueForText ("LIN"), 1.0f);
    EXPECT_EQ (param (kHighBoostFreq).getValueForText ("2.5khz"), 0.0f);
    EXPECT_EQ (param (kHighBoostFreq).getValueForText ("7kHz"), 1.0f);
    EXPECT_EQ (param (kLowBoostFreq).getValueForText ("7kHz"), 0.0f);
    // 110hz is LowBellLowerFreq's index 1 of 6, so 1/5 = 0.2.
    EXPECT_FLOAT_EQ (param (kLowBellLowerFreq).getValueForText ("110hz"), 0.2f);

    // Typed gains snap to the nearest half decibel before normalising: 3.3 dB becomes 3.5 dB, and
    // 3.5/20 = 0.175 over the 0..20 dB range.
    EXPECT_FLOAT_EQ (param (kLowBoostGain).getValueForText ("3.3"), 0.175f);
    // Over −12..0 dB, −20 clamps to 0.0, and unreadable text gives 1.0, the same value as 0 dB.
    EXPECT_EQ (param (kLowAttenGain).getValueForText ("-20"), 0.0f);
    EXPECT_EQ (param (kLowAttenGain).getValueForText ("abc"), 1.0f);
    // 25 dB lies above the band gain's 0..14 dB range and clamps to 1.
    EXPECT_EQ (param (kLowBellGain).getValueForText ("25"), 1.0f);
    // Levels span −10..+10 dB, so −3 dB maps to (−3 + 10)/20 = 0.35.
    EXPECT_FLOAT_EQ (param (kInLevel).getValueForText ("-3"), 0.35f);
    EXPECT_EQ (param (kLowBellGain).getValueForText ("2e98023223877"), 1.0f); // no overflow in the reader
    EXPECT_EQ (param (kOutLevel).getValueForText ("-2e98023223877"), 0.0f);
    EXPECT_EQ (param (kLowAttenGain).getText (0.0f, 0), "-12.0");
    EXPECT_EQ (param (kLowAttenGain).getText (1.0f, 0), "0.0");
    EXPECT_EQ (param (kLowBoostGain).getText (1.0f, 0), "20.0");
    EXPECT_EQ (param (kInLevel).getText (0.75f, 0), "5.0");
    EXPECT_EQ (param (kOutLevel).getText (0.0f, 0), "-10.0");

    // Every host step of a stepped parameter: its text reads back as the same step.
    for (int i = 0; i < kNumParameters; ++i)
    {
        auto& p = param (i);
        if (! p.isDiscrete())
            continue;
        const int steps = p.getNumSteps();
        for (int k = 0; k < steps; ++k)
        {
            // Host step k of n is k/(n − 1); for LowBoostGain's 41 steps that is one half decibel
            // per step over 0..20 dB.
            const float v = (float) k / (float) (steps - 1);
            EXPECT_FLOAT_EQ (p.getValueForText (p.getText (v, 0)), v) << p.getName (100) << " step " << k;
        }
    }

    const struct { const char* text; float value; } switchTexts[] = {
        { "input", 1.0f }, { "In", 1.0f }, { "IN", 1.0f }, { "Out", 0.0f }, { "", 0.0f }, { "I", 0.0f }
    };
    for (const auto& t : switchTexts)
        EXPECT_EQ (param (kEQ).getValueForText (t.text), t.value) << t.text;
}

TEST_F (ParameterTest, LevelTextsRoundExactHalvesAwayFromZero)
{
    // The neighbouring float toward 0 and toward 1, used to move a value just off an exact half.
    const auto below = [] (float v) { return std::nextafter (v, 0.0f); };
    const auto above = [] (float v) { return std::nextafter (v, 1.0f); };
    // A level v shows 20v − 10 dB at one decimal: 0.5625 is exactly 1.25 dB and must show 1.3, and
    // 0.4375 is −1.25 dB and must show −1.3, so ties round away from zero. 0.53125 is 0.625 dB, a
    // tie only at the second decimal, so it shows 0.6.
    const struct { float value; const char* text; } cases[] = {
        { 0.0f, "-10.0" }, { 0.5f, "0.0" }, { 0.75f, "5.0" }, { 1.0f, "10.0" },
        // The exact halves a normalised float can carry, which rounding to even would take down.
        { 0.5625f, "1.3" }, { 0.4375f, "-1.3" }, { 0.6875f, "3.8" }, { 0.3125f, "-3.8" },
        { 0.8125f, "6.3" }, { 0.1875f, "-6.3" }, { 0.9375f, "8.8" }, { 0.0625f, "-8.8" },
        // Just off a half: the nearer decimal.
        { below (0.5625f), "1.2" }, { above (0.5625f), "1.3" },
        { above (0.1875f), "-6.2" }, { below (0.1875f), "-6.3" },
        { 0.5125f, "0.2" }, // 0.2499998 dB: the float nearest 0.5125 lies below the half
        // A half at the second decimal is no tie at the first.
        { 0.53125f, "0.6" }, { 0.46875f, "-0.6" },
    };

    for (const int index : { kInLevel, kOutLevel })
        for (const auto& c : cases)
            EXPECT_EQ (param (index).getText (c.value, 0), c.text) << param (index).getName (100) << " at " << c.value;

    // The gains move in half decibels and keep their texts.
    EXPECT_EQ (param (kLowAttenGain).getText (0.0625f, 0), "-11.0");
    EXPECT_EQ (param (kHighBoostGain).getText (0.0625f, 0), "1.5");
}

TEST_F (ParameterTest, GainsQuantiseToHalfDecibelsRoundingUp)
{
    // 0.0625 × 20 = 1.25 dB rounds up to 1.5, −11.25 dB rounds up to −11.0, and 0.25 × 14 = 3.5 dB
    // is already on a step.
    param (kLowBoostGain).setValue (0.0625f);
    EXPECT_EQ (setA().LowBoostGain.load(), 1.5);
    param (kLowAttenGain).setValue (0.0625f);
    EXPECT_EQ (setA().LowAttenGain.load(), -11.0);
    param (kLowBellGain).setValue (0.25f);
    EXPECT_EQ (setA().LowBellGain.load(), 3.5);

    // Host step k is stored as exactly m + k/2 dB.
    for (int k = 0; k < 25; ++k)
    {
        // k/24 is computed in float, yet over 12 dB with 25 steps it must still store exactly k
        // half decibels above −12.
        param (kHighAttenGain).setValue ((float) k / 24.0f);
        EXPECT_EQ (setA().HighAttenGain.load(), -12.0 + 0.5 * k);
    }

    // A field outside the range (set by other means) reads as an end.
    setA().HighAttenGain.store (3.0);
    EXPECT_EQ (param (kHighAttenGain).getValue(), 1.0f);
    setA().HighAttenGain.store (-13.0);
    EXPECT_EQ (param (kHighAttenGain).getValue(), 0.0f);
}

// A value outside 0..1 is clamped first; NaN counts as 1 except for the switches, which go out.
TEST_F (ParameterTest, OutOfRangeAndNaNValuesAreClampedByEveryKind)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct { int index; float in; float readBack; const char* text; } cases[] = {
        { kLowBoostGain, 1.5f, 1.0f, "20.0" },      { kLowBoostGain, -3.0f, 0.0f, "0.0" },     { kLowBoostGain, nan, 1.0f, "20.0" },
        { kLowAttenGain, 7.0f, 1.0f, "0.0" },       { kLowAttenGain, -0.5f, 0.0f, "-12.0" },   { kLowAttenGain, nan, 1.0f, "0.0" },
        { kHighBellGain, 2.0f, 1.0f, "14.0" },      { kHighBellGain, nan, 1.0f, "14.0" },
        { kOutLevel, 1.2f, 1.0f, "10.0" },          { kOutLevel, -1.0f, 0.0f, "-10.0" },       { kOutLevel, nan, 1.0f, "10.0" },
        { kHighAttenSlope, 3.0f, 1.0f, "24" },      { kLowBellMode, -9.0f, 0.0f, "Boost" },    { kHighBellUpperFreq, nan, 1.0f, "13kHz" },
        { kEQ, 4.0f, 1.0f, "In" },                  { kEQ, -4.0f, 0.0f, "Out" },               { kEQ, nan, 0.0f, "Out" },
    };

    for (const auto& c : cases)
    {
        auto& p = param (c.index);
        SCOPED_TRACE (p.getName (100) + " " + juce::String (c.in));
        // A middle value first, so a write that the parameter ignored would read back 0.5 rather
        // than the expected end.
        p.setValue (0.5f);
        p.setValue (c.in);
        EXPECT_EQ (p.getValue(), c.readBack);
        // getText is handed the raw input and must clamp it the same way setValue does.
        EXPECT_EQ (p.getText (c.in, 0), c.text);
    }

    // The last write of each kind was NaN, so the fields hold the top ends: 20 dB, +10 dB and the
    // last of HighBellUpperFreq's six indices.
    EXPECT_EQ (setA().LowBoostGain.load(), 20.0);
    EXPECT_EQ (setA().OutLevel.load(), 10.0);
    EXPECT_EQ (setA().HighBellUpperFreq.load(), 5);
}

TEST_F (ParameterTest, LevelsAndSwitchesSetTargetsAndReadBackAtOnce)
{
    param (kInLevel).setValue (0.0f);
    EXPECT_EQ (setA().InLevel.load(), -10.0);
    param (kOutLevel).setValue (0.75f);
    EXPECT_EQ (param (kOutLevel).getValue(), 0.75f);
    EXPECT_EQ (setA().OutLevel.load(), 5.0);

    // A switch turns on at 0.5 and above: 0.49 reads back 0 and 0.5 reads back 1.
    param (kEQ).setValue (0.49f);
    EXPECT_EQ (param (kEQ).getValue(), 0.0f);
    param (kEQ).setValue (0.5f);
    EXPECT_EQ (param (kEQ).getValue(), 1.0f);
    // NaN turns a switch off, unlike the other kinds, which take NaN as 1.
    param (kIn).setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (param (kIn).getValue(), 0.0f);
}

TEST_F (ParameterTest, LevelTargetsReachTheRenderedSetAtTheNextBlock)
{
    proc.prepareToPlay (44100.0, 64);
    param (kInLevel).setValue (0.0f);
    EXPECT_EQ (proc.renderedSet (0).InLevel.target, 0.0) << "the audio thread has not run yet";

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    // The rendered set picks up the new target only when a block is processed.
    proc.processBlock (buffer, midi);

    const auto& rendered = proc.renderedSet (0);
    EXPECT_EQ (rendered.InLevel.target, -10.0);
    // −10 dB as a linear gain is 10^(−10/20) = 10^−0.5.
    EXPECT_NEAR (rendered.InGain.target, std::pow (10.0, -0.5), 1e-12);
    // A 100 ms glide at 44100 Hz is 4410 samples, and one 64-sample block leaves 4346.
    EXPECT_EQ (rendered.InGain.stepsLeft, 4410u - 64u);
}

// Host automation (the parameter's own setValue, on the audio thread in VST3 and
// LV2), the editor's setValueNotifyingHost and setParameter all reach the model.
TEST (ParameterRoutes, EveryRouteChangesTheSound)
{
    // The three ways a value can be written; each route gets its own processor so that no route's
    // write can help another.
    enum Route { plainSetValue, notifyingHost, setParameter };

    for (auto route : { plainSetValue, notifyingHost, setParameter })
    {
        SCOPED_TRACE ((int) route);
        Mv500AudioProcessor p;
        p.setAnalog (false);
        p.prepareToPlay (48000.0, 480);
        juce::AudioBuffer<float> b (2, 480);
        long pos = 0;
        auto level = [&] (int blocks)
        {
            double sum = 0.0;
            for (int i = 0; i < blocks; ++i, pos += 480)
            {
                testutil::fillSine (b, 100.0, 48000.0, 0.1f, pos);
                testutil::render (p, b);
                sum += b.getRMSLevel (0, 0, 480);
            }
            return sum / blocks;
        };
        // Twelve 10 ms blocks let the start-up settle, then the mean RMS of the next five is the
        // baseline.
        level (12);
        const auto before = level (5);

        // Frequency choice 4 is 680 Hz and gain 1 is +20 dB on the low boost.
        for (auto [index, value] : { std::pair { kLowBoostFreq, 1.0f }, std::pair { kLowBoostGain, 1.0f } })
        {
            if (route == plainSetValue)
                p.getParameters()[index]->setValue (value);
            else if (route == notifyingHost)
                p.getParameters()[index]->setValueNotifyingHost (value);
            else
            {
                // setParameter is deprecated in JUCE, so its warning is silenced around the call.
                JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
                p.setParameter (index, value);
                JUCE_END_IGNORE_WARNINGS_GCC_LIKE
            }
        }

        level (12); // the 100 ms glide
        EXPECT_GT (juce::Decibels::gainToDecibels (level (5) / before), 6.0) << "680 Hz shelf at +20 dB on a 100 Hz tone";
    }
}

// Index 24 and -1 write nothing, whatever they would write if misrouted to any
// parameter of either set, and still hand the current set to the model.
TEST_F (ParameterTest, SetParameterIgnoresOutOfRangeIndices)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    auto fieldsOf = [] (const MV500ControlSet& set)
    {
        // Collects every stored value of a set, the equaliser fields through forEachEqualiserField
        // plus the switches, levels, calibration and Analog, so that any write at all shows as a
        // changed vector.
        std::vector<double> v;
        forEachEqualiserField (set, set, [&v] (const auto& field, const auto&) { v.push_back ((double) field.load()); });
        for (const auto* target : { &set.EQ, &set.In, &set.InLevel, &set.OutLevel, &set.Calibration })
            v.push_back (target->load());
        v.push_back (set.Analog.load() ? 1.0 : 0.0);
        return v;
    };

    // Every parameter of both sets at 0 but In: a misrouted 1 moves any of them, a misrouted 0 moves In.
    for (int i = 0; i < kNumParameters; ++i)
        if (i != kIn)
            param (i).setValue (0.0f);
    // Set B takes the same values, so a write misrouted into either set is caught.
    proc.copyCurrentSetToOther();
    const auto a = fieldsOf (setA()), b = fieldsOf (proc.parameterSets[1]);

    for (float value : { 1.0f, 0.0f })
    {
        proc.setParameter (24, value);
        proc.setParameter (-1, value);
        EXPECT_EQ (fieldsOf (setA()), a) << value;
        EXPECT_EQ (fieldsOf (proc.parameterSets[1]), b) << value;
    }

    // An in-range call writes only its own field: index 0 sets LowBoostFreq to 4 and leaves
    // HighBoostFreq at 0.
    proc.setParameter (kLowBoostFreq, 1.0f);
    EXPECT_EQ (setA().LowBoostFreq.load(), 4);
    EXPECT_EQ (setA().HighBoostFreq.load(), 0);

    // The model update still runs: a change written into the set by other means, which
    // alone does not reach the audio, is heard after an out-of-range call.
    Mv500AudioProcessor p;
    p.setAnalog (false);
    p.prepareToPlay (48000.0, 480);
    juce::AudioBuffer<float> buffer (2, 480);
    long pos = 0;
    auto level = [&]
    {
        double sum = 0.0;
        for (int block = 0; block < 15; ++block, pos += 480)
        {
            testutil::fillSine (buffer, 100.0, 48000.0, 0.1f, pos);
            testutil::render (p, buffer);
            sum += block >= 10 ? buffer.getRMSLevel (0, 0, 480) : 0.0; // after the 100 ms glide
        }
        return sum / 5.0;
    };

    const auto flat = level();
    p.currentSet().LowBoostFreq.store (4); // 680 Hz
    p.currentSet().LowBoostGain.store (20.0);
    ASSERT_NEAR (level(), flat, flat * 1e-2) << "a plain write alone must not reach the audio, or this proves nothing";

    p.setParameter (24, 0.5f);
    const auto boosted = level();
    EXPECT_GT (juce::Decibels::gainToDecibels (boosted / flat), 6.0) << "680 Hz shelf at +20 dB on a 100 Hz tone";

    // Clearing the gain directly is again unheard until an out-of-range call, here −1, passes the
    // set on.
    p.currentSet().LowBoostGain.store (0.0);
    ASSERT_NEAR (level(), boosted, boosted * 1e-2);
    p.setParameter (-1, 0.5f);
    EXPECT_NEAR (level(), flat, flat * 1e-2);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

TEST_F (ParameterTest, BindingFollowsTheCurrentSet)
{
    // bindParametersToCurrentSet makes the parameter objects write into set B, the set
    // currentSetIndex now names, and leaves set A at its defaults.
    proc.currentSetIndex = 1;
    proc.bindParametersToCurrentSet();
    param (kLowBoostGain).setValue (1.0f);
    param (kEQ).setValue (0.0f);
    EXPECT_EQ (proc.parameterSets[1].LowBoostGain.load(), 20.0);
    EXPECT_EQ (proc.parameterSets[1].EQ.load(), 0.0);
    EXPECT_EQ (setA().LowBoostGain.load(), 0.0);
    EXPECT_EQ (setA().EQ.load(), 1.0);

    // selectSet rebinds as well: the boost gain reads set A's untouched 0 again.
    proc.selectSet (0);
    EXPECT_EQ (param (kLowBoostGain).getValue(), 0.0f);
}
