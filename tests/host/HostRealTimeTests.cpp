// The host's render call allocates nothing once a hosted instance has settled in.
// This program exports its counting operator new, so the loaded plug-in's calls
// reach it as the host's do: everything inside the render call is counted.
#include "HostFixture.h"
#include "tests/unit/ProcessorTestUtils.h"
#include "tests/unit/support/AllocationCounter.h"

#include <dlfcn.h>
#include <thread>

namespace
{
constexpr int blockSize = 512;

struct Setting
{
    const char* name;
    int factor;
    bool engaged, in;
};

// Every chain of the equaliser in use, as a typical program would have it.
void engageTheEq (juce::AudioPluginInstance& plugin)
{
    const std::pair<const char*, float> values[] = {
        { "Low Boost Freq", 0.5f }, { "Low Boost Gain", 0.6f }, { "Low Cut Freq", 0.5f },
        { "Low Atten. Gain", 0.7f }, { "Low Band Mode", 0.0f }, { "Low Band Gain", 0.4f },
        { "High Band Mode", 1.0f }, { "High Band Gain", 0.3f }, { "High Boost Freq", 0.5f },
        { "High Boost Slope", 1.0f }, { "High Boost Gain", 0.3f }, { "High Cut Freq", 0.5f },
        { "High Atten. Gain", 0.8f },
    };
    for (const auto& [name, value] : values)
        HostedPlugin::find (plugin, name)->setValue (value);
}

// Renders a sine block after block on a thread of its own, as a host's audio thread
// does, and counts the allocations inside the render calls from the fifth block on.
size_t allocationsWhileRendering (juce::AudioProcessor& plugin, int blocks)
{
    size_t allocations = 0;
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < blocks; ++block)
        {
            testutil::fillSine (buffer, 997.0, 48000.0, 0.5f, (long) block * blockSize);
            const ScopedAllocationCounter counter;
            plugin.processBlock (buffer, midi);
            if (block >= 4)
                allocations += counter.getCount();
        }
    });
    audio.join();
    return allocations;
}
} // namespace

TEST_P (HostFormatTest, RendersWithoutAllocating)
{
    // The plug-in binds to the first operator new of the process: this program's.
    void* (*counting) (size_t) = &::operator new;
    ASSERT_EQ (dlsym (RTLD_DEFAULT, "_Znwm"), reinterpret_cast<void*> (counting));

    // Analog is on by default. Past the fifth block, the In fade runs for 100 ms and
    // then settles off.
    const Setting settings[] = {
        { "default", 2, false, true },
        { "x16, engaged EQ", 16, true, true },
        { "x16, engaged EQ, In off", 16, true, false },
    };
    for (const auto& s : settings)
    {
        SCOPED_TRACE (s.name);
        ScopedOversamplingSetting factor (s.factor);
        auto plugin = HostedPlugin::load (GetParam(), 48000.0, blockSize);
        ASSERT_NE (plugin, nullptr);
        if (s.engaged)
            engageTheEq (*plugin);
        if (! s.in)
            HostedPlugin::find (*plugin, "In")->setValue (0.0f);
        EXPECT_EQ (allocationsWhileRendering (*plugin, 40), 0u);
    }
}
