#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The saved-state block: a little-endian magic number and text length, the
// element as one line of UTF-8 without an XML declaration, and a zero byte.
// Written by hand because this JUCE's copyXmlToBinary adds a declaration and
// its setAttribute (double) formats numbers differently from stored states.
namespace StateBlock
{
inline constexpr uint32_t magic = 0x21324356;

// A double as 20 significant digits with trailing zeros dropped ("%.20g", C locale).
juce::String formatNumber (double value);

// Reads a number as this JUCE's String::getDoubleValue does (leading spaces, an
// optional sign, the longest numeric prefix, 0 when there is none), correctly
// rounded and without the integer overflow its reader has on long exponents:
// out-of-range values become infinity or zero.
double parseNumber (const juce::String& text);

// An attribute read with parseNumber, or the fallback when it is missing.
double numberAttribute (const juce::XmlElement& element, juce::StringRef name, double fallback);

void write (const juce::XmlElement& element, juce::MemoryBlock& destination);

// Deeper nesting than this is refused unparsed; a state is a single element.
inline constexpr int maxNesting = 64;

// The element of a block, or nullptr for a block too short, with another magic
// number, a length of 0 or less, ill-formed UTF-8, a document type declaration,
// nesting deeper than maxNesting, or text that doesn't parse. A length beyond the
// data reads only the bytes present.
std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);
} // namespace StateBlock
