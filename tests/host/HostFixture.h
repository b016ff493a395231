#pragma once

#include "processor/Mv500AudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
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

inline const char* formatName (HostedPlugin::Format f) { return f == HostedPlugin::Format::vst3 ? "VST3" : "LV2"; }

class HostFormatTest : public ::testing::TestWithParam<HostedPlugin::Format>
{
};
