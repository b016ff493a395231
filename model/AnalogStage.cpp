#include "model/AnalogStage.h"

#include <cmath>

namespace
{
// Voltage-dependent loop capacitance, farads; pole at v = 0.5.
double loopCapacitance (double v) noexcept
{
    const auto v2 = v * v;
    const auto s6 = std::copysign (v2 * v2 * v2, v);
    return 1.898e-4 / ((1.0 - 2.0 * v) * (1.0 - 2.0 * s6)) + 5e-7;
}

// Voltage-dependent loop resistance, ohms; pole at v = 0.7778.
double loopResistance (double v) noexcept
{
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
    for (int k = 0; k < size; ++k)
        values[(size_t) k] = generator (minimum + (double) k * step);
}

AnalogStageChannel::AnalogStageChannel() noexcept
    : capacitanceTable (-4.0, 0.48, loopCapacitance),
      resistanceTable (-4.0, 0.77, loopResistance)
{
    inputResistor.setResistance (cInputResistance);
    outputResistor.setResistance (cOutputResistance);
    loadResistor.setResistance (cLoadResistance);
    reset (44100.0);
}

void AnalogStageChannel::reset (double sampleRate) noexcept
{
    timeStep = 1.0 / sampleRate;
    source.setResistance (sourceResistance);

    for (auto* node : { &rootSeries, &loopCapacitor, &couplingSeries, (WaveNode*) &inputGyrator, &inputBranch,
                        &inputResistor, (WaveNode*) &outputGyrator, &outputBranch, &outputResistor,
                        &loadResistor, (WaveNode*) &source })
        node->a = node->b = 0.0;

    source.E = 0.0;

    inputBranch.setResistance (source.R + inputResistor.R);
    inputGyrator.setResistance (inputGyrator.ratio * inputGyrator.ratio / inputBranch.R);
    outputBranch.setResistance (outputResistor.R + loadResistor.R);
    outputGyrator.setResistance (outputGyrator.ratio * outputGyrator.ratio / outputBranch.R);
    couplingSeries.setResistance (inputGyrator.R + outputGyrator.R);
}

void AnalogStageChannel::process (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = (double) samples[i];

        // Port resistances of this sample, from the previous sample's voltages.
        const auto C = capacitanceTable.lookup (loopCapacitor.voltage());
        loopCapacitor.R = timeStep / (C + C);
        rootSeries.R = loopCapacitor.R + couplingSeries.R;
        rootSeries.G = 1.0 / rootSeries.R;
        source.E = x;
        const auto loopR = resistanceTable.lookup (rootSeries.voltage());

        // Waves up: the capacitor reflects its last incident wave, the source its voltage,
        // resistors nothing.
        loopCapacitor.b = loopCapacitor.a;
        source.b = source.E;
        inputResistor.b = 0.0;
        outputResistor.b = 0.0;
        loadResistor.b = 0.0;
        inputBranch.b = -(source.b + inputResistor.b);
        outputBranch.b = -(outputResistor.b + loadResistor.b);
        inputGyrator.b = -inputBranch.b * (inputGyrator.R / inputGyrator.ratio);
        outputGyrator.b = -outputBranch.b * (outputGyrator.R / outputGyrator.ratio);
        couplingSeries.b = -(inputGyrator.b + outputGyrator.b);
        rootSeries.b = -(loopCapacitor.b + couplingSeries.b);

        // The loop resistor terminates the root.
        rootSeries.a = (loopR - rootSeries.R) / (loopR + rootSeries.R) * rootSeries.b;

        // Waves down. Only the capacitor's, the load's and the root's waves are read again,
        // so the source and the two series resistors get none.
        const auto rootDifference = rootSeries.a - rootSeries.b;
        loopCapacitor.a = loopCapacitor.b - loopCapacitor.R * rootSeries.G * rootDifference;
        couplingSeries.a = couplingSeries.b - couplingSeries.R * rootSeries.G * rootDifference;

        const auto couplingDifference = couplingSeries.a - couplingSeries.b;
        inputGyrator.a = inputGyrator.b - inputGyrator.R * couplingSeries.G * couplingDifference;
        outputGyrator.a = outputGyrator.b - outputGyrator.R * couplingSeries.G * couplingDifference;
        inputBranch.a = inputGyrator.a * (inputGyrator.ratio / inputGyrator.R);
        outputBranch.a = outputGyrator.a * (outputGyrator.ratio / outputGyrator.R);
        loadResistor.a = loadResistor.b - loadResistor.R * outputBranch.G * (outputBranch.a - outputBranch.b);

        samples[i] = (float) loadResistor.voltage();
    }
}

void AnalogStage::prepare (int newNumChannels, double newSampleRate)
{
    newNumChannels = juce::jmax (0, newNumChannels);

    if (! (newSampleRate > 0.0 && std::isfinite (newSampleRate)))
        newSampleRate = 44100.0;

    while (channels.size() > newNumChannels)
        channels.removeLast();

    while (channels.size() < newNumChannels)
        channels.add (new AnalogStageChannel());

    for (auto* channel : channels)
        channel->reset (newSampleRate);

    sampleRate = newSampleRate;
    numChannels = newNumChannels;
}

void AnalogStage::process (float* const* channelData, int numSamples) noexcept
{
    process (channelData, numChannels, numSamples);
}

void AnalogStage::process (float* const* channelData, int numChannelsToProcess, int numSamples) noexcept
{
    if (numSamples < 1)
        return;

    for (int c = 0; c < juce::jmin (numChannelsToProcess, numChannels); ++c)
        channels.getUnchecked (c)->process (channelData[c], numSamples);
}
