#include "StateBlock.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace
{
// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// This JUCE's String copies UTF-8 byte for byte into a buffer sized by decoding,
// so an overlong sequence overflows it; such text never comes from a real state.
bool isWellFormedUtf8 (const uint8_t* s, size_t length) noexcept
{
    for (size_t i = 0; i < length;)
    {
        const auto c = s[i];
        size_t extra;
        uint8_t low = 0x80, high = 0xbf; // range of the second byte

        if (c < 0x80)                 { ++i; continue; }
        else if (c >= 0xc2 && c <= 0xdf) extra = 1;
        else if (c == 0xe0)           { extra = 2; low = 0xa0; }
        else if (c == 0xed)           { extra = 2; high = 0x9f; }
        else if (c >= 0xe1 && c <= 0xef) extra = 2;
        else if (c == 0xf0)           { extra = 3; low = 0x90; }
        else if (c == 0xf4)           { extra = 3; high = 0x8f; }
        else if (c >= 0xf1 && c <= 0xf3) extra = 3;
        else return false;

        if (length - i <= extra || s[i + 1] < low || s[i + 1] > high)
            return false;
        for (size_t k = 2; k <= extra; ++k)
            if ((s[i + k] & 0xc0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}
} // namespace

juce::String StateBlock::formatNumber (double value)
{
    char text[64];
    const auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, 20);
    return juce::String (text, (size_t) (result.ptr - text));
}

double StateBlock::parseNumber (const juce::String& text)
{
    const auto utf8 = text.trimStart().toStdString();
    const char* begin = utf8.data();
    const char* const end = begin + utf8.size();

    bool negative = false;
    if (begin != end && (*begin == '+' || *begin == '-'))
        negative = *begin++ == '-';

    // Digits or a point must follow; "inf" and "nan" are not numbers here.
    if (begin == end || ! (juce::CharacterFunctions::isDigit (*begin) || *begin == '.'))
        return 0.0;

    double value = 0.0;
    const auto result = std::from_chars (begin, end, value, std::chars_format::general);

    if (result.ec == std::errc::invalid_argument)
        return 0.0;

    if (result.ec == std::errc::result_out_of_range)
    {
        const auto* exponent = std::find_if (begin, result.ptr, [] (char c) { return c == 'e' || c == 'E'; });
        const bool tiny = exponent != result.ptr && exponent + 1 != result.ptr && exponent[1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }

    return negative ? -value : value;
}

double StateBlock::numberAttribute (const juce::XmlElement& element, juce::StringRef name, double fallback)
{
    return element.hasAttribute (name) ? parseNumber (element.getStringAttribute (name)) : fallback;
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

// Counts opening tags against closing ones; a rough count is enough for a bound.
static bool nestingExceeds (const uint8_t* text, size_t length, int limit) noexcept
{
    int depth = 0;

    for (size_t i = 0; i + 1 < length; ++i)
    {
        if (text[i] == '<')
        {
            const auto next = text[i + 1];
            if (next == '/')
                --depth;
            else if (next != '!' && next != '?' && ++depth > limit)
                return true;
        }
        else if (text[i] == '/' && text[i + 1] == '>')
        {
            --depth;
        }
    }

    return false;
}

std::unique_ptr<juce::XmlElement> StateBlock::read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return nullptr;

    const auto declared = (int32_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (declared <= 0)
        return nullptr;

    // The text ends at its first zero byte, or where the block ends.
    const auto* bytes = static_cast<const uint8_t*> (juce::addBytesToPointer (data, 8));
    const auto available = (size_t) juce::jmin (sizeInBytes - 8, declared);
    const auto length = (size_t) (std::find (bytes, bytes + available, 0) - bytes);
    if (! isWellFormedUtf8 (bytes, length))
        return nullptr;

    const auto content = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) length);

    // States never carry a document type. This JUCE's expansion of entities declared
    // in one can loop forever, so text with a declaration is refused unparsed.
    if (content.contains ("<!DOCTYPE"))
        return nullptr;

    // The parser recurses once per nesting level; a state is one element, so
    // anything nested deeper than any state could be is refused before it can
    // exhaust the stack.
    if (nestingExceeds (bytes, length, maxNesting))
        return nullptr;

    juce::XmlDocument document (content);
    return document.getDocumentElement();
}
