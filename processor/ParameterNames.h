/*
 * Declares the vocabulary of the parameters: choice enumerations, the display names and value
 * texts that ParameterNames.cpp defines, and the host index order. The enumerator order, the order
 * of each value-text array, and the Count given to each EnumParameter must all agree. Parameters.h
 * checks only that each array's length matches Count. It does not check the enumeration.
 */
#pragma once

#include <juce_core/juce_core.h>

// Value enumerations of the choice parameters; each field of a set holds the
// enumerator's number.
enum class LowBoostFreqValues : int { Lin, Hz85, Hz170, Hz340, Hz680 };
// Low and high boost share this enumeration and its value texts.
enum class BoostSlopeValues : int { dB6, dB12 };
enum class LowAttenFreqValues : int { Lin, Hz40, Hz60, Hz85, Hz125 };
enum class AttenSlopeValues : int { dB12, dB24 };
enum class LowBellLowerFreqValues : int { Hz60, Hz110, Hz180, Hz300, Hz420, Hz600 };
enum class LowBellUpperFreqValues : int { Hz300, Hz500, Hz850, kHz1_2, kHz1_7, kHz2_4 };
// Shared by both bells. Lin is the middle of three, so it is stored as 1 and maps to normalised
// 0.5.
enum class BellModeValues : int { Boost, Lin, Atten };
enum class HighBellLowerFreqValues : int { Hz600, Hz850, kHz1_2, kHz1_7, kHz2_4, kHz3_2 };
enum class HighBellUpperFreqValues : int { kHz2_4, kHz3_2, kHz4_8, kHz6, kHz9, kHz13 };
// Lin is last here, unlike the low-shelf enumerations. Its number, 4, is what the set's field
// holds.
enum class HighBoostFreqValues : int { kHz2_5, kHz4, kHz6_5, kHz10, Lin };
enum class HighAttenFreqValues : int { kHz6_5, kHz8, kHz10, kHz12, Lin };

// Display names, shared by every instance and built once at load.
extern const juce::String cLowBoostFreqParamName;
extern const juce::String cLowBoostSlopeParamName;
extern const juce::String cLowBoostGainParamName;
extern const juce::String cLowAttenFreqParamName;
extern const juce::String cLowAttenSlopeParamName;
extern const juce::String cLowAttenGainParamName;
extern const juce::String cLowBellLowerFreqParamName;
extern const juce::String cLowBellUpperFreqParamName;
extern const juce::String cLowBellModeParamName;
extern const juce::String cLowBellGainParamName;
extern const juce::String cHighBellLowerFreqParamName;
extern const juce::String cHighBellUpperFreqParamName;
extern const juce::String cHighBellModeParamName;
extern const juce::String cHighBellGainParamName;
extern const juce::String cHighBoostFreqParamName;
extern const juce::String cHighBoostSlopeParamName;
extern const juce::String cHighBoostGainParamName;
extern const juce::String cHighAttenFreqParamName;
extern const juce::String cHighAttenSlopeParamName;
extern const juce::String cHighAttenGainParamName;
extern const juce::String cInLevelParamName;
extern const juce::String cOutLevelParamName;

// Value names, index 0 first.
extern const juce::String cLowBoostFreqValueNames[5];
extern const juce::String cBoostSlopeValueNames[2];
extern const juce::String cLowAttenFreqValueNames[5];
extern const juce::String cAttenSlopeValueNames[2];
extern const juce::String cLowBellLowerFreqValueNames[6];
extern const juce::String cLowBellUpperFreqValueNames[6];
extern const juce::String cBellModeValueNames[3];
extern const juce::String cHighBellLowerFreqValueNames[6];
extern const juce::String cHighBellUpperFreqValueNames[6];
extern const juce::String cHighBoostFreqValueNames[5];
extern const juce::String cHighAttenFreqValueNames[5];

// Parameter indices, in the order the host sees them.
enum ParameterIndex : int
{
    // The position of each enumerator is the host-facing index, so reordering would move every
    // later parameter for hosts.
    kLowBoostFreq, kLowBoostSlope, kLowBoostGain, kLowAttenFreq, kLowAttenSlope, kLowAttenGain,
    kLowBellLowerFreq, kLowBellUpperFreq, kLowBellMode, kLowBellGain,
    kHighBellLowerFreq, kHighBellUpperFreq, kHighBellMode, kHighBellGain,
    kHighBoostFreq, kHighBoostSlope, kHighBoostGain, kHighAttenFreq, kHighAttenSlope, kHighAttenGain,
    // The two switches and the two levels follow the twenty equaliser controls.
    kEQ, kIn, kInLevel, kOutLevel,
    // Counts the entries before it: 24.
    kNumParameters
};
