#include "processor/Mv500AudioProcessor.h"
#include "tests/unit/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>

// processBlock at 48 kHz stereo, 512-sample blocks, for each setting at every
// factor. Reported per stereo frame ("time/frame" counter) and as a real-time factor.
// Then what one instance costs to create and prepare, and the heap it holds.
namespace
{
// flat: every parameter at its default, Analog off; engaged: every chain in use,
// Analog off; standard: defaults with Analog on (what a new instance runs);
// analog_engaged: both; moving: engaged with new targets every 100 ms.
enum class Setting { flat, engaged, standard, analogEngaged, moving };

const char* const settingNames[] = { "flat", "engaged", "default", "analog_engaged", "moving" };

void applySetting (Mv500AudioProcessor& p, Setting s, float phase)
{
    auto set = [&p] (int index, float v) { p.getParameters()[index]->setValue (v); };

    p.setAnalog (s == Setting::standard || s == Setting::analogEngaged);
    if (s == Setting::flat || s == Setting::standard)
        return;

    // Every chain engaged, as a typical program preset would.
    set (kLowBoostFreq, 0.5f);
    set (kLowBoostGain, 0.3f + phase);
    set (kLowAttenFreq, 0.5f);
    set (kLowAttenGain, 0.7f);
    set (kLowBellLowerFreq, 0.4f);
    set (kLowBellUpperFreq, 0.6f);
    set (kLowBellMode, 0.0f);
    set (kLowBellGain, 0.4f + phase);
    set (kHighBellLowerFreq, 0.4f);
    set (kHighBellUpperFreq, 0.6f);
    set (kHighBellMode, 1.0f);
    set (kHighBellGain, 0.3f + phase);
    set (kHighBoostFreq, 0.5f);
    set (kHighBoostSlope, 1.0f);
    set (kHighBoostGain, 0.3f + phase);
    set (kHighAttenFreq, 0.5f);
    set (kHighAttenGain, 0.8f - phase);
}

void runProcessBlock (benchmark::State& state, Setting setting, int factor)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    Mv500AudioProcessor p;
    p.setOversamplingFactor (factor);
    applySetting (p, setting, 0.0f);
    p.prepareToPlay (rate, block);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    long frames = 0;
    int blockCount = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                buffer.setSample (c, i, 0.25f * (float) std::sin (0.031 * (double) (frames + i)));
        // Every section moving: new targets every 100 ms.
        if (setting == Setting::moving && (blockCount++ % 9) == 0)
            applySetting (p, setting, (blockCount / 9) % 2 == 0 ? 0.1f : 0.0f);
        state.ResumeTiming();

        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        frames += block;
    }

    state.counters["x realtime"] = benchmark::Counter ((double) frames / rate, benchmark::Counter::kIsRate);
    // Seconds per stereo frame, printed with an SI prefix (n = nanoseconds).
    state.counters["time/frame"] = benchmark::Counter ((double) frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const bool processBlockRegistered = []
{
    for (int factor : { 1, 2, 4, 8, 16 })
        for (auto setting : { Setting::flat, Setting::engaged, Setting::standard, Setting::analogEngaged, Setting::moving })
        {
            if (setting == Setting::moving && factor > 2)
                continue;
            const auto name = std::string ("processBlock/") + settingNames[(int) setting] + "/x" + std::to_string (factor);
            benchmark::RegisterBenchmark (name.c_str(), [=] (benchmark::State& s) { runProcessBlock (s, setting, factor); })->UseRealTime();
        }
    return true;
}();

// A new instance as a host makes it: construction (which reads the user settings)
// and preparation at 48 kHz with 512-sample blocks.
void createAndPrepare (benchmark::State& state)
{
    const int factor = (int) state.range (0);
    for (auto _ : state)
    {
        auto p = std::make_unique<Mv500AudioProcessor>();
        p->setOversamplingFactor (factor);
        p->prepareToPlay (48000.0, 512);
        benchmark::DoNotOptimize (p.get());
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
}

// Heap one prepared instance holds (48 kHz, 4096-sample blocks, one block rendered),
// from the C library's count: most of it comes from malloc, not operator new.
void heapPerInstance (benchmark::State& state)
{
    const int factor = (int) state.range (0);
    double held = 0.0;
    for (auto _ : state)
    {
        const auto before = heapBytesInUse();
        auto p = std::make_unique<Mv500AudioProcessor>();
        p->setOversamplingFactor (factor);
        p->prepareToPlay (48000.0, 4096);
        juce::AudioBuffer<float> buffer (2, 4096);
        buffer.clear();
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);
        held = (double) (heapBytesInUse() - before);
    }
    state.counters["heap MB"] = held / (1024.0 * 1024.0);
}
} // namespace

BENCHMARK (createAndPrepare)->Arg (1)->Arg (2)->Arg (16)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (heapPerInstance)->Arg (1)->Arg (16)->Iterations (3);
