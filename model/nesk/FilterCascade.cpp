/*
 * Builds a series chain of filters from kind values and drives it as one effect. addFilter sends
 * each kind either to the IIR list or, through makeFilter, to the state-variable and one-pole
 * list. prepare, release, reset and process then walk both lists in the same order, so each filter
 * works on the previous one's output in place.
 */
#include "model/nesk/FilterCascade.h"

#include "model/nesk/OnePoleFilter.h"
#include "model/nesk/SVFilter.h"

namespace Nesk
{
namespace
{
// Only addFilter calls this, and only with kinds past IIRHighShelf. The IIR kinds, and any value
// the switch does not list, give nullptr.
std::unique_ptr<Filter> makeFilter (FilterTypeValues type, double f, double q, double gain)
{
    using T = FilterTypeValues;

    switch (type)
    {
        case T::OnePoleHighPass: return std::make_unique<OnePoleFilter<T::OnePoleHighPass>> (f);
        case T::OnePoleLowPass:  return std::make_unique<OnePoleFilter<T::OnePoleLowPass>> (f);
        case T::SVLowPass:       return std::make_unique<SVFilter<T::SVLowPass>> (f, q, gain);
        case T::SVBandPass:      return std::make_unique<SVFilter<T::SVBandPass>> (f, q, gain);
        case T::SVHighPass:      return std::make_unique<SVFilter<T::SVHighPass>> (f, q, gain);
        case T::SVPeak:          return std::make_unique<SVFilter<T::SVPeak>> (f, q, gain);
        case T::SVReserved:      return std::make_unique<SVFilter<T::SVReserved>> (f, q, gain);
        case T::SVBell:          return std::make_unique<SVFilter<T::SVBell>> (f, q, gain);
        case T::SVLowShelf:      return std::make_unique<SVFilter<T::SVLowShelf>> (f, q, gain);
        case T::SVHighShelf:     return std::make_unique<SVFilter<T::SVHighShelf>> (f, q, gain);
        case T::IIRHighPass:
        case T::IIRLowPass:
        case T::IIRPeak:
        case T::IIRAllPass:
        case T::IIRBandPass:
        case T::IIRLowShelf:
        case T::IIRHighShelf:
        default: return nullptr;
    }
}
} // namespace

void FilterCascade::addFilter (FilterTypeValues type, double frequency, double q, double gain)
{
    const auto kind = (uint32_t) type;

    // Values at or past cNumFilterTypes add nothing, so neither list grows.
    if (kind >= (uint32_t) cNumFilterTypes)
        return;

    // Relies on the IIR kinds being numbered first, from 0 up to IIRHighShelf. Every other
    // accepted kind goes through makeFilter.
    if (kind <= (uint32_t) FilterTypeValues::IIRHighShelf)
        iirFilters.push_back (std::make_unique<IIRFilter> (type, frequency, q, gain));
    else
        filters.push_back (makeFilter (type, frequency, q, gain));
}

FilterCascade::~FilterCascade()
{
    while (! iirFilters.empty())
        iirFilters.pop_back();

    while (! filters.empty())
        filters.pop_back();
}

void FilterCascade::clear()
{
    filters.clear();
    iirFilters.clear();
}

void FilterCascade::prepare (int newNumChannels, double newSampleRate)
{
    numChannels = newNumChannels;
    sampleRate = newSampleRate;

    for (auto& f : filters)
        f->prepare (newNumChannels, newSampleRate);

    for (auto& f : iirFilters)
        f->prepare (newNumChannels, newSampleRate);
}

void FilterCascade::release()
{
    for (auto& f : filters)
        f->release();

    for (auto& f : iirFilters)
        f->release();
}

void FilterCascade::reset() noexcept
{
    for (auto& f : filters)
        f->reset();

    for (auto& f : iirFilters)
        f->reset();
}

// Each filter works in place on the same buffer. Two 1 kHz low-passes in the chain therefore
// filter the channel twice.
void FilterCascade::process (float* samples, int numSamples, int channel) noexcept
{
    for (auto& f : filters)
        f->process (samples, numSamples, channel);

    for (auto& f : iirFilters)
        f->process (samples, numSamples, channel);
}
} // namespace Nesk
