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

void write (const juce::XmlElement& element, juce::MemoryBlock& destination);

// The root element of a block (its tag and attributes; content is not read), or
// nullptr for a block too short, with another magic number, a length of 0 or
// less, a document type declaration, or text whose root doesn't parse. A length beyond the data reads only
// the bytes present.
std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);
} // namespace StateBlock
