#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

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
};

inline const char* formatName (HostedPlugin::Format f) { return f == HostedPlugin::Format::vst3 ? "VST3" : "LV2"; }

class HostFormatTest : public ::testing::TestWithParam<HostedPlugin::Format>
{
};
