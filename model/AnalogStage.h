#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <vector>

// A function of a voltage sampled at 512 evenly spaced points from minimum up to one step
// below maximum, read with linear interpolation. Below the range the first entry holds
// (after one step of linear continuation); above it the last two entries are continued in
// a straight line, so a generator's pole just above the range is never reached.
struct NonlinearTable
{
    static constexpr int size = 512;
    using Generator = double (*) (double);

    NonlinearTable (double minimumVoltage, double maximumVoltage, Generator function) noexcept;

    double lookup (double v) const noexcept
    {
        const auto p = (v - minimum) * inverseStep;

        // Not a number, or past what a 32-bit index can hold: the first entry.
        if (! (p > -2147483649.0 && p < 2147483648.0))
            return values[0];

        const auto i = (int) p;

        if (i < 0)
            return values[0];

        if (i >= size - 1)
            return values[size - 1] + (values[size - 1] - values[size - 2]) * (p - (double) (size - 1));

        const auto f = p - (double) i;
        return f * values[(size_t) i + 1] + (1.0 - f) * values[(size_t) i];
    }

    double minimum, maximum, step, inverseStep;
    std::array<double, size> values;
    Generator generator;
};

// A port of the wave-digital tree: resistance, conductance, the wave arriving from the
// adaptor above (a) and the wave sent up (b). Its voltage is (a + b) / 2.
struct WaveNode
{
    double R = 1.0, G = 1.0, a = 0.0, b = 0.0;

    void setResistance (double r) noexcept
    {
        R = r;
        G = 1.0 / r;
    }

    double voltage() const noexcept { return (a + b) * 0.5; }
};

struct VoltageSourceNode : WaveNode
{
    double E = 0.0;
};

struct GyratorNode : WaveNode
{
    double ratio = 100.0;
};

// One channel of the analog stage: a wave-digital circuit, solved sample by sample. A loop
// of a voltage-dependent capacitor and a voltage-dependent resistor (the root's termination)
// carries the input (a 1 ohm source behind 100 ohm) and the output (1 ohm into a 6 kohm
// load) through two gyrators of ratio 100; the output is the load voltage. Both
// nonlinearities are read at the voltages of the previous sample.
//
//   rootSeries (terminated by the loop resistor)
//   |- loopCapacitor
//   '- couplingSeries
//      |- inputGyrator  -> inputBranch  (source, inputResistor)
//      '- outputGyrator -> outputBranch (outputResistor, loadResistor)
class AnalogStageChannel
{
public:
    AnalogStageChannel() noexcept;

    // Sets the time step, clears every wave and recomputes the adaptors' port resistances.
    void reset (double sampleRate) noexcept;

    void process (float* samples, int numSamples) noexcept;

    // Two channels side by side; the same result as one after the other, in less time.
    static void process (AnalogStageChannel& first, float* firstSamples,
                         AnalogStageChannel& second, float* secondSamples, int numSamples) noexcept;

    double timeStep = 1.0 / 44100.0;
    double sourceResistance = 1.0;
    VoltageSourceNode source;
    WaveNode inputResistor, outputResistor, loadResistor;
    WaveNode loopCapacitor;
    WaveNode inputBranch;
    GyratorNode inputGyrator;
    WaveNode outputBranch;
    GyratorNode outputGyrator;
    WaveNode couplingSeries;
    WaveNode rootSeries;
    NonlinearTable capacitanceTable; // C(v), farads
    NonlinearTable resistanceTable;  // R(v), ohms

private:
    JUCE_DECLARE_NON_COPYABLE (AnalogStageChannel)
};

// The nonlinear circuit stage of Analog mode: one wave-digital circuit per channel, working
// on voltages (the caller scales full scale to the calibrated level and back).
class AnalogStage
{
public:
    AnalogStage() = default;

    // Brings the channel list to numChannels (new channels build their tables) and restarts
    // every channel from rest at the rate. A rate that is not a positive number counts as
    // 44.1 kHz.
    void prepare (int numChannels, double sampleRate);

    // Every channel back at rest at the prepared rate; allocates nothing.
    void reset() noexcept;

    // Each prepared channel in place; needs a pointer for every prepared channel.
    void process (float* const* channels, int numSamples) noexcept;

    // Only the first numChannelsToProcess channels (and never more than are prepared).
    void process (float* const* channels, int numChannelsToProcess, int numSamples) noexcept;

    int getNumChannels() const noexcept { return numChannels; }
    double getSampleRate() const noexcept { return sampleRate; }
    const AnalogStageChannel* getChannel (int index) const noexcept
    {
        return juce::isPositiveAndBelow (index, channels.size()) ? channels[(size_t) index].get() : nullptr;
    }

private:
    // Growing a vector throws when memory runs out; growing an OwnedArray does not.
    std::vector<std::unique_ptr<AnalogStageChannel>> channels;
    double sampleRate = 44100.0;
    int numChannels = 0;

    JUCE_DECLARE_NON_COPYABLE (AnalogStage)
};
