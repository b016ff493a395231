#include "model/nesk/FilterCascade.h"

#include "model/nesk/OnePoleFilter.h"
#include "model/nesk/SVFilter.h"

namespace Nesk
{
namespace
{
Filter* makeFilter (FilterTypeValues type, double f, double q, double gain)
{
    using T = FilterTypeValues;

    switch (type)
    {
        case T::OnePoleHighPass: return new OnePoleFilter<T::OnePoleHighPass> (f);
        case T::OnePoleLowPass:  return new OnePoleFilter<T::OnePoleLowPass> (f);
        case T::SVLowPass:       return new SVFilter<T::SVLowPass> (f, q, gain);
        case T::SVBandPass:      return new SVFilter<T::SVBandPass> (f, q, gain);
        case T::SVHighPass:      return new SVFilter<T::SVHighPass> (f, q, gain);
        case T::SVPeak:          return new SVFilter<T::SVPeak> (f, q, gain);
        case T::SVReserved:      return new SVFilter<T::SVReserved> (f, q, gain);
        case T::SVBell:          return new SVFilter<T::SVBell> (f, q, gain);
        case T::SVLowShelf:      return new SVFilter<T::SVLowShelf> (f, q, gain);
        case T::SVHighShelf:     return new SVFilter<T::SVHighShelf> (f, q, gain);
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

    if (kind >= (uint32_t) cNumFilterTypes)
        return;

    if (kind <= (uint32_t) FilterTypeValues::IIRHighShelf)
        iirFilters.add (new IIRFilter (type, frequency, q, gain));
    else
        filters.add (makeFilter (type, frequency, q, gain));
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

    for (auto* f : filters)
        f->prepare (newNumChannels, newSampleRate);

    for (auto* f : iirFilters)
        f->prepare (newNumChannels, newSampleRate);
}

void FilterCascade::release()
{
    for (auto* f : filters)
        f->release();

    for (auto* f : iirFilters)
        f->release();
}

void FilterCascade::reset() noexcept
{
    for (auto* f : filters)
        f->reset();

    for (auto* f : iirFilters)
        f->reset();
}

void FilterCascade::process (float* samples, int numSamples, int channel) noexcept
{
    for (auto* f : filters)
        f->process (samples, numSamples, channel);

    for (auto* f : iirFilters)
        f->process (samples, numSamples, channel);
}
} // namespace Nesk
