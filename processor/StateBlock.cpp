#include "StateBlock.h"

#include <charconv>

juce::String StateBlock::formatNumber (double value)
{
    char text[64];
    const auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, 20);
    return juce::String (text, (size_t) (result.ptr - text));
}

void StateBlock::write (const juce::XmlElement& element, juce::MemoryBlock& destination)
{
    const auto text = element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto length = text.getNumBytesAsUTF8();

    juce::MemoryOutputStream out (destination, false);
    out.writeInt ((int) magic);
    out.writeInt ((int) length);
    out.write (text.toRawUTF8(), length);
    out.writeByte (0);
}

std::unique_ptr<juce::XmlElement> StateBlock::read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return nullptr;

    const auto declared = (int32_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (declared <= 0)
        return nullptr;

    // A zero-terminated copy: the text ends at its first zero byte, and decoding a
    // truncated multi-byte sequence can't read past the block.
    const auto length = (size_t) juce::jmin (sizeInBytes - 8, declared);
    juce::HeapBlock<char> text (length + 1, true);
    memcpy (text.get(), juce::addBytesToPointer (data, 8), length);

    // Only the root's tag and attributes are used. Parsing no further also keeps
    // deeply nested content from exhausting the stack: the parser recurses per level.
    juce::XmlDocument document (juce::String::fromUTF8 (text.get()));
    return document.getDocumentElement (true);
}
