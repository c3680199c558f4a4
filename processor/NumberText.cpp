#include "processor/NumberText.h"

#include <string>

// Both functions walk the text's UTF-8 bytes through a pointer. Every character they look
// for is ASCII, and no byte of a longer UTF-8 sequence is, so a byte compares as its
// character would. (Indexing a String by character walks from its start every time, which
// made long texts take time in the square of their length.)

namespace
{
constexpr int longestExponent = 5;
constexpr const char* boundedExponent = "99999";

bool isDigit (char c) { return c >= '0' && c <= '9'; }

bool isSign (char c) { return c == '+' || c == '-'; }

bool isExponentMark (char c) { return c == 'e' || c == 'E'; }

// An exponent's digits start at `digits`; the result is where its significant digits
// start (its leading zeros count for nothing) and how many there are. The text's closing
// zero byte ends the digits.
const char* significantExponentDigits (const char* digits, std::ptrdiff_t& count)
{
    while (*digits == '0')
        ++digits;

    auto after = digits;
    while (isDigit (*after))
        ++after;

    count = after - digits;
    return digits;
}
} // namespace

juce::String withBoundedExponents (const juce::String& text)
{
    const auto* const begin = text.toRawUTF8();
    const auto* const end = begin + text.getNumBytesAsUTF8();

    std::string result;
    const auto* keptUpTo = begin; // the bytes before this are already in result

    for (const auto* p = begin; p < end;)
    {
        if (! isExponentMark (*p++))
            continue;

        if (p < end && isSign (*p))
            ++p;

        std::ptrdiff_t count = 0;
        const auto* const significant = significantExponentDigits (p, count);

        if (count > longestExponent)
        {
            result.append (keptUpTo, p);
            result += boundedExponent;
            keptUpTo = significant + count;
        }

        p = significant + count;
    }

    if (keptUpTo == begin)
        return text;

    result.append (keptUpTo, end);
    return juce::String::fromUTF8 (result.data(), (int) result.size());
}

double leadingNumber (const juce::String& text)
{
    // The framework's reader skips whitespace, takes a sign, digits with at most one
    // point and then an exponent, and looks no further; only that part can matter. Its
    // own walk over it is linear, so only an exponent too long for it needs a copy.
    const auto* const number = text.getCharPointer().findEndOfWhitespace().getAddress();

    auto p = number;
    if (isSign (*p))
        ++p;

    for (bool point = false; isDigit (*p) || (*p == '.' && ! point); ++p)
        point = point || *p == '.';

    if (! isExponentMark (*p))
        return text.getDoubleValue();

    ++p;
    if (isSign (*p))
        ++p;

    std::ptrdiff_t count = 0;
    significantExponentDigits (p, count);

    if (count <= longestExponent)
        return text.getDoubleValue();

    // The number as withBoundedExponents writes it; whitespace before it and text after
    // it change nothing the reader returns.
    std::string bounded (number, p);
    bounded += boundedExponent;
    return juce::CharacterFunctions::getDoubleValue (juce::CharPointer_UTF8 (bounded.c_str()));
}
