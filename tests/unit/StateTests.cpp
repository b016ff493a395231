/*
 * Tests of the plug-in state block that the host stores. They cover how numbers are written and
 * parsed, the byte layout, and fallbacks to defaults and user settings. They also cover bounds on
 * out-of-range values, rejection of malformed blocks, and restores racing the audio thread.
 * blockFor and textOf build and take apart blocks by hand, while save and restore go through
 * getStateInformation and setStateInformation as a host would.
 */
#include "ProcessorTestUtils.h"
#include "SettingsFileFixture.h"
#include "processor/StateBlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <random>
#include <thread>

namespace
{
// The exact text a default-constructed instance writes, in the writer's attribute order.
// Parameters appear as normalised values, Calibration in whole dB. Any change to a default or to
// that order breaks the byte-for-byte test below.
const char* const freshStateText =
    "<MV500SETTINGS Version=\"1.1.0\" LowBoostFreq=\"0\" LowBoostSlope=\"0\" LowBoostGain=\"0\" LowAttenFreq=\"0\""
    " LowAttenSlope=\"0\" LowAttenGain=\"1\" LowBellLowerFreq=\"0\" LowBellUpperFreq=\"0\" LowBellMode=\"0.5\""
    " LowBellGain=\"0\" HighBellLowerFreq=\"0\" HighBellUpperFreq=\"0\" HighBellMode=\"0.5\" HighBellGain=\"0\""
    " HighBoostFreq=\"1\" HighBoostSlope=\"0\" HighBoostGain=\"0\" HighAttenFreq=\"1\" HighAttenSlope=\"0\""
    " HighAttenGain=\"1\" EQ=\"1\" In=\"1\" InLevel=\"0.5\" OutLevel=\"0.5\" Calibration=\"18\" Oversampling=\"2\""
    " Analog=\"1\" UIZoom=\"1\"/>";

juce::MemoryBlock save (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// A block as the writer lays it out, or with another declared length.
juce::MemoryBlock blockFor (const std::string& text, std::optional<int> declaredLength = {}, uint32_t magic = StateBlock::magic)
{
    // Layout: a 4-byte magic, a 4-byte text length, the text, then one zero byte.
    // MemoryOutputStream writes both ints little-endian, so a 10-character text gives a 4 + 4 + 10
    // + 1 = 19-byte block.
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    // Passing a length lets a test declare 0, a negative value, or more bytes than follow.
    out.writeInt (declaredLength.value_or ((int) text.size()));
    out.write (text.data(), text.size());
    // The zero byte is counted neither in the declared length nor in the text, which is why sizes
    // below subtract 9.
    out.writeByte (0);
    return out.getMemoryBlock();
}

void restore (juce::AudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

void restoreText (juce::AudioProcessor& p, const std::string& text)
{
    restore (p, blockFor (text));
}

std::string textOf (const juce::MemoryBlock& block)
{
    // Skips the 8-byte header and drops the last byte, going by the block's real size rather than
    // its declared length. A block of 9 bytes or fewer has no text and gives an empty string.
    return block.getSize() > 9 ? std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9) : std::string();
}

// Counts only audioProcessorChanged calls, which is how a test tells whether the processor told
// the host something, such as a new latency. Parameter changes are ignored.
struct ChangeCounter : juce::AudioProcessorListener
{
    int changes = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++changes; }
};

// An instance moved away from every default, so a restore that changes nothing shows.
void moveAwayFromDefaults (Mv500AudioProcessor& p)
{
    // Neither 0.25 nor 0.75 is a default in freshStateText, where defaults are 0, 0.5 or 1, so
    // every parameter leaves its default.
    for (int i = 0; i < kNumParameters; ++i)
        p.getParameters()[i]->setValue (i % 2 == 0 ? 0.25f : 0.75f);
    p.setCalibrationDb (21.0);
    p.setAnalog (false);
    // 8 and 0.8 differ from the defaults 2 and 1, as 21 dB and Analog off differ from 18 and on.
    p.setOversamplingFactor (8);
    p.uiZoom = 0.8f;
}
} // namespace

TEST (StateNumbers, TwentySignificantDigitsWithoutTrailingZeros)
{
    // Whole numbers lose the point and trailing zeros. A float widened to double prints its exact
    // binary value to 20 digits, so a float written and read back lands on the same float. Tiny
    // values switch to an exponent.
    const struct { double value; const char* text; } cases[] = {
        { 0.0, "0" },
        { 0.5, "0.5" },
        { 18.0, "18" },
        { -100.0, "-100" },
        { (double) 0.2f, "0.20000000298023223877" },
        { (double) 0.8f, "0.80000001192092895508" },
        { 1e-30, "1.0000000000000000833e-30" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StateBlock::formatNumber (c.value), juce::String (c.text));
}

TEST (StateSave, FreshInstanceWritesTheDocumentedBlockAndRoundTripsByteForByte)
{
    Mv500AudioProcessor fresh;
    const auto block = save (fresh);

    // Text length plus 9: the 8 header bytes and the trailing zero.
    ASSERT_EQ (block.getSize(), std::strlen (freshStateText) + 9);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    // The magic must appear in exactly this byte order at the start.
    EXPECT_EQ (std::vector<uint8_t> (bytes, bytes + 4), (std::vector<uint8_t> { 0x56, 0x43, 0x32, 0x21 }));
    // The declared length counts the text only, not the trailing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (uint32_t) block.getSize() - 9);
    EXPECT_EQ (textOf (block), freshStateText);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // Restored into a changed instance, the fresh state reads back as the same bytes.
    Mv500AudioProcessor other;
    moveAwayFromDefaults (other);
    // Restoring the fresh block must reset every value the instance was moved to; the byte
    // comparison on the next line checks all of them at once.
    restore (other, block);
    EXPECT_EQ (save (other), block);

    // A changed state round-trips too, floats at full precision.
    other.getParameters()[kLowBoostGain]->setValue (0.2f);
    other.getParameters()[kInLevel]->setValue (0.8f);
    const auto changed = save (other);
    // 0.2f is written as its full expansion, not "0.2". The third instance must read it back to
    // the same float for its save to match byte for byte.
    EXPECT_NE (textOf (changed).find ("LowBoostGain=\"0.20000000298023223877\""), std::string::npos);
    EXPECT_NE (textOf (changed).find ("InLevel=\"0.80000001192092895508\""), std::string::npos);

    Mv500AudioProcessor third;
    restore (third, changed);
    EXPECT_EQ (save (third), changed);
}

TEST (StateSave, CalibrationIsSavedInWholeDecibels)
{
    const struct { double dB; const char* text; } cases[] = {
        { 17.5, "Calibration=\"18\"" },
        { 17.4, "Calibration=\"17\"" },
        { 22.0, "Calibration=\"22\"" },
        { -150.0, "Calibration=\"-100\"" },
    };

    Mv500AudioProcessor p;
    for (const auto& c : cases)
    {
        // 17.5 rounds up to 18, and 17.4 rounds down to 17. -150 comes out as -100, so nothing
        // below -100 is saved.
        p.setCalibrationDb (c.dB);
        EXPECT_NE (textOf (save (p)).find (c.text), std::string::npos) << c.dB;
    }
}

TEST_F (SettingsFile, StateRestoreFallsBackToDefaultsAndUserSettings)
{
    write (properties ({ { "Calibration", "17.5" }, { "Oversampling", "4" }, { "Analog", "0" }, { "UIZoom", "0.85" } }));
    Mv500AudioProcessor p;
    // The user file's 17.5 dB is held by the instance yet saved rounded to whole dB.
    EXPECT_NE (textOf (save (p)).find ("Calibration=\"18\""), std::string::npos);
    moveAwayFromDefaults (p);
    // Analog is turned on so that falling back to the user file's Analog 0 shows.
    p.setAnalog (true);

    // The block names only LowBoostGain. Every other parameter goes to its default, and the
    // settings not named take the user file's values rather than what the instance held.
    restoreText (p, "<MV500SETTINGS LowBoostGain=\"0.5\"/>");

    for (int i = 0; i < kNumParameters; ++i)
        EXPECT_FLOAT_EQ (p.getParameters()[i]->getValue(), i == kLowBoostGain ? 0.5f : p.getParameters()[i]->getDefaultValue()) << i;
    // The unrounded 17.5 from the user file is used here, not a whole dB.
    EXPECT_DOUBLE_EQ (p.currentSet().Calibration.load(), calibrationFactorForDb (17.5));
    EXPECT_EQ (p.oversamplingFactor.load(), 4);
    EXPECT_FALSE (p.currentSet().Analog.load());
    EXPECT_FLOAT_EQ (p.uiZoom.load(), 0.85f);

    // Saved calibrations restore as their whole dB, to the factor of X x 0.05
    // (17 dB lands one bit above the factor of X / 20).
    restoreText (p, "<MV500SETTINGS Calibration=\"18\"/>");
    // Compared bit for bit, not within a tolerance.
    EXPECT_EQ (p.currentSet().Calibration.load(), 9.153613674837882);
    restoreText (p, "<MV500SETTINGS Calibration=\"17\"/>");
    EXPECT_EQ (p.currentSet().Calibration.load(), 8.158166775013145);
}

TEST (StateRestore, AttributeTextsAreReadAsDocumented)
{
    // Normalised values outside 0..1 clamp, and text that is not a number reads as 0. Leading
    // spaces and trailing text around a number are tolerated. A stepped parameter at 0.7 lands on
    // 0.75. A switch at 0.2 reads as off.
    const struct { const char* attributes; int parameter; float value; } parameterCases[] = {
        { "LowBoostFreq=\"0.7\"", kLowBoostFreq, 0.75f }, // index 3 of 0..4
        { "LowBoostGain=\"1.5\"", kLowBoostGain, 1.0f },
        { "LowBoostGain=\"-3\"", kLowBoostGain, 0.0f },
        { "LowBoostGain=\"loud\"", kLowBoostGain, 0.0f },
        { "LowBoostGain=\" 0.5dB\"", kLowBoostGain, 0.5f },
        { "lowboostgain=\"0.5\"", kLowBoostGain, 0.0f }, // names match exactly; this one is missing
        { "EQ=\"0\" In=\"0.2\"", kIn, 0.0f },
    };

    for (const auto& c : parameterCases)
    {
        Mv500AudioProcessor p;
        // Starting at 0.5 shows that a misspelt, and so missing, name sets the default 0 rather
        // than keeping the value held.
        p.getParameters()[c.parameter]->setValue (0.5f);
        restoreText (p, std::string ("<MV500SETTINGS ") + c.attributes + "/>");
        EXPECT_FLOAT_EQ (p.getParameters()[c.parameter]->getValue(), c.value) << c.attributes;
    }

    // Leading whitespace is skipped. "2" and "on" both read as off, so not every nonzero number or
    // truthy word counts.
    const struct { const char* text; bool on; } analogCases[] = {
        { "1", true }, { "true", true }, { " yes", true }, { "\tY", true }, { "T", true },
        { "on", false }, { "0", false }, { "", false }, { "2", false },
    };

    for (const auto& c : analogCases)
    {
        Mv500AudioProcessor p;
        // Each case starts at the opposite value, so a restore that changed nothing fails.
        p.setAnalog (! c.on);
        restoreText (p, std::string ("<MV500SETTINGS Analog=\"") + c.text + "\"/>");
        EXPECT_EQ (p.currentSet().Analog.load(), c.on) << '"' << c.text << '"';
    }
}

TEST (StateRestore, OversamplingChangeSetsTheLatencyAndTellsTheHost)
{
    // Restoring the factor the instance already has (2) tells the host nothing. Factor 1 reports
    // no latency, and the others 52. A leading space in " 8" is accepted.
    const struct { const char* text; int factor; int latency; bool hostTold; } cases[] = {
        { "4", 4, 52, true },
        { "1", 1, 0, true },
        { "2", 2, 52, false },
        { " 8", 8, 52, true },
    };

    for (const auto& c : cases)
    {
        Mv500AudioProcessor p; // factor 2, latency 52
        ChangeCounter host;
        p.addListener (&host);
        restoreText (p, std::string ("<MV500SETTINGS Oversampling=\"") + c.text + "\"/>");
        EXPECT_EQ (p.oversamplingFactor.load(), c.factor) << c.text;
        EXPECT_EQ (p.getLatencySamples(), c.latency) << c.text;
        EXPECT_EQ (host.changes > 0, c.hostTold) << c.text;
        // host is destroyed before p, so it leaves p's listeners first.
        p.removeListener (&host);
    }
}

// Values the plug-in never writes are treated as the user settings treat them.
TEST (StateRestore, OutOfRangeSettingsAreBoundedLikeTheUserSettings)
{
    // Oversampling of 0, below 0 or far too large keeps 2, while 3 is taken although it is not a
    // power of two. Calibration keeps 18 dB outside 16..24, and both ends are accepted. Zooms of 0
    // or below become 0.7, while 1e300 leaves 1.0.
    const struct { const char* attribute; double calibrationDb; int factor; float zoom; } cases[] = {
        { "Oversampling=\"1000000\"", 18.0, 2, 1.0f },
        { "Oversampling=\"0\"", 18.0, 2, 1.0f },
        { "Oversampling=\"-3\"", 18.0, 2, 1.0f },
        { "Oversampling=\"16\"", 18.0, 16, 1.0f },
        { "Oversampling=\"3\"", 18.0, 3, 1.0f },
        { "Calibration=\"-100\"", 18.0, 2, 1.0f },
        { "Calibration=\"-1e300\"", 18.0, 2, 1.0f },
        { "Calibration=\"30\"", 18.0, 2, 1.0f },
        { "Calibration=\"16\"", 16.0, 2, 1.0f },
        { "Calibration=\"24\"", 24.0, 2, 1.0f },
        { "UIZoom=\"0\"", 18.0, 2, 0.7f },
        { "UIZoom=\"-2\"", 18.0, 2, 0.7f },
        { "UIZoom=\"1e300\"", 18.0, 2, 1.0f },
        { "UIZoom=\"0.85\"", 18.0, 2, 0.85f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attribute);
        Mv500AudioProcessor p;
        // Prepared first, so the 100 blocks below run at whatever factor the restore left, 3
        // included.
        p.prepareToPlay (48000.0, 64);
        restoreText (p, std::string ("<MV500SETTINGS ") + c.attribute + "/>");
        EXPECT_DOUBLE_EQ (p.currentSet().Calibration.load(), calibrationFactorForDb (c.calibrationDb));
        EXPECT_EQ (p.oversamplingFactor.load(), c.factor);
        EXPECT_FLOAT_EQ (p.uiZoom.load(), c.zoom);

        juce::AudioBuffer<float> buffer (2, 64);
        for (int block = 0; block < 100; ++block)
        {
            testutil::fillSine (buffer, 1000.0, 48000.0, 0.5f, block * 64);
            testutil::render (p, buffer);
            ASSERT_TRUE (testutil::allFiniteAndNormal (buffer));
        }
        // The last block still carries the 0.5 sine at a real level, so the bounded settings do
        // not silence the unit.
        EXPECT_GT (buffer.getMagnitude (0, 64), 0.1f);
    }
}

TEST (StateRestore, UnusableBlocksChangeNothingButTheRestoreTime)
{
    const std::string valid = "<MV500SETTINGS LowBoostGain=\"1\" Oversampling=\"4\" UIZoom=\"0.7\"/>";
    // 200000 opening tags that are never closed.
    std::string deep = "<MV500SETTINGS LowBoostGain=\"1\" Oversampling=\"4\">";
    for (int i = 0; i < 200000; ++i)
        deep += "<X>";

    // The first five fail on the header: missing bytes, wrong magic, or a declared length of 0 or
    // less. The rest fail on the text. With "text up to a zero byte", the text ends at its first,
    // leading zero, leaving nothing to read.
    const struct { const char* what; juce::MemoryBlock block; } cases[] = {
        { "empty", {} },
        { "header only", juce::MemoryBlock (blockFor ("").getData(), 8) },
        { "another magic", blockFor (valid, {}, 0x21324357) },
        { "length 0", blockFor (valid, 0) },
        { "negative length", blockFor (valid, -5) },
        { "not XML", blockFor ("MV500SETTINGS LowBoostGain=1") },
        { "unclosed quote", blockFor ("<MV500SETTINGS LowBoostGain=\"1/>") },
        { "no tag", blockFor ("< />") },
        { "overlong UTF-8", blockFor ("<MV500SETTINGS LowBoostGain=\"1\" X=\"\xc0\xdd\"/>") },
        { "UTF-8 surrogate", blockFor ("<MV500SETTINGS LowBoostGain=\"1\" X=\"\xed\xa0\x80\"/>") },
        { "UTF-8 sequence cut short", blockFor ("<MV500SETTINGS LowBoostGain=\"1\"/>\xe2\x82") },
        { "document type declaration", blockFor ("<!DOCTYPE x><MV500SETTINGS LowBoostGain=\"1\"/>") },
        { "another tag", blockFor ("<MV500SETTINGSX LowBoostGain=\"1\" Oversampling=\"4\"/>") },
        { "text up to a zero byte", blockFor (std::string ("\0", 1) + valid) },
        { "content cut short", blockFor ("<MV500SETTINGS LowBoostGain=\"1\"><X>") },
        { "deeply nested content", blockFor (deep) }, // would exhaust the parser's stack
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Mv500AudioProcessor p;
        moveAwayFromDefaults (p);
        uint32_t now = 7000;
        // A fixed clock makes the restore time checkable exactly.
        p.millisecondCounter = [&] { return now; };
        const auto before = save (p);

        p.setStateInformation (c.block.getData(), (int) c.block.getSize());

        EXPECT_EQ (save (p), before);
        // Even a rejected block counts as a restore and stamps its time.
        EXPECT_TRUE (p.stateRestored.load());
        EXPECT_EQ (p.lastStateRestoreTime.load(), 7000u);
    }
}

TEST (StateRestore, UsableBlocksRestore)
{
    const std::string valid = "<MV500SETTINGS LowBoostGain=\"1\" Oversampling=\"4\"/>";

    // A tag differing only in case is accepted. A declared length beyond the bytes present is
    // bounded by them. Children and text inside the tag are ignored.
    const struct { const char* what; juce::MemoryBlock block; } cases[] = {
        { "as written", blockFor (valid) },
        { "tag in other case", blockFor ("<mv500Settings LowBoostGain=\"1\" Oversampling=\"4\"/>") },
        { "length beyond the bytes present", blockFor (valid, 100000) },
        { "no zero byte at the end", juce::MemoryBlock (blockFor (valid).getData(), valid.size() + 8) },
        { "non-ASCII text", blockFor ("<MV500SETTINGS LowBoostGain=\"1\" Oversampling=\"4\" Note=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\x9a\"/>") },
        { "children and text", blockFor ("<MV500SETTINGS LowBoostGain=\"1\" Oversampling=\"4\"><X/>text</MV500SETTINGS>") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Mv500AudioProcessor p;
        p.setStateInformation (c.block.getData(), (int) c.block.getSize());
        EXPECT_EQ (p.getParameters()[kLowBoostGain]->getValue(), 1.0f);
        EXPECT_EQ (p.oversamplingFactor.load(), 4);
    }
}

TEST (StateRestore, WritesTheCurrentSetOnlyAndReachesTheAudioThread)
{
    Mv500AudioProcessor p;
    p.prepareToPlay (48000.0, 64);
    p.setCurrentProgram (5);
    // Set 0 holds preset 5 and set 1 becomes current, so the restore must land in set 1 alone.
    p.selectSet (1);

    restoreText (p, "<MV500SETTINGS LowBoostFreq=\"0.7\" HighBellGain=\"0.5\" In=\"0\" OutLevel=\"1\" Calibration=\"22\" Analog=\"0\"/>");

    EXPECT_EQ (p.currentSetIndex.load(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 5);
    // The normalised 0.7 is stored in the set as step 3.
    EXPECT_EQ (p.parameterSets[1].LowBoostFreq.load(), 3);
    EXPECT_EQ (p.parameterSets[0].LowBoostFreq.load(), 3); // preset 5 "Master 1", untouched
    EXPECT_EQ (p.parameterSets[0].LowBoostGain.load(), 3.5);
    EXPECT_TRUE (p.parameterSets[0].Analog.load());

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    // One block is enough for the restored set to reach the audio thread's copy.
    testutil::render (p, buffer);
    const auto& rendered = p.renderedSet (1);
    EXPECT_EQ (rendered.HighBellGain, 7.0);
    EXPECT_FALSE (rendered.Analog);
    EXPECT_NEAR (rendered.Calibration, 14.507499999669518, 1e-12);
    // Switches fade and levels glide to what was restored.
    EXPECT_TRUE (rendered.In.isMoving());
    EXPECT_EQ (rendered.In.target, 0.0);
    EXPECT_EQ (rendered.OutLevel.target, 10.0);
}

// Run under ThreadSanitizer in CI: the host saves and restores while audio renders.
TEST (StateConcurrent, SaveRestoreAndProgramsWhileAudioRenders)
{
    Mv500AudioProcessor p;
    p.prepareToPlay (48000.0, 128);
    testutil::RenderingThread audio (p, 128);

    std::vector<juce::MemoryBlock> states;
    for (int program = 0; program < Mv500AudioProcessor::numPresets; program += 3)
    {
        Mv500AudioProcessor source;
        source.setCurrentProgram (program);
        // Every third preset, at factors cycling 1, 2, 4, 8, 16: program 0 gets 1, program 3 gets
        // 8, and program 6 gets 2 (6 % 5 = 1).
        source.setOversamplingFactor (1 << (program % 5));
        states.push_back (save (source));
    }

    std::thread host ([&]
    {
        std::mt19937 rng (5);
        // Until enough blocks have been rendered in between, however the threads are scheduled.
        for (int i = 0; i < 300 || audio.blocksRendered() < 200; ++i)
        {
            restore (p, states[rng() % states.size()]);
            p.setCurrentProgram ((int) (rng() % 15));
            (void) save (p);
        }
    });

    host.join();
    // Restored while audio is still running. The save after stop must equal states[1] byte for
    // byte, so nothing the audio thread did changed the saved state.
    restore (p, states[1]);
    audio.stop();
    EXPECT_FALSE (audio.sawNonFinite());
    EXPECT_EQ (save (p), states[1]);

    // The last restore reaches the audio at the next block, whatever the blocks saw before.
    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    testutil::render (p, buffer);
    // Exact equality: after one block, the rendered set holds the very values the last restore
    // stored.
    EXPECT_EQ (p.renderedSet (0).LowBoostGain, p.currentSet().LowBoostGain.load());
    EXPECT_EQ (p.renderedSet (0).Calibration, p.currentSet().Calibration.load());
}

TEST (StateNumbers, ReadAsTheFrameworkReadsThemWithoutOverflowingOnLongExponents)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The leading number is read and the rest ignored, and no number gives 0. The words inf and
    // nan read as 0. Overflowing exponents give plus or minus infinity, and underflowing ones give
    // 0. Even an exponent of eleven digits does not overflow while it is read.
    const struct { const char* text; double expected; } cases[] = {
        { "0.5", 0.5 }, { "  -2.25", -2.25 }, { "+3", 3.0 }, { "1e3", 1000.0 }, { ".5", 0.5 },
        { "7abc", 7.0 }, { "abc", 0.0 }, { "", 0.0 }, { "-", 0.0 }, { "inf", 0.0 }, { "nan", 0.0 },
        { "1e99999999999", inf }, { "-1e400", -inf }, { "1e-99999999999", 0.0 },
        { "0.20000000E98023223877", inf },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StateBlock::parseNumber (c.text), c.expected) << c.text;

    // For ordinary texts, the result must match juce::String::getDoubleValue bit for bit.
    for (const auto* text : { "0.25", "18", "0.69999998807907104492", "1.1523716865e-3", "-0.0001" })
        EXPECT_EQ (StateBlock::parseNumber (text), juce::String (text).getDoubleValue()) << text;
}

TEST (StateRestore, NumbersWithHugeExponentsRestoreAsTheirLimits)
{
    Mv500AudioProcessor p;
    restoreText (p, "<MV500SETTINGS LowBoostGain=\"0.2E98023223877\" HighBellGain=\"-3e999999\" "
                    "Calibration=\"1e99999999999\" UIZoom=\"5e-99999999999\"/>");

    // An infinite gain clamps to the top of the range and a negative infinite one to the bottom.
    EXPECT_EQ (p.getParameters()[kLowBoostGain]->getValue(), 1.0f);
    EXPECT_EQ (p.getParameters()[kHighBellGain]->getValue(), 0.0f);
    // An infinite calibration is out of range, so 18 dB stays.
    EXPECT_NEAR (p.parameterSets[0].Calibration.load(), calibrationFactorForDb (18.0), 1e-9);
    // The underflowed zoom reads as 0, which is below range and becomes 0.7.
    EXPECT_EQ (p.uiZoom.load(), 0.7f);
}
