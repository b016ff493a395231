#pragma once

#include "model/nesk/Effect.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Nesk
{
// Every filter kind; the value decides the class FilterCascade::addFilter creates.
enum class FilterTypeValues : int32_t
{
    IIRHighPass,     // 0: biquads (IIRFilter)
    IIRLowPass,
    IIRPeak,
    IIRAllPass,
    IIRBandPass,
    IIRLowShelf,
    IIRHighShelf,
    OnePoleHighPass, // 7: first order (OnePoleFilter)
    OnePoleLowPass,
    SVLowPass,       // 9: state-variable (SVFilter)
    SVBandPass,
    SVHighPass,
    SVPeak,
    SVReserved,
    SVBell,
    SVLowShelf,
    SVHighShelf
};

inline constexpr int cNumFilterTypes = 17;

// Abstract multi-channel filter: design values fixed at construction, coefficients and one
// state per channel made by prepare.
class Filter : public Effect
{
public:
    Filter (FilterTypeValues filterType, double designFrequency, double designQ, double designGain) noexcept
        : type (filterType), frequency (designFrequency), q (designQ), gain (designGain)
    {
    }

    // One sample through the channel's state.
    virtual float processSample (int channel, float sample) noexcept = 0;

    // The channel's recursion state and coefficients; what the values mean depends on the kind.
    virtual std::array<double, 2> getState (int channel) const noexcept = 0;
    virtual void setState (const double state[2], int channel) noexcept = 0;
    virtual std::array<double, 6> getCoefficients (int channel) const noexcept = 0;
    virtual void setCoefficients (const double coefficients[6], int channel) noexcept = 0;

    // Channels that hold a state: those of the last prepare, none after release.
    virtual int getNumChannelStates() const noexcept = 0;

    void reset() noexcept override
    {
        const double rest[2] {};
        for (int c = 0; c < getNumChannelStates(); ++c)
            setState (rest, c);
    }

    const FilterTypeValues type;
    const double frequency; // Hz
    const double q;
    const double gain;      // linear amplitude factor

private:
    JUCE_DECLARE_NON_COPYABLE (Filter)
};

// The per-channel state list the kinds share. A channel outside the prepared ones has no
// state, and every operation on it does nothing (and returns zeros).
template <typename ChannelState>
class FilterWithChannelStates : public Filter
{
public:
    using Filter::Filter;

    void release() override { channelStates.clear(); }

    int getNumChannelStates() const noexcept override { return (int) channelStates.size(); }

protected:
    ChannelState* channelState (int channel) const noexcept
    {
        return juce::isPositiveAndBelow (channel, channelStates.size()) ? channelStates[(size_t) channel].get() : nullptr;
    }

    // Stores the rate and channel count, then gives every channel a fresh state from makeState.
    template <typename MakeState>
    void rebuildChannelStates (int newNumChannels, double newSampleRate, MakeState&& makeState)
    {
        sampleRate = newSampleRate;
        numChannels = newNumChannels;
        channelStates.clear();

        for (int c = 0; c < numChannels; ++c)
            channelStates.push_back (makeState());
    }

    // Growing a vector throws when memory runs out; growing an OwnedArray does not.
    std::vector<std::unique_ptr<ChannelState>> channelStates;
};
} // namespace Nesk
