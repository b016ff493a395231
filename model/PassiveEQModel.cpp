#include "model/PassiveEQModel.h"

namespace
{
SectionSettings design (int32_t response, double frequency, double q) noexcept
{
    SectionSettings s;
    s.response = response;
    s.frequency = frequency;
    s.q = q;
    return s;
}

constexpr double twoThirds = 0.6666666666666666;
} // namespace

ShelfChain::ShelfChain (bool lowSide) noexcept
    : analogHighPass (design (1, 10.0, 1.0)),
      boostFirstOrder (design (lowSide ? 0 : 1, 1000.0, 1.0)),
      boostSecondOrder (design (lowSide ? 0 : 1, 1000.0, 1.0)),
      attenFilter (lowSide ? design (SVFResponse::highPass, 60.0, twoThirds)
                           : design (SVFResponse::lowPass, 10000.0, twoThirds)),
      cut1 (design (lowSide ? SVFResponse::highPass : SVFResponse::lowPass, 1000.0, 1.0)),
      cut2 (design (lowSide ? SVFResponse::highPass : SVFResponse::lowPass, 1000.0, 1.0))
{
}

BandChain::BandChain() noexcept
    : analogHighPass (design (1, 10.0, 1.0)),
      boost (design (SVFResponse::lowPass, 1000.0, 1.0)),
      atten (design (SVFResponse::lowPass, 1000.0, 1.0))
{
}

PassiveEQModel::PassiveEQModel() noexcept = default;

void PassiveEQModel::prepare (int newNumChannels, int maxBlockSize, double newSampleRate)
{
    sampleRate = newSampleRate;
    numChannels = juce::jmax (0, newNumChannels);

    forEachSection ([&] (auto& section) { section.prepare (numChannels, maxBlockSize, sampleRate); });

    const auto length = sectionRampLength (sampleRate);

    for (auto* ramp : { &lowShelf.dryGain, &lowShelf.attenGain, &highShelf.dryGain, &highShelf.attenGain })
    {
        ramp->setLength (length);
        ramp->settle();
    }

    // Long blocks run in parts, so the buffers need only one part.
    partLength = juce::jlimit (1, OnePoleSection::maxPartLength, maxBlockSize);
    curveBuffer.setSize (4, partLength);
    copyBuffer.setSize (juce::jmax (1, numChannels), partLength);
    prepared = true;
}

void PassiveEQModel::release() noexcept
{
    forEachSection ([] (auto& section) { section.release(); });
    prepared = false;
}

void PassiveEQModel::process (float* const* channels, int numSamples) noexcept
{
    if (! prepared || numSamples <= 0 || numChannels <= 0)
        return;

    forEachSection ([] (auto& section) { section.beginBlock(); });

    // Decided at block start, like everything the sections decide.
    const auto mixRuns = [] (const ShelfChain& chain)
    {
        return chain.attenFilter.enable.target >= 0.5 || chain.attenFilter.enable.stepsLeft != 0;
    };
    const auto lowMix = mixRuns (lowShelf);
    const auto highMix = mixRuns (highShelf);

    auto* lowDry = curveBuffer.getWritePointer (0);
    auto* lowAtten = curveBuffer.getWritePointer (1);
    auto* highDry = curveBuffer.getWritePointer (2);
    auto* highAtten = curveBuffer.getWritePointer (3);

    for (int offset = 0; offset < numSamples; offset += partLength)
    {
        const auto n = juce::jmin (partLength, numSamples - offset);

        // The mix ramps advance every block, whether or not their mix runs.
        lowShelf.dryGain.render (lowDry, n);
        lowShelf.attenGain.render (lowAtten, n);
        highShelf.dryGain.render (highDry, n);
        highShelf.attenGain.render (highAtten, n);

        processShelf (lowShelf, lowDry, lowAtten, lowMix, channels, offset, n);
        processShelf (highShelf, highDry, highAtten, highMix, channels, offset, n);
        processBand (lowBand, channels, offset, n);
        processBand (highBand, channels, offset, n);
    }

    forEachSection ([] (auto& section) { section.endBlock(); });

    // Decaying tails pass through float's subnormal range when the host has not
    // set flush-to-zero; none of it leaves the model.
    for (int c = 0; c < numChannels; ++c)
    {
        auto* x = channels[c];

        for (int i = 0; i < numSamples; ++i)
            x[i] = std::abs (x[i]) < std::numeric_limits<float>::min() ? std::copysign (0.0f, x[i]) : x[i];
    }
}

void PassiveEQModel::processShelf (ShelfChain& chain, const float* dryCurve, const float* attenCurve, bool mixRuns,
                                   float* const* channels, int offset, int numSamples) noexcept
{
    chain.analogHighPass.processPart (channels, offset, numSamples);
    chain.boostFirstOrder.processPart (channels, offset, numSamples);
    chain.boostSecondOrder.processPart (channels, offset, numSamples);

    if (mixRuns)
    {
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::copy (copyBuffer.getWritePointer (c), channels[c] + offset, numSamples);

        chain.attenFilter.processPart (copyBuffer.getArrayOfWritePointers(), 0, numSamples);

        for (int c = 0; c < numChannels; ++c)
        {
            auto* x = channels[c] + offset;
            vec::mul (x, x, dryCurve, numSamples);
            vec::mulAdd (x, copyBuffer.getReadPointer (c), attenCurve, x, numSamples);
        }
    }

    chain.cut1.processPart (channels, offset, numSamples);
    chain.cut2.processPart (channels, offset, numSamples);
}

void PassiveEQModel::processBand (BandChain& chain, float* const* channels, int offset, int numSamples) noexcept
{
    chain.analogHighPass.processPart (channels, offset, numSamples);
    chain.boost.processPart (channels, offset, numSamples);
    chain.atten.processPart (channels, offset, numSamples);
}
