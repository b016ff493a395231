#include "HostFixture.h"
#include "HostState.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

// The built plug-in in a real DAW: Ardour, headless (its Lua session runner and the
// "None (Dummy)" audio backend), as a user drives it.
namespace
{
// Runs a command through the shell with no input and a time limit; its output.
juce::String run (const juce::String& command, int seconds = 120)
{
    return outputOf ({ "/bin/sh", "-c", "timeout " + juce::String (seconds) + " " + command + " < /dev/null" });
}

juce::String quoted (const juce::File& f)
{
    return "'" + f.getFullPathName() + "'";
}

// Opens the session QX230_SESSION on the Dummy backend. printValues prints Ardour's
// value of each of a VST3's parameters as "value N V" (Ardour shows an LV2's patch
// properties only when it set them itself); closeSession saves and closes.
const char* const luaCommon = R"lua(
io.stdout:setvbuf ("no")
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_device_name ("Silence")
AudioEngine:set_sample_rate (48000)
AudioEngine:set_buffer_size (512)
local s = load_session (os.getenv ("QX230_SESSION"), "s")
assert (s)
local vst3 = os.getenv ("QX230_FORMAT") == "VST3"

local function printValues (p)
  print ("preset " .. p:to_insert ():plugin (0):last_preset ().label)
  if vst3 then
    for n = 0, 23 do
      print (string.format ("value %d %.9g", n, ARDOUR.LuaAPI.get_processor_param (p, n, true)))
    end
  end
end

local function closeSession ()
  Session:save_state ("", false, false, false, false, false)
  s = nil
  close_session ()
end
)lua";

// Adds the plug-in to a new track and chooses the factory program QX230_PROGRAM from
// Ardour's preset list with no window open. Then sets each parameter of QX230_EDITS
// ("index identifier value", separated by ";") through Ardour: a VST3 parameter by its
// index, an LV2 one through the property control named after its identifier. Lets the
// session run a moment, prints and saves.
const char* const chooseProgram = R"lua(
local track = Session:new_audio_track (2, 2, nil, 1, "t", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
local p
if vst3 then
  p = ARDOUR.LuaAPI.new_plugin (Session, "Corvane QX-230", ARDOUR.PluginType.VST3, "")
else
  p = ARDOUR.LuaAPI.new_plugin (Session, os.getenv ("QX230_LV2_URI"), ARDOUR.PluginType.LV2, "")
end
assert (not p:isnil ())
track:add_processor_by_index (p, 0, nil, true)
ARDOUR.LuaAPI.usleep (300000)
local plugin = p:to_insert ():plugin (0)
local preset = plugin:preset_by_label (os.getenv ("QX230_PROGRAM"))
assert (preset and preset.valid)
assert (plugin:load_preset (preset))
ARDOUR.LuaAPI.usleep (500000)

for index, id, value in string.gmatch (os.getenv ("QX230_EDITS") or "", "(%d+) (%w+) ([%d.]+)") do
  local set = false
  if vst3 then
    set = ARDOUR.LuaAPI.set_processor_param (p, tonumber (index), tonumber (value))
  else
    local controls = p:to_insert ():to_automatable ()
    for param in controls:all_automatable_params ():iter () do
      local c = controls:automation_control (param, false)
      if c:name ():sub (-(#id + 1)) == ":" .. id then
        c:set_value (tonumber (value), PBD.GroupControlDisposition.NoGroup)
        set = true
      end
    end
  end
  print ("edited " .. id .. " " .. tostring (set))
end

ARDOUR.LuaAPI.usleep (1000000)
printValues (p)
closeSession ()
)lua";

// Loads the saved session in a new process, lets it run, prints and saves it again.
const char* const reloadSession = R"lua(
ARDOUR.LuaAPI.usleep (1000000)
printValues (Session:route_by_name ("t"):nth_plugin (0))
closeSession ()
)lua";

// A session of Ardour's in the test's own home, with the built plug-ins on its paths.
class ArdourSession
{
public:
    explicit ArdourSession (HostedPlugin::Format f) : format (f)
    {
        setenv ("XDG_CACHE_HOME", home.getChildFile (".cache").getFullPathName().toRawUTF8(), 1);
        setenv ("VST3_PATH", vst3Bundle.getParentDirectory().getFullPathName().toRawUTF8(), 1);
        setenv ("LV2_PATH", (juce::File (QX230_LV2_PATH).getParentDirectory().getFullPathName() + ":/usr/lib/lv2").toRawUTF8(), 1);
        setenv ("QX230_LV2_URI", QX230_LV2_URI, 1);
        setenv ("QX230_SESSION", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("QX230_FORMAT", formatName (format), 1);
    }

    // Ardour lists a VST3 only once its scanner has seen it, and only when the
    // scanner's cache (stamped to the whole second) is newer than the module.
    testing::AssertionResult create()
    {
        if (! juce::File ("/usr/bin/ardour7-lua").existsAsFile())
            return testing::AssertionFailure() << "Ardour 7 is not installed";

        if (format == HostedPlugin::Format::vst3)
        {
            const juce::File module (QX230_VST3_BINARY);
            while (juce::Time::getCurrentTime() - module.getLastModificationTime() < juce::RelativeTime::seconds (1.1))
                std::this_thread::sleep_for (std::chrono::milliseconds (100));
            const auto scan = run ("env LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f " + quoted (vst3Bundle));
            if (! scan.contains ("Corvane QX-230"))
                return testing::AssertionFailure() << scan;
        }

        run ("ardour7-new_empty_session " + quoted (folder) + " s");
        return sessionFile().existsAsFile() ? testing::AssertionSuccess() : testing::AssertionFailure() << "no session made";
    }

    // Runs the script in a new Ardour process on the session; what it printed.
    juce::String runScript (const char* lua)
    {
        const auto script = home.getChildFile ("session.lua");
        if (! script.replaceWithText (juce::String (luaCommon) + lua))
            return {};
        return run ("ardour7-lua " + quoted (script));
    }

    juce::File sessionFile() const { return folder.getChildFile ("s.ardour"); }

    // The plug-in's own state block as the session's last save holds it: a VST3's in
    // the base64 chunk of its processor, an LV2's in the state folder the session names.
    std::unique_ptr<juce::XmlElement> savedState() const
    {
        const auto session = juce::parseXML (sessionFile());
        if (session == nullptr)
            return nullptr;

        auto* routes = session->getChildByName ("Routes");
        if (routes == nullptr)
            return nullptr;
        for (auto* route : routes->getChildIterator())
        {
            for (auto* p : route->getChildWithTagNameIterator ("Processor"))
            {
                if (p->getStringAttribute ("name") != "Corvane QX-230")
                    continue;

                if (format == HostedPlugin::Format::vst3)
                {
                    auto* vst3 = p->getChildByName ("vst3");
                    auto* chunk = vst3 != nullptr ? vst3->getChildByName ("chunk") : nullptr;
                    juce::MemoryOutputStream bytes;
                    if (chunk == nullptr || ! juce::Base64::convertFromBase64 (bytes, chunk->getAllSubText().trim()))
                        return nullptr;
                    return hoststate::stateBlockIn (bytes.getMemoryBlock());
                }

                auto* lv2 = p->getChildByName ("lv2");
                if (lv2 == nullptr)
                    return nullptr;
                const auto turtle = folder.getChildFile ("plugins").getChildFile (p->getStringAttribute ("id"))
                                        .getChildFile (lv2->getStringAttribute ("state-dir")).getChildFile ("state.ttl");
                return hoststate::stateBlockInLv2State (turtle.loadFileAsString());
            }
        }
        return nullptr;
    }

private:
    const HostedPlugin::Format format;
    const juce::File home { juce::SystemStats::getEnvironmentVariable ("HOME", {}) };
    const juce::File folder { home.getNonexistentChildFile ("ardour-session", {}, false) };
    const juce::File vst3Bundle { QX230_VST3_PATH };
};

// Ardour's value of each VST3 parameter, from the "value N V" lines a script printed.
std::map<int, double> valuesIn (const juce::String& output)
{
    std::map<int, double> values;
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        const auto fields = juce::StringArray::fromTokens (line, false);
        if (fields.size() == 3 && fields[0] == "value")
            values[fields[1].getIntValue()] = fields[2].getDoubleValue();
    }
    return values;
}

class ArdourFormatTest : public HostFormatTest
{
};
} // namespace

// A factory program chosen from Ardour's preset list with the plug-in's window closed:
// Ardour's parameters read the program's values, and the preset is not marked as
// changed since it was loaded (the values did not arrive as the user's edits).
TEST (ArdourHost, Vst3ProgramChosenFromThePresetListShowsItsValuesUnchanged)
{
    ArdourSession session (HostedPlugin::Format::vst3);
    ASSERT_TRUE (session.create());
    setenv ("QX230_PROGRAM", "Kick 52", 1);
    unsetenv ("QX230_EDITS");
    const auto output = session.runScript (chooseProgram);
    ASSERT_TRUE (output.contains ("preset Kick 52")) << output;

    Mv500AudioProcessor own;
    own.setCurrentProgram (3); // "Kick 52"
    const auto values = valuesIn (output);
    EXPECT_EQ ((int) values.size(), kNumParameters) << output;
    for (const auto& [index, value] : values)
    {
        ASSERT_TRUE (juce::isPositiveAndBelow (index, kNumParameters)) << index;
        EXPECT_NEAR (value, own.getParameters()[index]->getValue(), 1e-6) << own.getParameters()[index]->getName (100);
    }

    const auto saved = session.sessionFile().loadFileAsString();
    EXPECT_TRUE (saved.contains ("parameter-changed-since-last-preset=\"0\"")) << "Ardour marks the preset as changed";
}

// A user's changes on top of a factory program, saved with the session: after a reload
// in a new process and a moment of audio, the plug-in holds exactly what was saved
// (its state block as the next save writes it), and Ardour shows those values. Ardour
// replays what it took for the user's edits on the first audio cycles after a reload,
// over the restored state, so a program's values must not reach it as edits.
TEST_P (ArdourFormatTest, ChangesOnTopOfAFactoryProgramSurviveASessionReload)
{
    ArdourSession session (GetParam());
    ASSERT_TRUE (session.create());

    // One stepped and one continuous parameter, away from "Kick 52"'s values.
    const struct { int index; const char* id; double value; } edits[] = {
        { 0, "LowBoostFreq", 0.75 }, { 23, "OutLevel", 0.65 },
    };
    juce::StringArray editList;
    for (const auto& e : edits)
        editList.add (juce::String (e.index) + " " + e.id + " " + juce::String (e.value));
    setenv ("QX230_PROGRAM", "Kick 52", 1);
    setenv ("QX230_EDITS", editList.joinIntoString (";").toRawUTF8(), 1);

    const auto created = session.runScript (chooseProgram);
    ASSERT_TRUE (created.contains ("preset Kick 52")) << created;
    for (const auto& e : edits)
        ASSERT_TRUE (created.contains (juce::String ("edited ") + e.id + " true")) << created;
    const auto first = session.savedState();
    ASSERT_NE (first, nullptr) << "no state saved";
    for (const auto& e : edits)
        EXPECT_NEAR (StateBlock::numberAttribute (*first, e.id, -1.0), e.value, 1e-6) << e.id << ": the change did not reach the plug-in";

    const auto reloaded = session.runScript (reloadSession);
    ASSERT_TRUE (reloaded.contains ("preset Kick 52")) << reloaded;
    const auto second = session.savedState();
    ASSERT_NE (second, nullptr) << "no state saved after the reload";

    EXPECT_EQ (first->getNumAttributes(), second->getNumAttributes());
    for (int i = 0; i < first->getNumAttributes(); ++i)
    {
        const auto& name = first->getAttributeName (i);
        EXPECT_EQ (second->getStringAttribute (name), first->getAttributeValue (i)) << name << " changed by the reload";
    }

    if (GetParam() == HostedPlugin::Format::vst3)
    {
        const auto values = valuesIn (reloaded);
        EXPECT_EQ ((int) values.size(), kNumParameters) << reloaded;
        for (const auto& [index, value] : values)
        {
            const auto id = Mv500AudioProcessor::getParameterIDForIndex (index);
            EXPECT_NEAR (value, StateBlock::numberAttribute (*second, id, -1.0), 1e-6) << "Ardour shows " << id;
        }
    }

    EXPECT_TRUE (session.sessionFile().loadFileAsString().contains ("parameter-changed-since-last-preset=\"1\""))
        << "the reloaded session no longer says the preset was changed";
}

INSTANTIATE_TEST_SUITE_P (Formats, ArdourFormatTest,
                          ::testing::Values (HostedPlugin::Format::vst3, HostedPlugin::Format::lv2),
                          [] (const auto& info) { return std::string (formatName (info.param)); });
