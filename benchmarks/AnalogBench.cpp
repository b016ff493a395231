/*
 * Times three parts of the analog mode with Google Benchmark: the full circuit chain at 1x, 2x and
 * 4x the 48 kHz host rate, the analog stage alone at 96 kHz, and noise addition at the host rate.
 * Each benchmark prepares its processing objects once, outside the timed loop, and feeds them a
 * synthetic stereo program. A shared helper reports the time per stereo frame. DoNotOptimize on
 * the output keeps the compiler from discarding processing whose result is never read.
 */
#include "model/AnalogModeChain.h"
#include "processor/MV500Data.h"

#include <benchmark/benchmark.h>

#include <cmath>

// Analog mode in the default configuration: 48 kHz host blocks of 512, oversampled by 2.
// Each counter "per_frame" is the time per stereo sample frame at the rate named.
namespace
{
constexpr double hostRate = 48000.0;
constexpr int hostBlock = 512, numChannels = 2;

// Each channel gets a fast sine (0.13 rad per sample, offset by the channel index) of amplitude
// 0.5 plus an 80 Hz sine of amplitude 0.2 at the given rate, so peaks stay within ±0.7.
void fillProgram (juce::AudioBuffer<float>& buffer, double rate)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, (float) (0.5 * std::sin (0.13 * i + c) + 0.2 * std::sin (2.0 * 3.14159 * 80.0 * i / rate)));
}

// kIsIterationInvariantRate multiplies the value by the iteration count and divides by elapsed
// time, giving frames per second; kInvert turns that into seconds per frame. Example: 1024 frames
// taking 10 µs per iteration report about 9.8 ns per frame.
void setFrameCounter (benchmark::State& state, int framesPerIteration)
{
    state.counters["per_frame"] = benchmark::Counter ((double) framesPerIteration,
                                                      benchmark::Counter::kIsIterationInvariantRate
                                                          | benchmark::Counter::kInvert);
}

// Coloration, calibration scaling, analog stage, scaling back, DC block.
void circuitChain (benchmark::State& state)
{
    // The argument is the oversampling factor. Rate and block scale together, so each iteration
    // still covers one 512-frame host block; factor 4 gives 192 kHz and 2048 samples.
    const auto factor = (int) state.range (0);
    const auto rate = hostRate * factor;
    const auto block = hostBlock * factor;
    Nesk::FilterCascade colorationCascade, dcBlockCascade;
    AnalogStage analogStage;
    // All three stages are built at the oversampled rate that processCircuitChain runs them at.
    AnalogMode::buildColorationCascade (colorationCascade, numChannels, rate);
    analogStage.prepare (numChannels, rate);
    AnalogMode::buildDcBlockCascade (dcBlockCascade, numChannels, rate);

    juce::AudioBuffer<float> program (numChannels, block), buffer (numChannels, block);
    fillProgram (program, rate);

    for (auto _ : state)
    {
        // The untimed copy restores the program each iteration; without it the chain would
        // reprocess its own output and the level would drift.
        state.PauseTiming();
        buffer.makeCopyOf (program, true);
        state.ResumeTiming();
        AnalogMode::processCircuitChain (buffer.getArrayOfWritePointers(), numChannels, block,
                                         cDefaultCalibrationFactor, colorationCascade, analogStage, dcBlockCascade);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // block counts oversampled samples, so per_frame is per frame at the oversampled rate; factor
    // 2 reports per 96 kHz frame.
    setFrameCounter (state, block);
}

// The analog stage alone, for the split of the chain's cost.
void analogStageOnly (benchmark::State& state)
{
    // Fixed at factor 2 (96 kHz, 1024 samples), the same configuration as the chain's factor-2
    // run, so the two can be compared.
    const auto rate = hostRate * 2;
    const auto block = hostBlock * 2;
    AnalogStage analogStage;
    analogStage.prepare (numChannels, rate);
    juce::AudioBuffer<float> buffer (numChannels, block);
    fillProgram (buffer, rate);
    // Drives the stage to about ±3.15 peaks. The buffer is never refreshed, so the stage processes
    // its own output in place each iteration.
    buffer.applyGain (4.5f);

    for (auto _ : state)
    {
        analogStage.process (buffer.getArrayOfWritePointers(), block);
        buffer.applyGain (1.0f / 0.95f); // keep the level from drifting down block by block
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    setFrameCounter (state, block);
}

// Noise, hum and the noise shelf added to both input channels at the host rate.
void noiseAddition (benchmark::State& state)
{
    // prepareNoise fills every one of these outputs from the host rate and block, and addNoise
    // takes them back, so both calls must receive the same objects.
    juce::OwnedArray<NoiseGenerator> noiseGenerators;
    Nesk::FilterCascade noiseShapingCascade;
    juce::AudioBuffer<float> noiseBuffer, buffer (numChannels, hostBlock);
    double noiseSampleRate = 0.0, noiseSamplePeriod = 0.0;
    int numNoiseChannels = 0;
    AnalogMode::prepareNoise (noiseGenerators, noiseShapingCascade, noiseBuffer, noiseSampleRate, noiseSamplePeriod,
                              numNoiseChannels, numChannels, hostRate, hostBlock);
    fillProgram (buffer, hostRate);

    // Noise accumulates in the buffer across iterations; only the addition is timed.
    for (auto _ : state)
    {
        AnalogMode::addNoise (buffer.getArrayOfWritePointers(), numChannels, hostBlock, noiseGenerators,
                              numNoiseChannels, noiseSamplePeriod, noiseShapingCascade, noiseBuffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    setFrameCounter (state, hostBlock);
}
} // namespace

// Each Arg becomes a separate run, with state.range(0) set to that factor.
BENCHMARK (circuitChain)->Name ("AnalogMode/CircuitChain/factor")->Arg (1)->Arg (2)->Arg (4);
BENCHMARK (analogStageOnly)->Name ("AnalogMode/AnalogStage/96kHz");
BENCHMARK (noiseAddition)->Name ("AnalogMode/NoiseAddition/48kHz");
