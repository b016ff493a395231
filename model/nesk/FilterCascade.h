#pragma once

#include "model/nesk/IIRFilter.h"

namespace Nesk
{
// Series chain of filters made from kind values, run in place one channel at a time. The
// state-variable and one-pole filters run first, in the order they were added, then the
// IIR filters, in the order they were added.
class FilterCascade : public Effect
{
public:
    FilterCascade() = default;

    // Deletes the IIR filters, then the others, each list last first.
    ~FilterCascade() override;

    // Appends a new, unprepared filter of the kind; a value outside the kinds is ignored.
    // Prepare the cascade after the last one.
    void addFilter (FilterTypeValues type, double frequency, double q, double gain);

    // Deletes every filter; the rate and channel count stay.
    void clear();

    void prepare (int numChannels, double sampleRate) override;
    void release() override;
    void reset() noexcept override;
    void process (float* samples, int numSamples, int channel) noexcept override;

    const std::vector<std::unique_ptr<Filter>>& getFilters() const noexcept { return filters; }
    const std::vector<std::unique_ptr<IIRFilter>>& getIIRFilters() const noexcept { return iirFilters; }

private:
    // Growing a vector throws when memory runs out; growing an OwnedArray does not.
    std::vector<std::unique_ptr<Filter>> filters; // state-variable and one-pole
    std::vector<std::unique_ptr<IIRFilter>> iirFilters;

    JUCE_DECLARE_NON_COPYABLE (FilterCascade)
};
} // namespace Nesk
