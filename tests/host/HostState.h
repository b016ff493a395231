#pragma once

#include "HostFixture.h"
#include "processor/StateBlock.h"

#include <algorithm>
#include <functional>

// The plug-in's saved state and parameters as a host sees them.
namespace hoststate
{
inline juce::MemoryBlock save (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

inline void restore (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    plugin.setStateInformation (state.getData(), (int) state.getSize());
}

// One short block: an LV2 plug-in takes the host's parameter changes when it runs.
inline void renderOneBlock (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
}

// The plug-in's state block among bytes a host saved around it: from its magic number on.
inline std::unique_ptr<juce::XmlElement> stateBlockIn (const juce::MemoryBlock& bytes)
{
    const auto magic = juce::ByteOrder::swapIfBigEndian (StateBlock::magic); // stored little-endian
    const auto* magicBytes = reinterpret_cast<const char*> (&magic);
    const auto* begin = static_cast<const char*> (bytes.getData());
    const auto* end = begin + bytes.getSize();
    const auto* found = std::search (begin, end, magicBytes, magicBytes + sizeof (magic));
    return found == end ? nullptr : StateBlock::read (found, (int) (end - found));
}

// The plug-in's state block in an LV2 host's Turtle document of the plug-in's state,
// where the framework keeps it as a string.
inline std::unique_ptr<juce::XmlElement> stateBlockInLv2State (const juce::String& turtle)
{
    juce::MemoryBlock block;
    block.fromBase64Encoding (turtle.fromFirstOccurrenceOf ("StateString", false, false)
                                  .fromFirstOccurrenceOf ("\"", false, false)
                                  .upToFirstOccurrenceOf ("\"", false, false));
    return StateBlock::read (block.getData(), (int) block.getSize());
}

// The plug-in's own state block inside the host's state of it: the VST3 host keeps the
// component's bytes in XML, the LV2 host a Turtle document with the bytes as a string.
inline std::unique_ptr<juce::XmlElement> ownState (juce::AudioPluginInstance& plugin, HostedPlugin::Format format)
{
    const auto hostState = save (plugin);
    if (format == HostedPlugin::Format::lv2)
        return stateBlockInLv2State (hostState.toString());

    juce::MemoryBlock block;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            block.fromBase64Encoding (component->getAllSubText());
    return StateBlock::read (block.getData(), (int) block.getSize());
}

// The names of the plug-in's own parameters in index order (hosts add parameters of their own).
inline const juce::StringArray& parameterNames()
{
    static const auto names = []
    {
        Mv500AudioProcessor own;
        juce::StringArray result;
        for (auto* p : own.getParameters())
            result.add (p->getName (100));
        return result;
    }();
    return names;
}

// The host's value of each of the plug-in's parameters (found by name) is the one the
// plug-in's own saved state holds.
inline testing::AssertionResult hostShowsItsOwnState (juce::AudioPluginInstance& plugin, HostedPlugin::Format format)
{
    const auto& names = parameterNames();
    const auto state = ownState (plugin, format);
    if (state == nullptr)
        return testing::AssertionFailure() << "no state";

    juce::StringArray wrong;
    for (int i = 0; i < names.size(); ++i)
    {
        const auto* hosted = HostedPlugin::find (plugin, names[i]);
        const auto saved = (float) StateBlock::parseNumber (state->getStringAttribute (Mv500AudioProcessor::getParameterIDForIndex (i)));
        if (hosted == nullptr || hosted->getValue() != saved)
            wrong.add (names[i] + ": host " + (hosted != nullptr ? juce::String (hosted->getValue()) : "none") + ", state " + juce::String (saved));
    }
    if (! wrong.isEmpty())
        return testing::AssertionFailure() << wrong.joinIntoString ("; ");
    return testing::AssertionSuccess();
}

// A VST3 tells the values of a program its host chose as output parameter changes of
// the next render call, never as edits, whichever thread chose it: hosts apply those
// to their controls, while an edit is replayed by a host over a state it restores
// later. JUCE 7.0.5's VST3 host only hands them on to the plug-in's own controller, so
// its parameters never show them, with or without the plug-in's view open.
inline bool hostShowsTheValuesOfAProgramItChose (HostedPlugin::Format format)
{
    return format != HostedPlugin::Format::vst3;
}

// What a host does between its own calls: runs its message loop and, unless its audio
// runs on a thread of its own (renders == nullptr), renders. The values a plug-in tells
// reach an LV2 host with the next block.
inline testing::AssertionResult hostCatchesUpWithItsOwnState (juce::AudioPluginInstance& plugin, HostedPlugin::Format format,
                                                              const std::function<void()>& render = {})
{
    auto result = hostShowsItsOwnState (plugin, format);
    for (int attempt = 0; attempt < 200 && ! result; ++attempt)
    {
        HostedPlugin::pumpMessages (5);
        if (render)
            render();
        else
            renderOneBlock (plugin);
        result = hostShowsItsOwnState (plugin, format);
    }
    return result;
}
} // namespace hoststate
