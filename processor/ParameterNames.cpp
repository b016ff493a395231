/*
 * Defines the display strings declared in ParameterNames.h: one name per parameter, plus one array
 * of value texts for each choice parameter. Entry i of each array is the text for enumerator i of
 * the matching enumeration. The arrays are what EnumParameter shows and what it matches typed text
 * against. These objects are bound as template arguments by reference, so they need the external
 * linkage that the header's extern declarations give them.
 */
#include "ParameterNames.h"

// These are the names hosts display; the parameter identifiers are passed separately in
// Parameters.h. Several attenuation controls show "Cut" here even though their field names say
// Atten.
const juce::String cLowBoostFreqParamName ("Low Boost Freq");
const juce::String cLowBoostSlopeParamName ("Low Boost Slope");
const juce::String cLowBoostGainParamName ("Low Boost Gain");
const juce::String cLowAttenFreqParamName ("Low Cut Freq");
const juce::String cLowAttenSlopeParamName ("Low Cut Slope");
const juce::String cLowAttenGainParamName ("Low Atten. Gain");
const juce::String cLowBellLowerFreqParamName ("Low Band Lower Freq");
const juce::String cLowBellUpperFreqParamName ("Low Band Upper Freq");
const juce::String cLowBellModeParamName ("Low Band Mode");
const juce::String cLowBellGainParamName ("Low Band Gain");
const juce::String cHighBellLowerFreqParamName ("High Band Lower Freq");
const juce::String cHighBellUpperFreqParamName ("High Band Upper Freq");
const juce::String cHighBellModeParamName ("High Band Mode");
const juce::String cHighBellGainParamName ("High Band Gain");
const juce::String cHighBoostFreqParamName ("High Boost Freq");
const juce::String cHighBoostSlopeParamName ("High Boost Slope");
const juce::String cHighBoostGainParamName ("High Boost Gain");
const juce::String cHighAttenFreqParamName ("High Cut Freq");
const juce::String cHighAttenSlopeParamName ("High Cut Slope");
const juce::String cHighAttenGainParamName ("High Atten. Gain");
const juce::String cInLevelParamName ("In Level");
const juce::String cOutLevelParamName ("Out Level");

const juce::String cLowBoostFreqValueNames[5] { "Lin", "85Hz", "170Hz", "340Hz", "680Hz" };
const juce::String cBoostSlopeValueNames[2] { "6", "12" };
const juce::String cLowAttenFreqValueNames[5] { "Lin", "40Hz", "60Hz", "85Hz", "125Hz" };
const juce::String cAttenSlopeValueNames[2] { "12", "24" };
const juce::String cLowBellLowerFreqValueNames[6] { "60Hz", "110Hz", "180Hz", "300Hz", "420Hz", "600Hz" };
const juce::String cLowBellUpperFreqValueNames[6] { "300Hz", "500Hz", "850Hz", "1.2kHz", "1.7kHz", "2.4kHz" };
const juce::String cBellModeValueNames[3] { "Boost", "Lin", "Atten" };
const juce::String cHighBellLowerFreqValueNames[6] { "600Hz", "850Hz", "1.2kHz", "1.7kHz", "2.4kHz", "3.2kHz" };
const juce::String cHighBellUpperFreqValueNames[6] { "2.4kHz", "3.2kHz", "4.8kHz", "6kHz", "9kHz", "13kHz" };
// The high shelves list "Lin" last, matching their enumerations, so it sits at normalised 1.0. The
// low shelves list it first, at 0.0.
const juce::String cHighBoostFreqValueNames[5] { "2.5kHz", "4kHz", "6.5kHz", "10kHz", "Lin" };
const juce::String cHighAttenFreqValueNames[5] { "6.5kHz", "8kHz", "10kHz", "12kHz", "Lin" };
