// PassiveEQModel::process at 48 kHz, stereo, 512-sample blocks.
// The ns_per_frame counter is the time per stereo sample frame.

#include "model/PassiveEQModel.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Analog off, every other field left at MV500Data's defaults.
MV500Data flat()
{
    MV500Data s;
    s.Analog = false;
    return s;
}

// Laid out like the "Screaming Guitars" factory preset: every chain engaged, Analog on.
MV500Data engaged()
{
    MV500Data s;
    s.Analog = true;
    s.LowBoostFreq = 3; s.LowBoostSlope = 1; s.LowBoostGain = 8.5;
    s.LowAttenFreq = 4; s.LowAttenSlope = 0; s.LowAttenGain = -9.0;
    s.LowBellLowerFreq = 4; s.LowBellUpperFreq = 5; s.LowBellMode = 0; s.LowBellGain = 3.5;
    s.HighBellLowerFreq = 0; s.HighBellUpperFreq = 3; s.HighBellMode = 0; s.HighBellGain = 4.0;
    s.HighBoostFreq = 0; s.HighBoostSlope = 0; s.HighBoostGain = 3.5;
    s.HighAttenFreq = 4; s.HighAttenSlope = 0; s.HighAttenGain = -12.0;
    return s;
}

// Every corner and gain differs from engaged(), with the same slopes and modes:
// switching between the two every block keeps every coefficient ramp moving.
MV500Data engagedOther()
{
    MV500Data s;
    s.Analog = true;
    s.LowBoostFreq = 2; s.LowBoostSlope = 1; s.LowBoostGain = 14.0;
    s.LowAttenFreq = 2; s.LowAttenSlope = 0; s.LowAttenGain = -3.0;
    s.LowBellLowerFreq = 1; s.LowBellUpperFreq = 2; s.LowBellMode = 0; s.LowBellGain = 9.0;
    s.HighBellLowerFreq = 2; s.HighBellUpperFreq = 4; s.HighBellMode = 0; s.HighBellGain = 11.0;
    s.HighBoostFreq = 2; s.HighBoostSlope = 0; s.HighBoostGain = 12.0;
    s.HighAttenFreq = 4; s.HighAttenSlope = 0; s.HighAttenGain = -6.0;
    return s;
}

// Prepares one model with first, then streams a fixed noise source through it block by block. When
// alternate is given, the parameters switch between first and alternate before every block.
void runModel (benchmark::State& state, const MV500Data& first, const MV500Data* alternate)
{
    PassiveEQModel model;
    // Parameters are applied before prepare, with true for this first call and false for the
    // per-block switches below.
    model.updateFromParameters (first, true);
    model.prepare (2, blockSize, rate);

    // The fixed seed makes the input identical from run to run, so timings are comparable.
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> noise (-0.25f, 0.25f);
    // 64 blocks of noise (32768 samples), so successive blocks differ instead of repeating one
    // block.
    std::vector<float> source (blockSize * 64), left (blockSize), right (blockSize);

    for (auto& x : source)
        x = noise (rng);

    float* channels[] = { left.data(), right.data() };
    size_t position = 0;
    bool useAlternate = false;

    for (auto _ : state)
    {
        std::copy_n (source.begin() + (long) position, blockSize, left.begin());
        // The right channel reads the same source backwards from its end, so the two channels
        // differ while sharing one buffer.
        std::copy_n (source.rbegin() + (long) position, blockSize, right.begin());
        // Wraps after 64 blocks: position runs 0, 512, … 32256, then back to 0. Because the size
        // is a multiple of blockSize, neither copy_n ever reads past the end.
        position = (position + blockSize) % source.size();

        if (alternate != nullptr)
        {
            // Toggled before the update, so the first timed block already uses alternate and each
            // later block switches again.
            useAlternate = ! useAlternate;
            model.updateFromParameters (useAlternate ? *alternate : first, false);
        }

        model.process (channels, blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    // Iterations times blockSize is the number of frames processed; kIsRate divides by elapsed
    // seconds and kInvert flips that to seconds per frame.
    state.counters["ns_per_frame"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

static void ModelFlat (benchmark::State& state) { runModel (state, flat(), nullptr); }
static void ModelEngaged (benchmark::State& state) { runModel (state, engaged(), nullptr); }

// other stays alive for the whole runModel call, which holds only a pointer to it.
static void ModelEverySectionMoving (benchmark::State& state)
{
    const auto other = engagedOther();
    runModel (state, engaged(), &other);
}

BENCHMARK (ModelFlat);
BENCHMARK (ModelEngaged);
BENCHMARK (ModelEverySectionMoving);
