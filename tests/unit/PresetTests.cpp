/*
 * Tests the fifteen factory programs: their names, the twenty equaliser values each one writes,
 * compared as the parameters' display texts, the calibration and the fixed switch and level values
 * they set, the clamping of program indices, a guard that ignores a program change shortly after a
 * state restore, and that a program goes into whichever set is current and glides its switches and
 * levels there. The programs table holds the expected data, currentValuesAsText reads the
 * processor back in the same form, disturb first moves every field a program sets so that a missed
 * write shows, and save captures the state block for byte-wise comparison.
 */
#include "ProcessorTestUtils.h"

#include <gtest/gtest.h>

namespace
{
// Each program's twenty equaliser values as their display texts, in parameter order.
const struct
{
    const char* name;
    const char* values;
    // The program's calibration in decibels, which calibrationFactor turns into the value expected
    // in the Calibration field.
    int calibrationDb;
} programs[] = {
    { "Default", "Lin 6 0.0 Lin 12 0.0 60Hz 300Hz Lin 0.0 600Hz 2.4kHz Lin 0.0 Lin 6 0.0 Lin 12 0.0", 18 },
    { "Bass Electric Dist", "170Hz 12 6.5 40Hz 12 0.0 180Hz 500Hz Atten 8.5 1.7kHz 6kHz Boost 4.5 Lin 6 0.0 Lin 12 -12.0", 22 },
    { "Drum Bus Rock", "170Hz 12 7.5 40Hz 12 -3.0 300Hz 850Hz Atten 2.0 600Hz 13kHz Boost 3.0 6.5kHz 6 1.5 Lin 12 0.0", 16 },
    { "Kick 52", "170Hz 6 15.5 40Hz 12 0.0 110Hz 300Hz Atten 7.5 3.2kHz 13kHz Boost 3.0 2.5kHz 6 3.0 Lin 12 0.0", 16 },
    { "Kick HipHop", "85Hz 12 7.5 Lin 12 0.0 600Hz 2.4kHz Boost 2.5 600Hz 2.4kHz Lin 0.0 Lin 6 0.0 Lin 12 0.0", 16 },
    { "Master 1", "340Hz 6 3.5 40Hz 12 -3.0 180Hz 500Hz Atten 1.0 600Hz 2.4kHz Lin 0.0 6.5kHz 6 1.5 Lin 12 0.0", 16 },
    { "Master Bright", "170Hz 12 3.5 40Hz 12 0.0 60Hz 300Hz Boost 0.0 1.7kHz 13kHz Boost 4.5 2.5kHz 6 3.0 Lin 12 0.0", 16 },
    { "Master EDM", "85Hz 12 7.5 40Hz 12 -3.0 420Hz 2.4kHz Boost 1.0 600Hz 2.4kHz Lin 0.0 6.5kHz 6 2.0 Lin 12 0.0", 16 },
    { "Passive EQ Kick Drum", "340Hz 6 12.0 Lin 12 0.0 300Hz 850Hz Atten 6.0 1.7kHz 6kHz Boost 6.0 10kHz 6 3.0 Lin 12 0.0", 16 },
    { "Metal Kick Drum", "340Hz 6 18.0 Lin 12 0.0 60Hz 300Hz Atten 2.0 1.7kHz 13kHz Boost 8.0 4kHz 12 18.0 Lin 12 -3.0", 16 },
    { "Passive EQ Snare Drum", "680Hz 6 6.0 Lin 12 0.0 600Hz 1.7kHz Atten 4.0 2.4kHz 13kHz Lin 6.0 2.5kHz 6 20.0 Lin 12 3.0", 22 },
    { "Screaming Guitars", "340Hz 12 8.5 125Hz 12 -9.0 420Hz 2.4kHz Boost 3.5 600Hz 6kHz Boost 4.0 2.5kHz 6 3.5 Lin 12 -12.0", 22 },
    { "Snare 57", "340Hz 12 8.0 85Hz 12 0.0 300Hz 850Hz Atten 3.5 600Hz 13kHz Boost 3.5 4kHz 6 10.5 Lin 12 -3.0", 22 },
    { "Vocal Bright", "Lin 6 7.0 125Hz 12 0.0 180Hz 500Hz Atten 1.0 1.2kHz 3.2kHz Atten 1.5 10kHz 6 9.0 Lin 12 0.0", 22 },
    { "Vocal Smooth", "Lin 6 3.0 85Hz 12 0.0 180Hz 500Hz Lin 0.0 1.2kHz 3.2kHz Lin 0.0 6.5kHz 6 3.5 Lin 12 0.0", 22 },
};

// Expected Calibration factor for each decibel level: 16 and 18 each have their own value, and any
// other level, in this table only 22, gets the third.
double calibrationFactor (int dB)
{
    return dB == 16 ? 7.270973791682018 : (dB == 18 ? 9.153613674837882 : 14.507499999669518);
}

// The current set's equaliser values as display texts; gains as the set holds them,
// so a gain beyond its parameter's range shows too.
juce::String currentValuesAsText (Mv500AudioProcessor& p)
{
    const auto& set = p.currentSet();
    // The six gains, keyed by parameter index, whose texts are replaced below by the stored value
    // at one decimal.
    const std::pair<int, const std::atomic<double>*> gains[] = {
        { kLowBoostGain, &set.LowBoostGain }, { kLowAttenGain, &set.LowAttenGain },
        { kLowBellGain, &set.LowBellGain }, { kHighBellGain, &set.HighBellGain },
        { kHighBoostGain, &set.HighBoostGain }, { kHighAttenGain, &set.HighAttenGain },
    };

    juce::StringArray texts;
    // Indices 0 up to kEQ cover the twenty equaliser parameters; kEQ is the first switch.
    for (int i = 0; i < kEQ; ++i)
        texts.add (p.getParameters()[i]->getCurrentValueAsText());
    for (const auto& [index, gain] : gains)
        texts.set (index, juce::String (gain->load(), 1));
    return texts.joinIntoString (" ");
}

juce::MemoryBlock save (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Everything a program sets, moved elsewhere first.
void disturb (Mv500AudioProcessor& p)
{
    // Even indices to 0.3 and odd ones to 0, so neighbouring fields differ from each other.
    for (int i = 0; i < kNumParameters; ++i)
        p.getParameters()[i]->setValue (i % 2 == 0 ? 0.3f : 0.0f);
    // 20 dB is a calibration no program uses, and every program must turn Analog back on.
    p.setCalibrationDb (20.0);
    p.setAnalog (false);
}
} // namespace

TEST (FactoryPresets, EachProgramHasItsNameAndValues)
{
    Mv500AudioProcessor p;
    ASSERT_EQ (p.getNumPrograms(), 15);

    for (int i = 0; i < 15; ++i)
    {
        SCOPED_TRACE (programs[i].name);
        EXPECT_EQ (p.getProgramName (i), juce::String (programs[i].name));

        // From every parameter at either end, so that a field no program changes
        // (the atten slopes, the high cut frequency) is moved away first too.
        for (const float away : { 0.0f, 1.0f })
        {
            for (int k = 0; k < kNumParameters; ++k)
                p.getParameters()[k]->setValue (away);
            p.setCurrentProgram (i);
            EXPECT_EQ (currentValuesAsText (p), juce::String (programs[i].values)) << "from all parameters at " << away;
        }

        disturb (p);
        p.setCurrentProgram (i);
        EXPECT_EQ (p.getCurrentProgram(), i);
        EXPECT_EQ (currentValuesAsText (p), juce::String (programs[i].values));
        EXPECT_NEAR (p.currentSet().Calibration.load(), calibrationFactor (programs[i].calibrationDb), 1e-12);
        EXPECT_TRUE (p.currentSet().Analog.load());
        EXPECT_EQ (p.currentSet().EQ.load(), 1.0);
        EXPECT_EQ (p.currentSet().In.load(), 1.0);
        EXPECT_EQ (p.currentSet().InLevel.load(), 0.0);
        EXPECT_EQ (p.currentSet().OutLevel.load(), 0.0);
    }

    // Program 0 is the default set exactly.
    Mv500AudioProcessor fresh;
    disturb (p);
    p.setCurrentProgram (0);
    // The full saved state after program 0 equals a fresh processor's, byte for byte.
    EXPECT_EQ (save (p), save (fresh));

    // +3 dB high atten gain stays in the set; its parameter reads the top of its range.
    p.setCurrentProgram (10);
    EXPECT_EQ (p.currentSet().HighAttenGain.load(), 3.0);
    EXPECT_EQ (p.getParameters()[kHighAttenGain]->getValue(), 1.0f);
    const auto block = save (p);
    // The XML text follows the block's 8-byte header; the stored attribute holds the clamped
    // normalised 1, not 3 dB.
    EXPECT_TRUE (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8).contains ("HighAttenGain=\"1\""));
}

TEST (FactoryPresets, IndicesAreClampedAndNamesFixed)
{
    Mv500AudioProcessor p;
    // Out-of-range indices give an empty name, and changeProgramName leaves the factory name as it
    // was.
    EXPECT_EQ (p.getProgramName (-1), juce::String());
    EXPECT_EQ (p.getProgramName (15), juce::String());
    p.changeProgramName (3, "Mine");
    EXPECT_EQ (p.getProgramName (3), "Kick 52");

    disturb (p);
    // 20 clamps to the last program, 14, and −3 to program 0, and either way the program is
    // applied.
    p.setCurrentProgram (20);
    EXPECT_EQ (p.getCurrentProgram(), 14);
    EXPECT_EQ (currentValuesAsText (p), juce::String (programs[14].values));

    disturb (p);
    p.setCurrentProgram (-3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (currentValuesAsText (p), juce::String (programs[0].values));
}

// A host that re-selects its program right after restoring a state must not undo it.
TEST (FactoryPresets, ProgramChangesShortlyAfterARestoreAreIgnored)
{
    // A program change within 500 ms of a restore is ignored: 1499 ms after 1000 is ignored and
    // 1500 is applied. Across the counter's wrap from 0xffffff00, 0x50 is 0x150 = 336 ms later and
    // ignored, while 0x100 is 0x200 = 512 ms later and applied.
    const struct { bool restored; uint32_t restoreAt, programAt; bool applied; } cases[] = {
        { false, 0, 100, true }, // before any restore, always
        { false, 0, 0, true },
        { true, 1000, 1300, false },
        { true, 1000, 1499, false },
        { true, 1000, 1500, true },
        { true, 1000, 1600, true },
        { true, 0xffffff00u, 0x50, false }, // the millisecond counter wraps
        { true, 0xffffff00u, 0x100, true },
    };

    juce::MemoryBlock state;
    {
        Mv500AudioProcessor source;
        // 0.5 of the 0..20 dB boost gain is 10 dB; a restore leaves that value, and applying
        // program 9 replaces it with 18 dB.
        source.getParameters()[kLowBoostGain]->setValue (0.5f);
        state = save (source);
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.restoreAt << " -> " << c.programAt);
        Mv500AudioProcessor p;
        uint32_t now = c.restoreAt;
        // The processor reads the time through this hook, so the test sets both the restore
        // instant and the program instant.
        p.millisecondCounter = [&] { return now; };
        if (c.restored)
            p.setStateInformation (state.getData(), (int) state.getSize());

        now = c.programAt;
        p.setCurrentProgram (9);
        EXPECT_EQ (p.getCurrentProgram(), 9);
        EXPECT_EQ (p.currentSet().LowBoostGain.load(), c.applied ? 18.0 : (c.restored ? 10.0 : 0.0));
    }

    // A block that restores nothing still counts as a restore.
    Mv500AudioProcessor p;
    uint32_t now = 5000;
    p.millisecondCounter = [&] { return now; };
    const char garbage[] = "not a state block";
    p.setStateInformation (garbage, (int) sizeof (garbage));
    now = 5200;
    p.setCurrentProgram (9);
    // 200 ms after the unreadable block, program 9's 18 dB is still withheld and the default 0 dB
    // remains.
    EXPECT_EQ (p.currentSet().LowBoostGain.load(), 0.0);
}

TEST (FactoryPresets, ProgramGoesToTheCurrentSetAndGlidesItsSwitchesAndLevels)
{
    Mv500AudioProcessor p;
    p.prepareToPlay (48000.0, 64);
    // Set B is made current before any program is chosen.
    p.selectSet (1);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    auto settle = [&]
    {
        for (int i = 0; i < 100; ++i)
            testutil::render (p, buffer);
    };
    // The levels sit at opposite ends and In is off, each settled, so the program's 0 dB levels
    // and In on must each start a glide.
    testutil::setParam (p, kInLevel, 1.0f);
    testutil::setParam (p, kOutLevel, 0.0f);
    settle();
    testutil::setParam (p, kIn, 0.0f);
    settle();
    ASSERT_FALSE (p.renderedSet (1).In.isMoving());

    // Program 3 writes only into set B: set A keeps its default boost gain and the current index
    // stays 1.
    p.setCurrentProgram (3);
    EXPECT_EQ (p.parameterSets[1].LowBoostGain.load(), 15.5);
    EXPECT_EQ (p.parameterSets[0].LowBoostGain.load(), 0.0);
    EXPECT_EQ (p.currentSetIndex.load(), 1);

    testutil::render (p, buffer);
    const auto& rendered = p.renderedSet (1);
    // One block later the In switch and both level gains are gliding toward 1, while the boost
    // gain already equals 15.5.
    EXPECT_TRUE (rendered.In.isMoving());
    EXPECT_EQ (rendered.In.target, 1.0);
    EXPECT_TRUE (rendered.InGain.isMoving());
    EXPECT_EQ (rendered.InGain.target, 1.0);
    EXPECT_TRUE (rendered.OutGain.isMoving());
    EXPECT_EQ (rendered.OutGain.target, 1.0);
    EXPECT_EQ (rendered.LowBoostGain, 15.5);
}

TEST (FactoryPresets, EveryProgramShapesTheAudioAndStaysFinite)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256, blocks = 60;

    // Applies the program before prepareToPlay, renders 60 blocks of five summed tones, checks
    // that every block stays finite, and returns the last block.
    auto renderProgram = [&] (int program)
    {
        Mv500AudioProcessor p;
        p.setCurrentProgram (program);
        p.setAnalog (false); // the noise differs per instance
        p.prepareToPlay (rate, block);
        juce::AudioBuffer<float> buffer (2, block);
        juce::AudioBuffer<float> last (2, block);
        for (int i = 0; i < blocks; ++i)
        {
            buffer.clear();
            for (double f : { 60.0, 250.0, 1000.0, 4000.0, 12000.0 })
            {
                juce::AudioBuffer<float> tone (2, block);
                // The start sample (long) i * block keeps each tone continuous from block to
                // block.
                testutil::fillSine (tone, f, rate, 0.1f, (long) i * block);
                for (int c = 0; c < 2; ++c)
                    buffer.addFrom (c, 0, tone, c, 0, block);
            }
            testutil::render (p, buffer);
            EXPECT_TRUE (testutil::allFiniteAndNormal (buffer)) << program;
        }
        last.makeCopyOf (buffer);
        return last;
    };

    const auto reference = renderProgram (0);
    for (int program = 1; program < 15; ++program)
    {
        auto out = renderProgram (program);
        float difference = 0.0f;
        for (int i = 0; i < block; ++i)
            difference = std::max (difference, std::abs (out.getSample (0, i) - reference.getSample (0, i)));
        // Each program must move some sample of channel 0 in the last block by more than 0.01 from
        // program 0's output.
        EXPECT_GT (difference, 0.01f) << programs[program].name;
    }
}
