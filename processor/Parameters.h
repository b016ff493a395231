/*
 * Defines the host parameters of the equaliser. Each one holds an atomic pointer to one
 * MV500ControlSet and reads or writes a single atomic field of it through a member pointer fixed
 * at compile time. Every write stores the new value, then bumps ControlChanges so the audio thread
 * picks it up. Choice parameters store an index, gain parameters store dB snapped to 0.5 dB,
 * levels store continuous dB, and the switches store 0 or 1. Rebinding with bindTo redirects all
 * reads and writes to another set without recreating the parameter.
 */
#pragma once

#include "ControlSet.h"
#include "ParameterNames.h"
#include "StateBlock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

// Normalised value limited to 0..1 in single precision; NaN becomes 1.
inline float clampNormalised (float v) noexcept
{
    // fmin comes first because, given a NaN, it returns the other argument, 1. For ordinary
    // values, 1.7 gives 1 and -0.2 gives 0.
    return std::fmax (std::fmin (v, 1.0f), 0.0f);
}

// Nearest multiple of 0.5 dB, halfway values going up.
inline double quantiseHalfDb (double g) noexcept
{
    // Examples: 1.24 gives floor(2.98) = 2, so 1.0; 1.25 gives 1.5; -0.25 gives floor(0) = 0, so
    // 0.0; -0.26 gives -0.5.
    return std::floor (2.0 * g + 0.5) * 0.5;
}

// One decimal place, a value exactly halfway going away from zero (1.25 gives 1.3);
// the framework's own formatting would take exact binary halves to the even digit.
inline juce::String oneDecimalText (double value)
{
    // Rounding before formatting hands the formatter a value already at one decimal; -1.25 becomes
    // -12.5, rounds to -13, and shows as -1.3.
    return juce::String (std::round (value * 10.0) / 10.0, 1);
}

// A host parameter bound to one control set. Reads and writes go to the set's
// atomics; every write tells the audio thread through the change counter.
class BoundParameter : public juce::AudioProcessorParameterWithID
{
public:
    // Only a reference to ControlChanges is kept, so the change counter must outlive the
    // parameter.
    BoundParameter (const juce::String& identifier, const juce::String& hostName,
                    MV500ControlSet& set, ControlChanges& changesToNotify)
        : juce::AudioProcessorParameterWithID (juce::ParameterID { identifier, 1 }, hostName),
          data (&set), changes (changesToNotify)
    {
    }

    // The release store pairs with the acquire load in boundSet, so a thread that sees the new
    // pointer also sees the writes made before rebinding.
    void bindTo (MV500ControlSet& set) noexcept { data.store (&set, std::memory_order_release); }
    MV500ControlSet& boundSet() const noexcept { return *data.load (std::memory_order_acquire); }

    juce::String getLabel() const override { return {}; }

protected:
    // Called after the field store, so the counter moves only once the new value is in the set.
    void changed() noexcept { changes.notify(); }

private:
    std::atomic<MV500ControlSet*> data;
    ControlChanges& changes;
};

// Base of the choice parameters: maps a choice index to and from 0..1.
template <typename Values, const juce::String& Name, Values Default,
          std::atomic<int32_t> EqualiserFields<std::atomic<int32_t>, std::atomic<double>>::* Field>
class MV500Parameter : public BoundParameter
{
public:
    using BoundParameter::BoundParameter;

    // The length limit is ignored; the full name is always returned.
    juce::String getName (int) const override { return Name; }

protected:
    // Resolves the compile-time member pointer against whichever set is bound at the moment of the
    // call.
    std::atomic<int32_t>& field() const noexcept { return boundSet().*Field; }
};

template <typename Values, const juce::String& Name, Values Default,
          std::atomic<int32_t> EqualiserFields<std::atomic<int32_t>, std::atomic<double>>::* Field,
          const auto& ValueNames, int Count>
class EnumParameter : public MV500Parameter<Values, Name, Default, Field>
{
    // This checks only the value-text array against Count; the enumeration's own size goes
    // unchecked.
    static_assert (Count >= 2 && (int) std::size (ValueNames) == Count);
    using Base = MV500Parameter<Values, Name, Default, Field>;

public:
    EnumParameter (MV500ControlSet& set, ControlChanges& changesToNotify, const juce::String& identifier)
        : Base (identifier, Name, set, changesToNotify)
    {
    }

    // Example: with 5 values, index 2 gives 0.5; with 3 values, index 1 (Lin) also gives 0.5.
    static float valueForIndex (int index) noexcept { return (float) index / (float) (Count - 1); }

    static int indexForValue (float value) noexcept
    {
        const float scaled = clampNormalised (value) * (float) (Count - 1);
        // Adding 0.5 then truncating rounds to the nearest index. Clamping first keeps the result
        // within 0..Count-1. With 5 values, 0.375 scales to 1.5 and gives index 2.
        return (int) ((double) scaled + 0.5);
    }

    float getValue() const override { return valueForIndex (this->field().load (std::memory_order_relaxed)); }

    void setValue (float newValue) override
    {
        // The index is stored, not the raw value, so getValue reports the snapped position: 0.3
        // with 5 values stores 1 and reads back 0.25.
        this->field().store (indexForValue (newValue), std::memory_order_relaxed);
        this->changed();
    }

    float getDefaultValue() const override { return valueForIndex ((int) Default); }
    // Returns the number of distinct choices.
    int getNumSteps() const override { return Count; }
    bool isDiscrete() const override { return true; }

    // Any normalised value is snapped to its nearest index before lookup, so every value has a
    // text.
    juce::String getText (float value, int) const override { return ValueNames[indexForValue (value)]; }

    float getValueForText (const juce::String& text) const override
    {
        for (int i = 0; i < Count; ++i)
            if (text.equalsIgnoreCase (ValueNames[i]))
                return valueForIndex (i);

        // Matching ignores case but is otherwise exact ("85hz" matches "85Hz"), and unknown text
        // falls back to the default choice.
        return getDefaultValue();
    }
};

// Range and display facts of a gain or level parameter.
template <const juce::String& Name, int Minimum, int Span, int Steps, bool IsLevel>
struct ParameterInfos
{
    static const juce::String& name() noexcept { return Name; }
    static constexpr double minimum = Minimum;
    static constexpr double span = Span;
    static constexpr int steps = Steps; // 0: continuous
    static constexpr bool isLevel = IsLevel;
    // Examples: Low Atten. Gain spans -12..0 dB, so 0 dB is 12/12 = 1.0; In Level spans -10..+10
    // dB, so 0 dB is 0.5. Gain steps are 0.5 dB apart: 41 values cover 0..20 dB and 25 cover
    // -12..0 dB.
    static constexpr float defaultValue = (float) (-Minimum) / (float) Span; // 0 dB
};

using LowBoostParameterInfos = ParameterInfos<cLowBoostGainParamName, 0, 20, 41, false>;
using LowAttenGainParameterInfos = ParameterInfos<cLowAttenGainParamName, -12, 12, 25, false>;
using LowBellGainParameterInfos = ParameterInfos<cLowBellGainParamName, 0, 14, 29, false>;
using HighBellGainParameterInfos = ParameterInfos<cHighBellGainParamName, 0, 14, 29, false>;
using HighBoostParameterInfos = ParameterInfos<cHighBoostGainParamName, 0, 20, 41, false>;
using HighAttenGainParameterInfos = ParameterInfos<cHighAttenGainParamName, -12, 12, 25, false>;
using InLevelParameterInfos = ParameterInfos<cInLevelParamName, -10, 20, 0, true>;
using OutLevelParameterInfos = ParameterInfos<cOutLevelParamName, -10, 20, 0, true>;

// Gains (0.5 dB steps) and levels (continuous, stored as the level ramp's target).
template <typename Infos, auto Field>
class DoubleParameter : public BoundParameter
{
public:
    // The identifier is the host ID, while the display name comes from Infos.
    DoubleParameter (MV500ControlSet& set, ControlChanges& changesToNotify, const juce::String& identifier)
        : BoundParameter (identifier, Infos::name(), set, changesToNotify)
    {
    }

    float getValue() const override
    {
        auto dB = (boundSet().*Field).load (std::memory_order_relaxed);
        if constexpr (! Infos::isLevel)
            dB = quantiseHalfDb (dB);
        // A gain field written elsewhere is snapped on read: -6.3 dB becomes -6.5, giving (-6.5 +
        // 12) / 12 = 0.4583 for Low Atten. Gain.
        return clampNormalised ((float) ((dB - Infos::minimum) / Infos::span));
    }

    void setValue (float newValue) override
    {
        (boundSet().*Field).store (toDb (newValue), std::memory_order_relaxed);
        // Notifies after storing, as the other parameters do.
        changed();
    }

    float getDefaultValue() const override { return Infos::defaultValue; }
    juce::String getName (int) const override { return Infos::name(); }

    int getNumSteps() const override
    {
        // Levels have no step count of their own, so they report the framework default.
        return Infos::steps > 0 ? Infos::steps : juce::AudioProcessor::getDefaultNumParameterSteps();
    }

    bool isDiscrete() const override { return Infos::steps > 0; }

    // Example: Low Boost Gain at 0.5 shows "10.0", and In Level at 0.3 shows "-4.0".
    juce::String getText (float value, int) const override { return oneDecimalText (toDb (value)); }

    float getValueForText (const juce::String& text) const override
    {
        // Narrowed to single precision before snapping. "6.26" on a bell gain becomes 6.5, that is
        // 0.4643 of the 14 dB span. Out-of-range text clamps, so "30" on Low Boost Gain gives 1.
        double dB = (float) StateBlock::parseNumber (text);
        if constexpr (! Infos::isLevel)
            dB = quantiseHalfDb (dB);
        return clampNormalised ((float) ((dB - Infos::minimum) / Infos::span));
    }

    static double toDb (float value) noexcept
    {
        // Example: Low Boost Gain at 0.51 gives 10.2 dB, which snaps to 10.0. In Level at 0.51
        // stays continuous at about +0.2 dB.
        const auto dB = (double) clampNormalised (value) * Infos::span + Infos::minimum;
        if constexpr (Infos::isLevel)
            return dB;
        else
            return quantiseHalfDb (dB);
    }
};

// The EQ and In switches: a target of 1 is in, 0 out.
class SwitchParameter : public BoundParameter
{
public:
    // The identifier doubles as the host name.
    SwitchParameter (const juce::String& identifier, std::atomic<double> MV500ControlSet::* switchField,
                     MV500ControlSet& set, ControlChanges& changesToNotify)
        : BoundParameter (identifier, identifier, set, changesToNotify), field (switchField)
    {
    }

    // Anything stored at 0.5 or above reads as in, so the host only ever sees 0 or 1.
    float getValue() const override { return (boundSet().*field).load (std::memory_order_relaxed) >= 0.5 ? 1.0f : 0.0f; }

    void setValue (float newValue) override
    {
        (boundSet().*field).store (newValue >= 0.5f ? 1.0 : 0.0, std::memory_order_relaxed);
        changed();
    }

    // Both switches default to in.
    float getDefaultValue() const override { return 1.0f; }
    int getNumSteps() const override { return 2; }
    bool isDiscrete() const override { return true; }
    juce::String getText (float value, int) const override { return value >= 0.5f ? "In" : "Out"; }

    float getValueForText (const juce::String& text) const override
    {
        // Only text beginning with "in", in any case, counts as in; "Out", "1" and empty text all
        // give out.
        return text.startsWithIgnoreCase ("In") ? 1.0f : 0.0f;
    }

private:
    std::atomic<double> MV500ControlSet::* field;
};

class EQParameter : public SwitchParameter
{
public:
    EQParameter (MV500ControlSet& set, ControlChanges& changesToNotify)
        : SwitchParameter ("EQ", &MV500ControlSet::EQ, set, changesToNotify) {}

    juce::String getName (int) const override { return "EQ"; }
};

class InParameter : public SwitchParameter
{
public:
    InParameter (MV500ControlSet& set, ControlChanges& changesToNotify)
        : SwitchParameter ("In", &MV500ControlSet::In, set, changesToNotify) {}

    juce::String getName (int) const override { return "In"; }
    // Returning true asks hosts that honour this flag to draw the switch reversed.
    bool isOrientationInverted() const override { return true; }
};

using ControlFields = EqualiserFields<std::atomic<int32_t>, std::atomic<double>>;

using LowBoostFreqParameter = EnumParameter<LowBoostFreqValues, cLowBoostFreqParamName, LowBoostFreqValues::Lin, &ControlFields::LowBoostFreq, cLowBoostFreqValueNames, 5>;
using LowBoostSlopeParameter = EnumParameter<BoostSlopeValues, cLowBoostSlopeParamName, BoostSlopeValues::dB6, &ControlFields::LowBoostSlope, cBoostSlopeValueNames, 2>;
using LowBoostGainParameter = DoubleParameter<LowBoostParameterInfos, &ControlFields::LowBoostGain>;
using LowAttenFreqParameter = EnumParameter<LowAttenFreqValues, cLowAttenFreqParamName, LowAttenFreqValues::Lin, &ControlFields::LowAttenFreq, cLowAttenFreqValueNames, 5>;
using LowAttenSlopeParameter = EnumParameter<AttenSlopeValues, cLowAttenSlopeParamName, AttenSlopeValues::dB12, &ControlFields::LowAttenSlope, cAttenSlopeValueNames, 2>;
using LowAttenGainParameter = DoubleParameter<LowAttenGainParameterInfos, &ControlFields::LowAttenGain>;
using LowBellLowerFreqParameter = EnumParameter<LowBellLowerFreqValues, cLowBellLowerFreqParamName, LowBellLowerFreqValues::Hz60, &ControlFields::LowBellLowerFreq, cLowBellLowerFreqValueNames, 6>;
using LowBellUpperFreqParameter = EnumParameter<LowBellUpperFreqValues, cLowBellUpperFreqParamName, LowBellUpperFreqValues::Hz300, &ControlFields::LowBellUpperFreq, cLowBellUpperFreqValueNames, 6>;
using LowBellModeParameter = EnumParameter<BellModeValues, cLowBellModeParamName, BellModeValues::Lin, &ControlFields::LowBellMode, cBellModeValueNames, 3>;
using LowBellGainParameter = DoubleParameter<LowBellGainParameterInfos, &ControlFields::LowBellGain>;
using HighBellLowerFreqParameter = EnumParameter<HighBellLowerFreqValues, cHighBellLowerFreqParamName, HighBellLowerFreqValues::Hz600, &ControlFields::HighBellLowerFreq, cHighBellLowerFreqValueNames, 6>;
using HighBellUpperFreqParameter = EnumParameter<HighBellUpperFreqValues, cHighBellUpperFreqParamName, HighBellUpperFreqValues::kHz2_4, &ControlFields::HighBellUpperFreq, cHighBellUpperFreqValueNames, 6>;
using HighBellModeParameter = EnumParameter<BellModeValues, cHighBellModeParamName, BellModeValues::Lin, &ControlFields::HighBellMode, cBellModeValueNames, 3>;
using HighBellGainParameter = DoubleParameter<HighBellGainParameterInfos, &ControlFields::HighBellGain>;
using HighBoostFreqParameter = EnumParameter<HighBoostFreqValues, cHighBoostFreqParamName, HighBoostFreqValues::Lin, &ControlFields::HighBoostFreq, cHighBoostFreqValueNames, 5>;
using HighBoostSlopeParameter = EnumParameter<BoostSlopeValues, cHighBoostSlopeParamName, BoostSlopeValues::dB6, &ControlFields::HighBoostSlope, cBoostSlopeValueNames, 2>;
using HighBoostGainParameter = DoubleParameter<HighBoostParameterInfos, &ControlFields::HighBoostGain>;
using HighAttenFreqParameter = EnumParameter<HighAttenFreqValues, cHighAttenFreqParamName, HighAttenFreqValues::Lin, &ControlFields::HighAttenFreq, cHighAttenFreqValueNames, 5>;
using HighAttenSlopeParameter = EnumParameter<AttenSlopeValues, cHighAttenSlopeParamName, AttenSlopeValues::dB12, &ControlFields::HighAttenSlope, cAttenSlopeValueNames, 2>;
using HighAttenGainParameter = DoubleParameter<HighAttenGainParameterInfos, &ControlFields::HighAttenGain>;
using InLevelParameter = DoubleParameter<InLevelParameterInfos, &MV500ControlSet::InLevel>;
using OutLevelParameter = DoubleParameter<OutLevelParameterInfos, &MV500ControlSet::OutLevel>;
