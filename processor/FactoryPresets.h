#pragma once

#include "MV500Data.h"

#include <juce_core/juce_core.h>

// The fifteen factory programs: fixed names and complete parameter sets.
namespace FactoryPresets
{
inline constexpr int count = 15;

// Writes every preset as the default set with its own values on top.
void fill (juce::String (&names)[count], MV500Data (&presets)[count]);
} // namespace FactoryPresets
