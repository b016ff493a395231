#pragma once

#include <juce_core/juce_core.h>

// The host test program run as "qx230_host_tests --host-and-close VST3" (or LV2):
// loads the built plug-in through JUCE's host, renders, closes it and shuts that
// host down, then exits with 0 if the binary has left the process.
namespace UnloadProbe
{
inline constexpr const char* option = "--host-and-close";
int run (const juce::String& format);
} // namespace UnloadProbe
