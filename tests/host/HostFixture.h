#pragma once

#include "processor/Mv500AudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

// Loads the built plug-in in one of its formats through JUCE's own hosting classes.
struct HostedPlugin
{
    enum class Format { vst3, lv2 };

    static std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        std::unique_ptr<juce::AudioPluginFormat> pluginFormat;

        if (format == Format::vst3)
        {
            pluginFormat = std::make_unique<juce::VST3PluginFormat>();
            pluginFormat->findAllTypesForFile (types, QX230_VST3_PATH);
        }
        else
        {
            pluginFormat = std::make_unique<juce::LV2PluginFormat>();
            const juce::File bundle (QX230_LV2_PATH);
            pluginFormat->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, true);
            pluginFormat->findAllTypesForFile (types, QX230_LV2_URI);
        }

        if (types.isEmpty())
            return nullptr;

        juce::String error;
        auto instance = pluginFormat->createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->prepareToPlay (sampleRate, blockSize);
        }
        return instance;
    }

    // The plug-in's own parameter of this name (hosts add parameters of their own).
    static juce::AudioProcessorParameter* find (juce::AudioPluginInstance& p, const juce::String& name)
    {
        for (auto* param : p.getParameters())
            if (param->getName (1000) == name)
                return param;
        return nullptr;
    }

    static void pumpMessages (int ms = 50)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }

    // The host sees the latency of this factor, and an impulse comes out exactly
    // that late. Renders silence first, past the fade-in of a new instance.
    static testing::AssertionResult delaysByTheLatencyOf (juce::AudioPluginInstance& plugin, Format format, int factor)
    {
        const int expected = factor >= 2 ? Mv500AudioProcessor::oversamplingLatency : 0;
        if (format == Format::vst3 && plugin.getLatencySamples() != expected)
            return testing::AssertionFailure() << "latency " << plugin.getLatencySamples() << " before the first block";

        constexpr int blockSize = 512; // no more than any test prepares
        juce::AudioBuffer<float> b (2, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < 20; ++block)
        {
            b.clear();
            plugin.processBlock (b, midi);
        }
        // An LV2 plug-in reports its latency through an output port, after a block.
        if (plugin.getLatencySamples() != expected)
            return testing::AssertionFailure() << "latency " << plugin.getLatencySamples();

        b.clear();
        b.setSample (0, 0, 1.0f);
        b.setSample (1, 0, 1.0f);
        plugin.processBlock (b, midi);
        const auto* out = b.getReadPointer (0);
        const auto peak = std::max_element (out, out + blockSize, [] (float x, float y) { return std::abs (x) < std::abs (y); }) - out;
        if (peak != expected)
            return testing::AssertionFailure() << "impulse at " << peak;
        return testing::AssertionSuccess();
    }
};

// Runs a program and returns what it wrote (both streams), or an empty text when it could not start.
inline juce::String outputOf (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command))
        return {};
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return output;
}

// Sets the oversampling factor (and Analog mode) new instances start with, as the
// settings menu would.
struct ScopedOversamplingSetting
{
    explicit ScopedOversamplingSetting (int factor, bool analog = true)
    {
        juce::PropertiesFile file (UserSettings::userFile(), UserSettings::options());
        file.setValue (SettingsKeys::oversampling, factor);
        file.setValue (SettingsKeys::analog, analog ? 1 : 0);
        file.saveIfNeeded();
    }

    ~ScopedOversamplingSetting() { UserSettings::userFile().deleteFile(); }
};

// Runs the message loop until every message queued so far has been delivered,
// twice, so that what the first round queued runs as well.
inline void drainMessages()
{
    for (int round = 0; round < 2; ++round)
    {
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
        while (! delivered->load())
            HostedPlugin::pumpMessages (1);
    }
}

// How long a view is left to settle before it closes. JUCE 7.0.5's host embeds a view
// in a window that queues a message to itself when the view's window is configured,
// and runs it even after the window is gone. A VST3 view is configured on this thread,
// so draining the queue is enough; an LV2 view is configured later by the plug-in's own
// message thread, so the host waits before it hides the view and again before it closes it.
struct Settle
{
    int openMs, hiddenMs;
};

inline Settle settleFor (HostedPlugin::Format format)
{
    return format == HostedPlugin::Format::vst3 ? Settle { 2, 0 } : Settle { 40, 40 };
}

// The plug-in's view in a window on the desktop, as a host shows it, while this lives.
struct ShownEditor
{
    ShownEditor (juce::AudioPluginInstance& plugin, Settle s) : editor (plugin.createEditorIfNeeded()), settle (s)
    {
        if (editor == nullptr)
            return;
        editor->addToDesktop (0);
        editor->setVisible (true);
        HostedPlugin::pumpMessages (settle.openMs);
        drainMessages();
    }

    ~ShownEditor()
    {
        if (editor == nullptr)
            return;
        if (settle.hiddenMs > 0)
        {
            editor->setVisible (false);
            HostedPlugin::pumpMessages (settle.hiddenMs);
            drainMessages();
        }
        editor.reset();
        drainMessages();
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    const Settle settle;

    JUCE_DECLARE_NON_COPYABLE (ShownEditor)
};

inline const char* formatName (HostedPlugin::Format f) { return f == HostedPlugin::Format::vst3 ? "VST3" : "LV2"; }

class HostFormatTest : public ::testing::TestWithParam<HostedPlugin::Format>
{
};
