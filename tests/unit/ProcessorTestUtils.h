#pragma once

#include "processor/Mv500AudioProcessor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <random>
#include <thread>
#include <utility>

// Small helpers for driving the processor directly, as a host would.
namespace testutil
{
inline void fillSine (juce::AudioBuffer<float>& b, double freq, double rate, float amp, long startSample = 0)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, amp * (float) std::sin (2.0 * juce::MathConstants<double>::pi * freq * (double) (startSample + i) / rate));
}

// The lowest and highest level in dB, relative to a sine of the given amplitude, over
// each whole period of a channel from a start sample on.
inline std::pair<double, double> levelRangeOverPeriods (const juce::AudioBuffer<float>& b, int channel, int start,
                                                        int period, float amplitude)
{
    double lowest = 0.0, highest = -100.0;
    for (; start + period <= b.getNumSamples(); start += period)
    {
        const double level = juce::Decibels::gainToDecibels (b.getRMSLevel (channel, start, period) / (amplitude / std::sqrt (2.0)));
        lowest = std::min (lowest, level);
        highest = std::max (highest, level);
    }
    return { lowest, highest };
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

// Test inputs: silence, full-scale noise, DC, an impulse every 997 samples and a
// sine far above full scale.
enum class Input { silence, noise, dc, impulses, hot };

inline void fillInput (juce::AudioBuffer<float>& b, Input kind, std::mt19937& rng, long pos)
{
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            float v = 0.0f;
            switch (kind)
            {
                case Input::silence: v = 0.0f; break;
                case Input::noise: v = d (rng); break;
                case Input::dc: v = 1.0f; break;
                case Input::impulses: v = ((pos + i) % 997) == 0 ? 1.0f : 0.0f; break;
                case Input::hot: v = 10.0f * std::sin (0.02f * (float) (pos + i)); break;
            }
            b.setSample (c, i, v);
        }
}

// The loudest a block may be: the equaliser's largest boost with both levels up,
// and more for the input far above full scale.
inline float saneLevelFor (Input kind) { return kind == Input::hot ? 400.0f : 40.0f; }

inline void render (juce::AudioProcessor& p, juce::AudioBuffer<float>& b)
{
    juce::MidiBuffer midi;
    p.processBlock (b, midi);
}

// Every parameter but In at a random value, Analog mostly on, any calibration.
inline void randomSettings (Mv500AudioProcessor& p, std::mt19937& rng)
{
    std::uniform_real_distribution<float> d (0.0f, 1.0f);
    for (int i = 0; i < kNumParameters; ++i)
        if (i != kIn)
            p.getParameters()[i]->setValueNotifyingHost (d (rng));
    p.setAnalog (rng() % 4 != 0);
    p.setCalibrationDb (16.0 + (double) (rng() % 9));
}

inline void setParam (juce::AudioProcessor& p, int index, float value)
{
    p.getParameters()[index]->setValueNotifyingHost (value);
}

// Every noise generator on a known seed (seed, seed + 1, ...), so two units or a unit and a
// reference make the same noise.
inline void seedNoise (juce::OwnedArray<NoiseGenerator>& generators, int64_t seed)
{
    for (int c = 0; c < generators.size(); ++c)
        generators[c]->random.setSeed (seed + c);
}

inline float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return largest;
}

// A host's audio thread: renders a sine through the processor block after block
// until stopped, noting any non-finite or subnormal sample.
class RenderingThread
{
public:
    // beforeEachBlock runs on the rendering thread with the block's number. A host's
    // player holds the processor's callback lock around each block; hosted plug-ins
    // are rendered that way.
    enum class CallbackLock { notHeld, held };

    RenderingThread (juce::AudioProcessor& p, int blockSize, std::function<void (long)> beforeEachBlock = {},
                     CallbackLock lock = CallbackLock::notHeld)
        : thread ([this, &p, blockSize, lock, hook = std::move (beforeEachBlock)]
          {
              juce::AudioBuffer<float> buffer (2, blockSize);
              for (long block = 0; ! stopping.load(); ++block)
              {
                  fillSine (buffer, 997.0, 48000.0, 0.5f, block * blockSize);
                  if (hook)
                      hook (block);
                  if (lock == CallbackLock::held)
                  {
                      const juce::ScopedLock sl (p.getCallbackLock());
                      render (p, buffer);
                  }
                  else
                  {
                      render (p, buffer);
                  }
                  ++blocks;
                  if (! allFiniteAndNormal (buffer))
                      nonFinite = true;
              }
          })
    {
    }

    ~RenderingThread() { stop(); }

    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }

    int blocksRendered() const noexcept { return blocks.load(); }
    bool sawNonFinite() const noexcept { return nonFinite.load(); }

private:
    std::atomic<bool> stopping { false }, nonFinite { false };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};
} // namespace testutil
