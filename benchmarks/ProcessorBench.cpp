#include "processor/Mv500AudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

// processBlock at 48 kHz stereo, 512-sample blocks. Reported per stereo frame
// ("time/frame" counter) and as a real-time factor.
namespace
{
enum class Setting { flat, engaged, moving };

void applySetting (Mv500AudioProcessor& p, Setting s, float phase)
{
    auto set = [&p] (int index, float v) { p.getParameters()[index]->setValue (v); };

    if (s == Setting::flat)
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

void runProcessBlock (benchmark::State& state, Setting setting, int factor, bool analog)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    Mv500AudioProcessor p;
    p.setOversamplingFactor (factor);
    p.setAnalog (analog);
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
} // namespace

BENCHMARK_CAPTURE (runProcessBlock, flat_x1, Setting::flat, 1, false)->UseRealTime();
BENCHMARK_CAPTURE (runProcessBlock, engaged_x1, Setting::engaged, 1, false)->UseRealTime();
BENCHMARK_CAPTURE (runProcessBlock, moving_x1, Setting::moving, 1, false)->UseRealTime();
BENCHMARK_CAPTURE (runProcessBlock, analog_engaged_x1, Setting::engaged, 1, true)->UseRealTime();
BENCHMARK_CAPTURE (runProcessBlock, analog_engaged_x2_default, Setting::engaged, 2, true)->UseRealTime();
BENCHMARK_CAPTURE (runProcessBlock, analog_engaged_x4, Setting::engaged, 4, true)->UseRealTime();
BENCHMARK_CAPTURE (runProcessBlock, analog_engaged_x8, Setting::engaged, 8, true)->UseRealTime();
BENCHMARK_CAPTURE (runProcessBlock, analog_engaged_x16, Setting::engaged, 16, true)->UseRealTime();
