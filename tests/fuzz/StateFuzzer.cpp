// Feeds arbitrary bytes to the state reader, then renders. Fails on a crash, a
// sanitizer report, a non-finite or subnormal sample, or a state that doesn't
// read back as it was saved.
#include "tests/TemporaryHome.h"
#include "processor/Mv500AudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdlib>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;

juce::MemoryBlock save (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void renderAndCheck (Mv500AudioProcessor& p)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 3; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, 0.5f * (float) std::sin (0.13 * (block * blockSize + i) + c));

        p.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const float v = buffer.getSample (c, i);
                if (! std::isfinite (v) || (v != 0.0f && std::fpclassify (v) == FP_SUBNORMAL))
                    std::abort();
            }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static const TemporaryHome home ("qx230-fuzz-home");

    static juce::ScopedJuceInitialiser_GUI juce;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    Mv500AudioProcessor p;
    p.prepareToPlay (sampleRate, blockSize);
    p.setStateInformation (data, (int) size);
    renderAndCheck (p);

    // Whatever was restored saves, restores and saves again as the same bytes.
    const auto saved = save (p);
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    if (save (p) != saved)
        std::abort();

    return 0;
}
