// What the system's loader and LV2 hosts see of the built binaries: each exports its
// format's entry points only and leaves the process when it is closed, and the LV2
// bundle names its maker and its class.
#include "HostFixture.h"
#include "UnloadProbe.h"

#include <dlfcn.h>
#include <iostream>

namespace
{
juce::File binaryOf (HostedPlugin::Format format)
{
    return juce::File (format == HostedPlugin::Format::vst3 ? QX230_VST3_BINARY : QX230_LV2_BINARY);
}

bool isMapped (const juce::File& binary)
{
    return juce::File ("/proc/self/maps").loadFileAsString().contains (binary.getFullPathName());
}

// The dynamic symbols the binary defines, as nm lists them: type letter and name
// (a GNU unique symbol has the type "u").
juce::StringArray definedDynamicSymbols (const juce::File& binary)
{
    juce::StringArray symbols;
    for (const auto& line : juce::StringArray::fromLines (outputOf ({ "nm", "-D", "--defined-only", binary.getFullPathName() })))
    {
        const auto fields = juce::StringArray::fromTokens (line, false);
        if (fields.size() == 3)
            symbols.add (fields[1] + " " + fields[2]);
    }
    return symbols;
}

// The value of one "Label: value" line of lv2info's report.
juce::String lv2infoField (const juce::String& report, const juce::String& label)
{
    for (const auto& line : juce::StringArray::fromLines (report))
        if (line.trimStart().startsWith (label + ":"))
            return line.fromFirstOccurrenceOf (":", false, false).trim();
    return {};
}
} // namespace

TEST_P (HostFormatTest, ExportsItsEntryPointsOnly)
{
    const auto* expected = GetParam() == HostedPlugin::Format::vst3 ? "T GetPluginFactory, T ModuleEntry, T ModuleExit"
                                                                     : "T lv2_descriptor, T lv2ui_descriptor";
    EXPECT_EQ (definedDynamicSymbols (binaryOf (GetParam())).joinIntoString (", "), expected);
}

// A private copy: this process's host may hold the built binary open already.
TEST_P (HostFormatTest, LeavesTheProcessWhenClosed)
{
    const juce::TemporaryFile temporary (".so");
    const auto& copy = temporary.getFile();
    ASSERT_TRUE (binaryOf (GetParam()).copyFileTo (copy));
    const auto path = copy.getFullPathName().toStdString();

    auto* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    EXPECT_TRUE (isMapped (copy));
    dlclose (handle);

    EXPECT_FALSE (isMapped (copy));
    auto* stillLoaded = dlopen (path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ (stillLoaded, nullptr);
    if (stillLoaded != nullptr)
        dlclose (stillLoaded);
}

// JUCE's VST3 host keeps each module open until the host shuts down, so the whole
// life of a host runs in a process of its own.
TEST_P (HostFormatTest, LeavesTheProcessWithTheHostThatClosedIt)
{
    juce::ChildProcess probe;
    ASSERT_TRUE (probe.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                  UnloadProbe::option, formatName (GetParam()) }));
    const auto output = probe.readAllProcessOutput();
    ASSERT_TRUE (probe.waitForProcessToFinish (60000));
    EXPECT_EQ (probe.getExitCode(), 0u) << output;
}

// Hosts built on lilv (Ardour among them) read the bundle as lv2info does.
TEST (HostLv2Bundle, NamesTheMakerAndTheEqualiserClass)
{
    const juce::File bundle (QX230_LV2_PATH);
    for (const auto& ttl : bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
        EXPECT_FALSE (ttl.loadFileAsString().contains ("<>")) << ttl.getFileName() << " has an empty address";
    EXPECT_TRUE (bundle.getChildFile ("dsp.ttl").loadFileAsString().contains ("doap:revision \"1.1.0\""));

    const auto report = outputOf ({ "env", "LV2_PATH=" + bundle.getParentDirectory().getFullPathName() + ":/usr/lib/lv2",
                                    "lv2info", QX230_LV2_URI });
    ASSERT_TRUE (report.contains (QX230_LV2_URI)) << report;
    EXPECT_EQ (lv2infoField (report, "Class"), "Equaliser Plugin");
    EXPECT_EQ (lv2infoField (report, "Author"), "Corvane Plugins");
    EXPECT_EQ (lv2infoField (report, "Author Homepage"), "http://www.corvane.example");
    EXPECT_EQ (lv2infoField (report, "Author Email"), "mailto:info@corvane.example");
}

int UnloadProbe::run (const juce::String& format)
{
    const auto f = format == "VST3" ? HostedPlugin::Format::vst3 : HostedPlugin::Format::lv2;
    auto fail = [&] (int code, const char* what)
    {
        std::cout << "the " << format << " " << what << std::endl;
        return code;
    };
    {
        juce::ScopedJuceInitialiser_GUI host;
        auto plugin = HostedPlugin::load (f);
        if (plugin == nullptr)
            return fail (2, "could not be loaded");

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < 10; ++block)
        {
            buffer.clear();
            plugin->processBlock (buffer, midi);
        }
        plugin->releaseResources();

        // With a display, its window is opened and closed as well, as a user would.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            if (editor == nullptr)
                return fail (2, "has no window");
            editor->addToDesktop (0);
            editor->setVisible (true);
            HostedPlugin::pumpMessages (300);
            editor->setVisible (false);
            HostedPlugin::pumpMessages (100);
            editor.reset();
            HostedPlugin::pumpMessages (300);
        }

        if (! isMapped (binaryOf (f)))
            return fail (3, "is not seen in the process while open");
    }

    if (isMapped (binaryOf (f)))
        return fail (1, "stays in the process after its host has closed it");
    return 0;
}
