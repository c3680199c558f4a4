#include "processor/NumberText.h"

#include <cstddef>
#include <string>

// The reader walks the text's UTF-8 bytes through a pointer. Every character it looks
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

// The number of significant digits (its leading zeros count for nothing) of an exponent
// whose digits start at `digits`. The text's closing zero byte ends the digits.
std::ptrdiff_t significantExponentDigits (const char* digits)
{
    while (*digits == '0')
        ++digits;

    auto after = digits;
    while (isDigit (*after))
        ++after;

    return after - digits;
}
} // namespace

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

    if (significantExponentDigits (p) <= longestExponent)
        return text.getDoubleValue();

    // The number with its exponent shortened; whitespace before it and text after it
    // change nothing the reader returns.
    std::string bounded (number, p);
    bounded += boundedExponent;
    return juce::CharacterFunctions::getDoubleValue (juce::CharPointer_UTF8 (bounded.c_str()));
}
