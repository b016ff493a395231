/*
 * Solves a nonlinear wave-digital circuit per channel one sample at a time, reading the
 * capacitance and resistance from precomputed tables at the previous sample's voltages.
 * AnalogStageChannel::reset fixes the time step and the adaptors' constant port resistances.
 * CircuitKernel copies those constants and the carried waves into locals, steps them through a
 * block, and storeInto writes the carried waves back, so state passes between blocks only through
 * storeInto. AnalogStage::prepare must run before process; process runs channels in pairs and the
 * last odd channel alone.
 */
#include "model/AnalogStage.h"

#include <cmath>

namespace
{
// Voltage-dependent loop capacitance, farads; pole at v = 0.5.
double loopCapacitance (double v) noexcept
{
    // s6 is v^6 with v's sign, so the second factor moves only for positive v. At v = 0 the result
    // is 1.898e-4 + 5e-7 = 1.903e-4 F.
    const auto v2 = v * v;
    const auto s6 = std::copysign (v2 * v2 * v2, v);
    return 1.898e-4 / ((1.0 - 2.0 * v) * (1.0 - 2.0 * s6)) + 5e-7;
}

// Voltage-dependent loop resistance, ohms; pole at v = 0.7778.
double loopResistance (double v) noexcept
{
    // At v = 0 this is 3.774 ohms; it grows without bound as v^3 approaches 1 / 2.121.
    return 3.774 / (1.0 - 2.121 * v * v * v);
}

constexpr double cInputResistance = 100.0;
constexpr double cOutputResistance = 1.0;
constexpr double cLoadResistance = 6000.0;
} // namespace

NonlinearTable::NonlinearTable (double minimumVoltage, double maximumVoltage, Generator function) noexcept
    : minimum (minimumVoltage),
      maximum (maximumVoltage),
      step ((maximumVoltage - minimumVoltage) / (double) size),
      inverseStep (1.0 / step),
      generator (function)
{
    // Filled once through the function pointer; lookup never calls the generator afterwards.
    for (int k = 0; k < size; ++k)
        values[(size_t) k] = generator (minimum + (double) k * step);
}

// Both ranges stop just below their generator's pole (0.48 < 0.5 and 0.77 < 0.7778); above that,
// lookup continues the last two entries in a straight line.
AnalogStageChannel::AnalogStageChannel() noexcept
    : capacitanceTable (-4.0, 0.48, loopCapacitance),
      resistanceTable (-4.0, 0.77, loopResistance)
{
    inputResistor.setResistance (cInputResistance);
    outputResistor.setResistance (cOutputResistance);
    loadResistor.setResistance (cLoadResistance);
    // Gives a new channel a valid time step and port resistances at 44.1 kHz before any prepare.
    reset (44100.0);
}

void AnalogStageChannel::reset (double sampleRate) noexcept
{
    timeStep = 1.0 / sampleRate;
    source.setResistance (sourceResistance);

    // The casts give the brace list one element type; the derived nodes are cleared through their
    // WaveNode base.
    for (auto* node : { &rootSeries, &loopCapacitor, &couplingSeries, (WaveNode*) &inputGyrator, &inputBranch,
                        &inputResistor, (WaveNode*) &outputGyrator, &outputBranch, &outputResistor,
                        &loadResistor, (WaveNode*) &source })
        node->a = node->b = 0.0;

    source.E = 0.0;

    // Port resistances are set from the leaves to the root, and source.R must already be set (as
    // above). A series port is the sum of its children, and a gyrator presents ratio² / R of its
    // branch. Defaults: inputBranch 101 ohms, inputGyrator about 99.01, outputBranch 6001,
    // outputGyrator about 1.666, couplingSeries about 100.68.
    inputBranch.setResistance (source.R + inputResistor.R);
    inputGyrator.setResistance (inputGyrator.ratio * inputGyrator.ratio / inputBranch.R);
    outputBranch.setResistance (outputResistor.R + loadResistor.R);
    outputGyrator.setResistance (outputGyrator.ratio * outputGyrator.ratio / outputBranch.R);
    couplingSeries.setResistance (inputGyrator.R + outputGyrator.R);
}

namespace
{
// One channel's circuit over a block, with the waves that carry from sample to sample and the
// port constants held in locals (so two channels can run side by side and overlap their
// long per-sample dependency chains). The downward waves into the source and the two series
// resistors, and the capacitor's conductance, are never read and are not computed.
struct CircuitKernel
{
    explicit CircuitKernel (const AnalogStageChannel& ch) noexcept
        : capacitanceTable (ch.capacitanceTable),
          resistanceTable (ch.resistanceTable),
          timeStep (ch.timeStep),
          couplingR (ch.couplingSeries.R),
          couplingG (ch.couplingSeries.G),
          inputGyratorUp (ch.inputGyrator.R / ch.inputGyrator.ratio),
          outputGyratorUp (ch.outputGyrator.R / ch.outputGyrator.ratio),
          outputGyratorR (ch.outputGyrator.R),
          outputGyratorDown (ch.outputGyrator.ratio / ch.outputGyrator.R),
          inputResistorB (ch.inputResistor.b),
          outputResistorB (ch.outputResistor.b),
          loadR (ch.loadResistor.R),
          outputBranchG (ch.outputBranch.G),
          capA (ch.loopCapacitor.a), capB (ch.loopCapacitor.b), capR (ch.loopCapacitor.R),
          rootA (ch.rootSeries.a), rootB (ch.rootSeries.b), rootR (ch.rootSeries.R), rootG (ch.rootSeries.G),
          loadA (ch.loadResistor.a), loadB (ch.loadResistor.b), sourceE (ch.source.E)
    {
    }

    double step (double x) noexcept
    {
        // Port resistances of this sample, from the previous sample's voltages.
        const auto C = capacitanceTable.lookup ((capA + capB) * 0.5);
        // A trapezoidal capacitor port has resistance T / (2C). At 44.1 kHz with C = 1.903e-4 F,
        // capR is about 0.0596 ohms.
        capR = timeStep / (C + C);
        rootR = capR + couplingR;
        rootG = 1.0 / rootR;
        sourceE = x;
        const auto loopR = resistanceTable.lookup ((rootA + rootB) * 0.5);

        // Waves up: the capacitor reflects its last incident wave, the source its voltage,
        // resistors nothing.
        capB = capA;
        loadB = 0.0;
        // Each series adaptor sends up the negated sum of its children's waves; a gyrator passes
        // the wave up scaled by R / ratio.
        const auto inputBranchB = -(sourceE + inputResistorB);
        const auto outputBranchB = -(outputResistorB + loadB);
        const auto inputGyratorB = -inputBranchB * inputGyratorUp;
        const auto outputGyratorB = -outputBranchB * outputGyratorUp;
        const auto couplingB = -(inputGyratorB + outputGyratorB);
        rootB = -(capB + couplingB);

        // The loop resistor terminates the root.
        rootA = (loopR - rootR) / (loopR + rootR) * rootB;

        // Waves down, as far as the capacitor and the load.
        const auto rootDifference = rootA - rootB;
        capA = capB - capR * rootG * rootDifference;
        const auto couplingA = couplingB - couplingR * rootG * rootDifference;
        const auto outputGyratorA = outputGyratorB - outputGyratorR * couplingG * (couplingA - couplingB);
        const auto outputBranchA = outputGyratorA * outputGyratorDown;
        loadA = loadB - loadR * outputBranchG * (outputBranchA - outputBranchB);

        return (loadA + loadB) * 0.5;
    }

    void storeInto (AnalogStageChannel& ch) const noexcept
    {
        ch.loopCapacitor.a = capA;
        ch.loopCapacitor.b = capB;
        ch.loopCapacitor.R = capR;
        ch.rootSeries.a = rootA;
        ch.rootSeries.b = rootB;
        ch.rootSeries.R = rootR;
        ch.rootSeries.G = rootG;
        ch.loadResistor.a = loadA;
        ch.loadResistor.b = loadB;
        ch.source.E = sourceE;
        // source.b is set to E so the stored node matches the wave the step sends up from the
        // source.
        ch.source.b = sourceE;
    }

    const NonlinearTable& capacitanceTable;
    const NonlinearTable& resistanceTable;
    const double timeStep, couplingR, couplingG, inputGyratorUp, outputGyratorUp, outputGyratorR, outputGyratorDown;
    const double inputResistorB, outputResistorB, loadR, outputBranchG;
    double capA, capB, capR, rootA, rootB, rootR, rootG, loadA, loadB, sourceE;
};
} // namespace

void AnalogStageChannel::process (float* samples, int numSamples) noexcept
{
    // The kernel works on copies, so the channel's fields change only when storeInto runs after
    // the loop.
    CircuitKernel kernel (*this);

    for (int i = 0; i < numSamples; ++i)
        samples[i] = (float) kernel.step ((double) samples[i]);

    kernel.storeInto (*this);
}

void AnalogStageChannel::process (AnalogStageChannel& first, float* firstSamples,
                                  AnalogStageChannel& second, float* secondSamples, int numSamples) noexcept
{
    // The kernels share only the const tables, so interleaving their steps does not mix the
    // channels' states.
    CircuitKernel a (first), b (second);

    for (int i = 0; i < numSamples; ++i)
    {
        firstSamples[i] = (float) a.step ((double) firstSamples[i]);
        secondSamples[i] = (float) b.step ((double) secondSamples[i]);
    }

    a.storeInto (first);
    b.storeInto (second);
}

void AnalogStage::prepare (int newNumChannels, double newSampleRate)
{
    newNumChannels = juce::jmax (0, newNumChannels);

    if (! (newSampleRate > 0.0 && std::isfinite (newSampleRate)))
        newSampleRate = 44100.0;

    // Shrinking destroys the channels past the new count; channels added below build their tables
    // in the constructor.
    if ((int) channels.size() > newNumChannels)
        channels.resize ((size_t) newNumChannels);

    while ((int) channels.size() < newNumChannels)
        channels.push_back (std::make_unique<AnalogStageChannel>());

    // Every channel is reset, including the ones kept, so prepare always starts the circuit from
    // rest.
    for (auto& channel : channels)
        channel->reset (newSampleRate);

    sampleRate = newSampleRate;
    numChannels = newNumChannels;
}

void AnalogStage::reset() noexcept
{
    for (auto& channel : channels)
        channel->reset (sampleRate);
}

void AnalogStage::process (float* const* channelData, int numSamples) noexcept
{
    process (channelData, numChannels, numSamples);
}

void AnalogStage::process (float* const* channelData, int numChannelsToProcess, int numSamples) noexcept
{
    if (numSamples < 1)
        return;

    // Example: for 3 channels, channels 0 and 1 run as a pair and channel 2 runs alone.
    const auto count = juce::jmin (numChannelsToProcess, numChannels);
    int c = 0;

    for (; c + 1 < count; c += 2)
        AnalogStageChannel::process (*channels[(size_t) c], channelData[c],
                                     *channels[(size_t) c + 1], channelData[c + 1], numSamples);

    if (c < count)
        channels[(size_t) c]->process (channelData[c], numSamples);
}
