#pragma once

#include "model/BandSections.h"
#include "model/ModelSections.h"
#include "processor/MV500Data.h"

// Change cache of one parameter field; unset until the first update stores it,
// and a NaN never matches.
template <typename T>
struct Cached
{
    bool valid = false;
    T value {};

    bool differsFrom (T v) const noexcept { return ! valid || ! (v == value); }
    bool holds (T v) const noexcept { return valid && v == value; }
    void store (T v) noexcept { value = v; valid = true; }
};

// Low or high shelf: 10 Hz high-pass, boost at 6 or 12 dB/oct, the atten
// filter blended with the direct signal, and a 12 or 24 dB/oct cut.
struct ShelfChain
{
    explicit ShelfChain (bool lowSide) noexcept;

    template <typename Fn>
    void forEachSection (Fn&& fn)
    {
        fn (analogHighPass);
        fn (boostFirstOrder);
        fn (boostSecondOrder);
        fn (attenFilter);
        fn (cut1);
        fn (cut2);
    }

    OnePoleSection analogHighPass;
    FirstOrderBoost boostFirstOrder;
    SecondOrderBoost boostSecondOrder;
    SVFSection attenFilter;
    SVFSection cut1;
    SVFSection cut2;
    LinearRamp dryGain { 100, 0, 0.0, 0.0, 0.0 };
    LinearRamp attenGain { 100, 0, 0.0, 0.0, 0.0 };

    Cached<int32_t> lastBoostSlope;
    Cached<double> lastBoostGain;
    Cached<int32_t> lastBoostFreq;
    Cached<double> lastAttenGain;
    Cached<int32_t> lastCutFreq;
    Cached<int32_t> lastCutSlope;
};

// Low or high band: 10 Hz high-pass, then the band in "Boost" or "Atten" mode.
struct BandChain
{
    BandChain() noexcept;

    template <typename Fn>
    void forEachSection (Fn&& fn)
    {
        fn (analogHighPass);
        fn (boost);
        fn (atten);
    }

    OnePoleSection analogHighPass;
    BellBoost boost;
    BellAtten atten;

    Cached<double> lastGain;
    Cached<int32_t> lastMode;
    Cached<int32_t> lastLowerFreq;
    Cached<int32_t> lastUpperFreq;
};

//==============================================================================
// Passive program equaliser as a circuit model: four chains of smoothed
// filter sections (one-pole, state-variable and delay-free feedback-loop
// stages) whose corners and weights follow the modelled switch networks and
// gain pots. Works in place on float audio, computes in double.
//
// Every call (prepare, process, updateFromParameters, release) must come from
// one thread at a time; the processor hands parameter changes over itself.
class PassiveEQModel
{
public:
    PassiveEQModel() noexcept;

    // Sizes everything for a channel count, a maximum block and the model's
    // (oversampled) rate, and settles every section on what it holds.
    void prepare (int numChannels, int maxBlockSize, double sampleRate);

    // Filters numChannels channels in place. Any block length works; nothing is allocated.
    void process (float* const* channels, int numSamples) noexcept;

    // Frees the per-sample arrays, its own and the sections'; process passes audio untouched until the next prepare.
    void release() noexcept;

    // Every section's recursion back at rest; coefficients, ramps and switches stay. Allocates nothing.
    void reset() noexcept;

    // Moves the sections' targets to a parameter set: only changed groups
    // unless forced. Allocates nothing.
    void updateFromParameters (const MV500Data& set, bool force) noexcept;

    // Coefficient setters: component values in ohms and farads.
    void setLowBoostFirstOrder (double resistance, double g0, double g1, double g2) noexcept;
    void setHighBoostFirstOrder (double resistance, double g0, double g1, double g2) noexcept;
    void setLowBoostSecondOrder (double resistanceA, double resistanceB, double g0, double g1, double g2) noexcept;
    void setHighBoostSecondOrder (double resistanceA, double resistanceB, double g0, double g1, double g2) noexcept;
    void setLowCut (bool secondStage, double resistanceA, double resistanceB) noexcept;
    void setHighCut (bool secondStage, double resistanceA, double resistanceB) noexcept;
    void setBellBoost (BellBoost& section, double lowerR1, double lowerR2, double lowerC1, double lowerC2,
                       double upperR1, double upperR2, double upperC1, double upperC2,
                       double g0, double g1, double g2) noexcept;
    void setBellAtten (BellAtten& section, double lowerR1, double lowerR2, double lowerC1, double lowerC2,
                       double upperR1, double upperR2, double upperC1, double upperC2,
                       double g0, double g1, double g2) noexcept;

    bool isPrepared() const noexcept { return prepared; }

    static constexpr size_t numSections = 18;

    template <typename Fn>
    void forEachSection (Fn&& fn)
    {
        lowShelf.forEachSection (fn);
        highShelf.forEachSection (fn);
        lowBand.forEachSection (fn);
        highBand.forEachSection (fn);
    }

    int numChannels = 0;
    double sampleRate = 44100.0;
    juce::AudioBuffer<float> curveBuffer;
    ShelfChain lowShelf { true };
    ShelfChain highShelf { false };
    BandChain lowBand;
    BandChain highBand;
    Cached<bool> lastAnalog;

private:
    void processPart (float* const* channels, int offset, int numSamples, bool rendered,
                      bool lowMixRuns, bool highMixRuns) noexcept;

    bool prepared = false;
    int partLength = 1;
};
