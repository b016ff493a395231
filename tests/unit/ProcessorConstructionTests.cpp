/*
 * Checks how Mv500AudioProcessor sets itself up from settings files: a constructed processor takes
 * each key from the user's file, or else from the machine-wide file, and checks each key on its
 * own. A bad or unreadable file leaves the defaults. The SettingsFile fixture's writeKey, write
 * and properties helpers place the files, so each processor is built only after the files it
 * should see are written. Further tests cover the XDG lookup of both paths, the accepted bus
 * layouts, and how edits to the selected parameter set reach processBlock.
 */
#include "SettingsFileFixture.h"
#include "processor/Mv500AudioProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST_F (SettingsFile, WithoutAnyFileTheDefaultsApply)
{
    // Both checks confirm the fixture has moved XDG_CONFIG_HOME, so the files these tests write
    // land in the test's folder and not in the real user's config.
    ASSERT_TRUE (UserSettings::userFile().getFullPathName().contains ("Corvane Plugins/Corvane QX-230.settings"));
    ASSERT_TRUE (UserSettings::userFile().getFullPathName().startsWith (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", "?")));

    Mv500AudioProcessor p;
    // This constant is calibrationFactorForDb (18.0), as RampTests checks, so the default
    // calibration is 18 dB.
    EXPECT_EQ (p.parameterSets[0].Calibration.load(), 9.153613674837882);
    EXPECT_TRUE (p.parameterSets[0].Analog.load());
    EXPECT_EQ (p.oversamplingFactor.load(), 2);
    EXPECT_EQ (p.getLatencySamples(), 52);
    EXPECT_EQ (p.uiZoom.load(), 1.0f);
    EXPECT_EQ (p.getName(), "Corvane QX-230");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.currentSetIndex.load(), 0);

    // Both sets start with their switches fading in; nothing is rendered yet.
    for (int i = 0; i < 2; ++i)
    {
        // renderedSet is the copy processBlock renders from; before any block it matches a fresh
        // MV500Data, with the EQ switch gliding from 0 to 1 and 100 steps left on In.
        EXPECT_EQ (p.renderedSet (i).EQ.current, 0.0);
        EXPECT_EQ (p.renderedSet (i).EQ.target, 1.0);
        EXPECT_EQ (p.renderedSet (i).In.stepsLeft, 100u);
    }
}

TEST_F (SettingsFile, EachKeyIsValidatedAsDocumented)
{
    // Each row writes one key and lists the whole expected result. Invalid values fall back per
    // key: calibration outside 16 to 24 dB gives 18 dB, oversampling outside 1 to 16 gives 2, and
    // zoom 0.5 or unparsable text gives 0.7.
    const struct { const char* key; const char* value; double calibrationDb; int factor; bool analog; float zoom; } cases[] = {
        { "Calibration", "16", 16.0, 2, true, 1.0f },
        { "Calibration", "24", 24.0, 2, true, 1.0f },
        { "Calibration", "17.5", 17.5, 2, true, 1.0f },
        { "Calibration", "15.9", 18.0, 2, true, 1.0f },
        { "Calibration", "24.5", 18.0, 2, true, 1.0f },
        { "Calibration", "30", 18.0, 2, true, 1.0f },
        { "Calibration", "loud", 18.0, 2, true, 1.0f },
        { "Oversampling", "1", 18.0, 1, true, 1.0f },
        { "Oversampling", "16", 18.0, 16, true, 1.0f },
        { "Oversampling", "3", 18.0, 3, true, 1.0f },
        { "Oversampling", "0", 18.0, 2, true, 1.0f },
        { "Oversampling", "17", 18.0, 2, true, 1.0f },
        { "Oversampling", "-2", 18.0, 2, true, 1.0f },
        { "Analog", "0", 18.0, 2, false, 1.0f },
        { "Analog", "2", 18.0, 2, true, 1.0f },
        { "Analog", "-1", 18.0, 2, true, 1.0f },
        { "Analog", "off", 18.0, 2, false, 1.0f },
        { "UIZoom", "0.5", 18.0, 2, true, 0.7f },
        { "UIZoom", "2", 18.0, 2, true, 1.0f },
        { "UIZoom", "0.85", 18.0, 2, true, 0.85f },
        { "UIZoom", "abc", 18.0, 2, true, 0.7f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + "=" + c.value);
        writeKey (c.key, c.value);
        Mv500AudioProcessor p;
        // The file holds decibels and the parameter holds a factor, so the expected column goes
        // through calibrationFactorForDb.
        EXPECT_NEAR (p.parameterSets[0].Calibration.load(), calibrationFactorForDb (c.calibrationDb), 1e-12);
        EXPECT_EQ (p.oversamplingFactor.load(), c.factor);
        // Latency is 52 for every factor from 2 to 16, including 3, and 0 only at factor 1.
        EXPECT_EQ (p.getLatencySamples(), c.factor >= 2 ? 52 : 0);
        EXPECT_EQ (p.parameterSets[0].Analog.load(), c.analog);
        EXPECT_FLOAT_EQ (p.uiZoom.load(), c.zoom);

        // Only set A takes the settings.
        EXPECT_EQ (p.parameterSets[1].Calibration.load(), 9.153613674837882);
        // Set B keeps the defaults whatever the file says.
        EXPECT_TRUE (p.parameterSets[1].Analog.load());
    }
}

TEST_F (SettingsFile, BrokenFilesLeaveAUsableProcessorWithDefaults)
{
    // An empty file, truncated XML, non-XML bytes and a wrong root element. The last holds a
    // well-formed Oversampling of 4 that must still be ignored.
    const char* broken[] = {
        "",
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"Oversampling\" val=\"4\"",
        "this is not xml at all \x01\x02",
        "<OTHER><VALUE name=\"Oversampling\" val=\"4\"/></OTHER>",
    };

    for (const auto* text : broken)
    {
        write (text);
        Mv500AudioProcessor p;
        EXPECT_EQ (p.oversamplingFactor.load(), 2) << text;
        EXPECT_EQ (p.parameterSets[0].Calibration.load(), 9.153613674837882);
        EXPECT_EQ (p.uiZoom.load(), 1.0f);

        // A silent block after preparing shows that a processor built from a broken file still
        // renders.
        p.prepareToPlay (48000.0, 128);
        juce::AudioBuffer<float> buffer (2, 128);
        buffer.clear();
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
    }
}

TEST_F (SettingsFile, KeysTheUsersFileLacksComeFromTheMachineWideFile)
{
    // The test process points $XDG_CONFIG_DIRS at its own folder.
    ASSERT_TRUE (UserSettings::commonFile().getFullPathName().startsWith (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_DIRS", "?")));
    ASSERT_TRUE (UserSettings::commonFile().getFullPathName().endsWith ("Corvane Plugins/Corvane QX-230.settings"));

    // The machine-wide file sets all four keys and the user's file only two, so Calibration and
    // UIZoom are shadowed while Oversampling and Analog fall through.
    write (properties ({ { "Calibration", "20" }, { "Oversampling", "4" }, { "Analog", "0" }, { "UIZoom", "0.3" } }),
           UserSettings::commonFile());
    write (properties ({ { "Calibration", "22" }, { "UIZoom", "0.9" } }));

    {
        Mv500AudioProcessor p;
        // 22 dB comes from the user's file, not the machine-wide 20, and maps to this factor.
        EXPECT_NEAR (p.parameterSets[0].Calibration.load(), 14.507499999669518, 1e-12) << "the user's file wins";
        EXPECT_EQ (p.uiZoom.load(), 0.9f);
        EXPECT_EQ (p.oversamplingFactor.load(), 4) << "missing from the user's file";
        EXPECT_FALSE (p.parameterSets[0].Analog.load());
    }

    // Without a user's file every key comes from the machine-wide one, checked alike.
    UserSettings::userFile().deleteFile();
    // Machine-wide values are checked like user values: 25 dB gives 18 dB, 32 gives factor 2, and
    // zoom 0.3 gives 0.7. Analog is now absent from both files, so it stays on.
    write (properties ({ { "Calibration", "25" }, { "Oversampling", "32" }, { "UIZoom", "0.3" } }), UserSettings::commonFile());
    Mv500AudioProcessor p;
    EXPECT_EQ (p.parameterSets[0].Calibration.load(), 9.153613674837882);
    EXPECT_EQ (p.oversamplingFactor.load(), 2);
    EXPECT_TRUE (p.parameterSets[0].Analog.load());
    EXPECT_EQ (p.uiZoom.load(), 0.7f);
}

TEST_F (SettingsFile, UnreadableFileLeavesTheDefaults)
{
    // A folder where the file should be cannot be read, not even by root.
    ASSERT_TRUE (UserSettings::userFile().createDirectory());
    // The directory now holds content with Oversampling 8, which must not be picked up.
    write (properties ({ { "Oversampling", "8" } }), UserSettings::userFile().getChildFile ("inner.settings"));

    Mv500AudioProcessor p;
    EXPECT_EQ (p.oversamplingFactor.load(), 2);
    EXPECT_EQ (p.parameterSets[0].Calibration.load(), 9.153613674837882);
    EXPECT_TRUE (p.parameterSets[0].Analog.load());
    EXPECT_EQ (p.uiZoom.load(), 1.0f);
}

TEST (UserSettingsLocation, FollowsTheXdgConvention)
{
    // Saves both variables and writes them back when the test ends. A variable that was unset
    // comes back empty, and the loop below shows empty and unset resolve to the same paths.
    struct Restore
    {
        juce::String home = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
        juce::String dirs = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_DIRS", {});
        ~Restore()
        {
            setenv ("XDG_CONFIG_HOME", home.toRawUTF8(), 1);
            setenv ("XDG_CONFIG_DIRS", dirs.toRawUTF8(), 1);
        }
    } restore;

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const juce::String name ("Corvane Plugins/Corvane QX-230.settings");

    // Unset, empty or relative values are ignored, as the convention says.
    for (const char* value : { "", "relative/config" })
    {
        // Both values are ignored, so each path falls back to ~/.config and /etc/xdg.
        setenv ("XDG_CONFIG_HOME", value, 1);
        setenv ("XDG_CONFIG_DIRS", value, 1);
        EXPECT_EQ (UserSettings::userFile(), home.getChildFile (".config/" + name)) << value;
        EXPECT_EQ (UserSettings::commonFile(), juce::File ("/etc/xdg/" + name)) << value;
    }

    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_CONFIG_DIRS");
    EXPECT_EQ (UserSettings::userFile(), home.getChildFile (".config/" + name));
    EXPECT_EQ (UserSettings::commonFile(), juce::File ("/etc/xdg/" + name));

    // The relative entry is skipped and the first absolute folder wins over the later /etc/xdg.
    setenv ("XDG_CONFIG_DIRS", "relative:/opt/site/xdg:/etc/xdg", 1);
    EXPECT_EQ (UserSettings::commonFile(), juce::File ("/opt/site/xdg/" + name)) << "the first absolute folder";
}

TEST (ProcessorLayout, StereoAndMonoOnly)
{
    Mv500AudioProcessor p;
    using CS = juce::AudioChannelSet;
    // Only matching mono or stereo pairs are accepted; mismatched widths, 5.1 and disabled buses
    // are rejected.
    const struct { CS in, out; bool ok; } cases[] = {
        { CS::stereo(), CS::stereo(), true },
        { CS::mono(), CS::mono(), true },
        { CS::mono(), CS::stereo(), false },
        { CS::stereo(), CS::mono(), false },
        { CS::create5point1(), CS::create5point1(), false },
        { CS::disabled(), CS::disabled(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.ok) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (ProcessorSets, ParametersStartOnSetAAndSetChangesReachTheAudioThread)
{
    Mv500AudioProcessor p;
    p.prepareToPlay (44100.0, 32);
    // Set A (index 0) is selected at start, so this edit lands in set A.
    p.getParameters()[kLowBoostGain]->setValue (0.5f);

    p.selectSet (1);
    // The parameters now show set B, which was never edited, so the value reads 0.
    EXPECT_EQ (p.getParameters()[kLowBoostGain]->getValue(), 0.0f);
    // Copies set B over set A, replacing A's 0.5 with 0.
    p.copyCurrentSetToOther();
    EXPECT_EQ (p.parameterSets[0].LowBoostGain.load(), 0.0);

    // Both setters act on the selected set, set B.
    p.setAnalog (false);
    p.setCalibrationDb (22.0);
    EXPECT_FALSE (p.parameterSets[1].Analog.load());
    EXPECT_NEAR (p.parameterSets[1].Calibration.load(), 14.507499999669518, 1e-12);

    juce::AudioBuffer<float> buffer (2, 32);
    buffer.clear();
    juce::MidiBuffer midi;
    // renderedSet (1) reflects these edits only after a block has been processed.
    p.processBlock (buffer, midi);
    EXPECT_FALSE (p.renderedSet (1).Analog);
    EXPECT_NEAR (p.renderedSet (1).Calibration, 14.507499999669518, 1e-12);

    // Latency follows the factor without another prepareToPlay; 40 is clamped to 16.
    p.setOversamplingFactor (1);
    EXPECT_EQ (p.getLatencySamples(), 0);
    p.setOversamplingFactor (40);
    EXPECT_EQ (p.oversamplingFactor.load(), 16);
    EXPECT_EQ (p.getLatencySamples(), 52);
}
