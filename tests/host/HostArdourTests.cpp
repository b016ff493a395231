#include "HostFixture.h"

#include <cstdlib>

// The built VST3 in a real DAW: Ardour, headless (its Lua session runner and the
// "None (Dummy)" audio backend), as a user drives it.
namespace
{
// Runs a command through the shell with no input and a time limit; its output.
juce::String run (const juce::String& command, int seconds = 120)
{
    return outputOf ({ "/bin/sh", "-c", "timeout " + juce::String (seconds) + " " + command + " < /dev/null" });
}

// Chooses a factory program from Ardour's preset list of the plug-in with no window
// open, lets the session run a moment, prints Ardour's value of each parameter as
// "value N V" and saves the session.
const char* const chooseProgram = R"lua(
io.stdout:setvbuf ("no")
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_device_name ("Silence")
AudioEngine:set_sample_rate (48000)
AudioEngine:set_buffer_size (512)
local s = load_session (os.getenv ("QX230_SESSION"), "s")
assert (s)
local track = Session:new_audio_track (2, 2, nil, 1, "t", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
local p = ARDOUR.LuaAPI.new_plugin (Session, "Corvane QX-230", ARDOUR.PluginType.VST3, "")
assert (not p:isnil ())
track:add_processor_by_index (p, 0, nil, true)
ARDOUR.LuaAPI.usleep (300000)
local plugin = p:to_insert ():plugin (0)
local preset = plugin:preset_by_label (os.getenv ("QX230_PROGRAM"))
assert (preset and preset.valid)
assert (plugin:load_preset (preset))
ARDOUR.LuaAPI.usleep (1000000)
print ("preset " .. plugin:last_preset ().label)
for n = 0, 23 do
  print (string.format ("value %d %.9g", n, ARDOUR.LuaAPI.get_processor_param (p, n, true)))
end
Session:save_state ("", false, false, false, false, false)
s = nil
close_session ()
)lua";
} // namespace

// A factory program chosen from Ardour's preset list with the plug-in's window closed:
// Ardour's parameters read the program's values, and the preset is not marked as
// changed since it was loaded (the values did not arrive as the user's edits).
TEST (ArdourHost, Vst3ProgramChosenFromThePresetListShowsItsValuesUnchanged)
{
    ASSERT_TRUE (juce::File ("/usr/bin/ardour7-lua").existsAsFile()) << "Ardour 7 is not installed";

    const juce::File home (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    const auto session = home.getChildFile ("ardour-session");
    const juce::File bundle (QX230_VST3_PATH);
    setenv ("XDG_CACHE_HOME", home.getChildFile (".cache").getFullPathName().toRawUTF8(), 1);
    setenv ("VST3_PATH", bundle.getParentDirectory().getFullPathName().toRawUTF8(), 1);
    setenv ("QX230_SESSION", session.getFullPathName().toRawUTF8(), 1);
    setenv ("QX230_PROGRAM", "Kick 52", 1);
    const auto script = home.getChildFile ("choose-program.lua");
    ASSERT_TRUE (script.replaceWithText (chooseProgram));

    // Ardour lists a VST3 only once its scanner has seen it.
    const auto scan = run ("env LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f '" + bundle.getFullPathName() + "'");
    ASSERT_TRUE (scan.contains ("Corvane QX-230")) << scan;
    run ("ardour7-new_empty_session '" + session.getFullPathName() + "' s");
    const auto output = run ("ardour7-lua '" + script.getFullPathName() + "'");
    ASSERT_TRUE (output.contains ("preset Kick 52")) << output;

    Mv500AudioProcessor own;
    own.setCurrentProgram (3); // "Kick 52"
    int values = 0;
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        const auto fields = juce::StringArray::fromTokens (line, false);
        if (fields.size() != 3 || fields[0] != "value")
            continue;
        const int index = fields[1].getIntValue();
        ASSERT_TRUE (juce::isPositiveAndBelow (index, kNumParameters)) << line;
        EXPECT_NEAR (fields[2].getDoubleValue(), own.getParameters()[index]->getValue(), 1e-6) << own.getParameters()[index]->getName (100);
        ++values;
    }
    EXPECT_EQ (values, kNumParameters) << output;

    const auto saved = session.getChildFile ("s.ardour").loadFileAsString();
    EXPECT_TRUE (saved.contains ("parameter-changed-since-last-preset=\"0\"")) << "Ardour marks the preset as changed";
}
