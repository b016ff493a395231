#pragma once

#include "processor/Mv500AudioProcessor.h"

#include <cmath>

// Small helpers for driving the processor directly, as a host would.
namespace testutil
{
inline void fillSine (juce::AudioBuffer<float>& b, double freq, double rate, float amp, long startSample = 0)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, amp * (float) std::sin (2.0 * juce::MathConstants<double>::pi * freq * (double) (startSample + i) / rate));
}

inline bool allFiniteAndNormal (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const float v = b.getSample (c, i);
            if (! std::isfinite (v) || (v != 0.0f && std::fpclassify (v) == FP_SUBNORMAL))
                return false;
        }
    return true;
}

inline void render (juce::AudioProcessor& p, juce::AudioBuffer<float>& b)
{
    juce::MidiBuffer midi;
    p.processBlock (b, midi);
}

inline void setParam (juce::AudioProcessor& p, int index, float value)
{
    p.getParameters()[index]->setValueNotifyingHost (value);
}
} // namespace testutil
