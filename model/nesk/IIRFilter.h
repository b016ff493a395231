#pragma once

#include "model/nesk/Filter.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace Nesk
{
// Biquad (direct form II transposed, in float) on one juce::IIRFilter per channel; the
// coefficients follow the kind's design rule (RBJ cookbook forms, shelves with q as slope).
// Its state and coefficients are the framework filter's own, so the generic accessors
// report zeros and processSample passes the sample through.
class IIRFilter final : public FilterWithChannelStates<juce::IIRFilter>
{
public:
    IIRFilter (FilterTypeValues filterType, double designFrequency, double designQ, double designGain) noexcept
        : FilterWithChannelStates (filterType, designFrequency, designQ, designGain)
    {
    }

    void prepare (int numChannels, double sampleRate) override;
    void process (float* samples, int numSamples, int channel) noexcept override;
    float processSample (int channel, float sample) noexcept override;
    void reset() noexcept override;

    std::array<double, 2> getState (int channel) const noexcept override;
    void setState (const double state[2], int channel) noexcept override;
    std::array<double, 6> getCoefficients (int channel) const noexcept override;
    void setCoefficients (const double coefficients[6], int channel) noexcept override;

    // c0, c1, c2 (feed-forward) and c3, c4 (feedback), normalised by a0; zero until prepared.
    const juce::IIRCoefficients& getIIRCoefficients() const noexcept { return coefficients; }

    // The design rule of a kind at a rate; a kind outside 0 .. 6 gives zeros.
    static juce::IIRCoefficients design (FilterTypeValues kind, double f, double designQ,
                                         double designGain, double rate) noexcept;

private:
    juce::IIRCoefficients coefficients;
};
} // namespace Nesk
