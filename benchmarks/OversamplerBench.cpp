#include "processor/Oversampler.h"

#include <benchmark/benchmark.h>

#include <cmath>

// The up-and-down pair alone, as the processor runs it: stereo, 512-sample host
// blocks at 48 kHz, with nothing between the two directions. "frame" is the
// time per stereo host frame.
static void BM_OversamplerPair (benchmark::State& state)
{
    const int factor = (int) state.range (0);
    const int numChannels = 2, blockSize = 512;
    const double sampleRate = 48000.0;

    Oversampler oversampler;
    oversampler.prepare (numChannels, factor);

    juce::AudioBuffer<float> host (numChannels, blockSize);
    juce::AudioBuffer<float> oversampled (2 * numChannels + 2, blockSize * factor);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            host.setSample (c, i, 0.5f * (float) std::sin (2.0 * 3.14159265358979 * 997.0 * (c + 1) * i / sampleRate));

    for (auto _ : state)
    {
        oversampler.upsample (host, oversampled, blockSize);
        oversampler.downsample (oversampled, host, blockSize);
        benchmark::DoNotOptimize (host.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    state.counters["frame"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (BM_OversamplerPair)->Arg (2)->Arg (4)->Arg (8)->Arg (16);
