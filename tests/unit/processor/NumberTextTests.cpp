#include "processor/NumberText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
juce::String repeated (const char* text, int times) { return juce::String::repeatedString (text, times); }

// Two readings agree when they are the same double, bit for bit: the sign of a zero
// counts, and any not-a-number matches any other.
bool sameReading (double a, double b)
{
    if (std::isnan (a) || std::isnan (b))
        return std::isnan (a) && std::isnan (b);

    return std::memcmp (&a, &b, sizeof (double)) == 0;
}

// Short texts made of the characters a number is read from, with others mixed in: a
// letter, a comma, a multi-byte character and whitespace of several kinds.
juce::String randomText (juce::Random& random, int longest)
{
    static const char* const pieces[] { "0", "0", "1",  "5", "9", "9", ".", ".", "-", "+", "e",
                                        "E", " ", "\t", "n", "a", "N", "i", "f", "x", ",", "\xc3\xa9" };
    juce::String text;
    for (int n = random.nextInt (longest + 1); --n >= 0;)
        text += juce::String::fromUTF8 (pieces[random.nextInt ((int) std::size (pieces))]);
    return text;
}

constexpr int longText = 200000;

// The reading leadingNumber must give, worked out the plain way: every exponent of more
// than five significant digits in the whole text is shortened to 99999 (which means the
// same infinity or zero), then the framework reads the text.
juce::String withBoundedExponents (const juce::String& text)
{
    const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };
    const auto* const begin = text.toRawUTF8();
    const auto* const end = begin + text.getNumBytesAsUTF8();

    std::string result;
    const auto* keptUpTo = begin; // the bytes before this are already in result

    for (const auto* p = begin; p < end;)
    {
        const char c = *p++;
        if (c != 'e' && c != 'E')
            continue;

        if (p < end && (*p == '+' || *p == '-'))
            ++p;

        auto significant = p;
        while (*significant == '0')
            ++significant;

        auto after = significant;
        while (isDigit (*after))
            ++after;

        if (after - significant > 5)
        {
            result.append (keptUpTo, p);
            result += "99999";
            keptUpTo = after;
        }

        p = after;
    }

    result.append (keptUpTo, end);
    return juce::String::fromUTF8 (result.data(), (int) result.size());
}

double referenceReading (const juce::String& text) { return withBoundedExponents (text).getDoubleValue(); }
} // namespace

TEST (NumberText, ReadsLikeTheFrameworkWithExponentsOfAnyLength)
{
    const double infinity = std::numeric_limits<double>::infinity();
    // clang-format off
    const std::pair<const char*, double> cases[] {
        { "12.5", 12.5 },               { "  -3e2 ms", -300.0 },  { "abc", 0.0 },
        { "", 0.0 },                    { "1e308", 1e308 },       { "1e309", infinity },
        { "1e99999999999", infinity },  { "-2E+000000000000000000000000009", -2e9 },
        { "7e-99999999999", 0.0 },      { "0.001e0000003", 1.0 }, { "inf", infinity },
    };
    // clang-format on

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (leadingNumber (text), expected) << text;

    EXPECT_TRUE (std::isnan (leadingNumber ("NaN")));
    EXPECT_EQ (withBoundedExponents ("1e5 and 2e123456"), "1e5 and 2e99999");
}

TEST (NumberText, ReadsLongTextsWhole)
{
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        juce::String text;
        double expected;
    };
    const Case cases[] {
        { "trailing zeros", "0.5" + repeated ("0", longText), 0.5 },
        { "trailing zeros and a unit", "-12.25" + repeated ("0", longText) + " ms", -12.25 },
        { "leading zeros", repeated ("0", longText) + "12.5", 12.5 },
        { "leading whitespace", repeated (" ", longText) + "12.5 Hz", 12.5 },
        { "leading whitespace of several kinds", repeated (" \t\r\n", longText / 4) + "-7", -7.0 },
        { "zeros after the point", "0." + repeated ("0", longText) + "1", 0.0 },
        { "digits after the point", "3." + repeated ("1", longText), 3.11111111111111111 },
        { "text after the number", "7 " + repeated ("x", longText), 7.0 },
        { "exponents after the number", "7 " + repeated ("1e123456 ", longText / 9), 7.0 },
        { "no number", repeated ("x", longText), 0.0 },
        { "multi-byte text", repeated ("\xc3\xa9", longText), 0.0 },
        { "exponent with leading zeros", "1e" + repeated ("0", longText) + "3", 1000.0 },
        { "negative exponent with leading zeros", "2.5e-" + repeated ("0", longText) + "1", 0.25 },
        { "long exponent", "1e" + repeated ("9", longText), infinity },
        { "long negative exponent", "-1e-" + repeated ("9", longText), -0.0 },
        { "long exponent after long zeros", "0.5" + repeated ("0", longText) + "e+" + repeated ("7", longText),
          infinity },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (sameReading (leadingNumber (c.text), c.expected)) << c.what << ": " << leadingNumber (c.text);
        EXPECT_TRUE (sameReading (leadingNumber (c.text), referenceReading (c.text))) << c.what;
    }

    // Beyond 18 significant digits the framework keeps only a count of the integer
    // digits; however odd its reading of such a run, it is the one kept.
    for (const auto& digits : { repeated ("1234567890", longText / 10), "1" + repeated ("0", longText) })
        EXPECT_TRUE (sameReading (leadingNumber (digits), digits.getDoubleValue())) << digits.substring (0, 20);
}

// The reference reading that the comparisons here rely on bounds every long exponent,
// wherever it stands, and leaves everything else as it was.
TEST (NumberText, LongExponentsAreBoundedWhereverTheyAre)
{
    const auto tail = repeated ("\xc3\xa9", longText); // no exponent in it, so it stays as it is
    const std::pair<juce::String, juce::String> cases[] {
        { "1e" + repeated ("9", longText) + " and 2e5", "1e99999 and 2e5" },
        { "x E-" + repeated ("0", longText) + "123456" + tail, "x E-99999" + tail },
        { "1e+" + repeated ("0", longText) + "12345" + tail, "1e+" + repeated ("0", longText) + "12345" + tail },
        { tail, tail },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_TRUE (withBoundedExponents (text) == expected) << text.substring (0, 20);
}

TEST (NumberText, AgreesWithTheFrameworkOnShortTexts)
{
    // At most ten characters: exponents short enough for the framework's own reader, so
    // the two must agree exactly.
    juce::Random random (7);
    for (int i = 0; i < 50000; ++i)
    {
        const auto text = randomText (random, 10);
        ASSERT_TRUE (sameReading (leadingNumber (text), text.getDoubleValue())) << text;
    }

    // Any exponent: the same as the framework reading the bounded text.
    for (int i = 0; i < 20000; ++i)
    {
        const auto text = randomText (random, 6) + (random.nextBool() ? "e" : "E-") + repeated ("0", random.nextInt (4))
                          + repeated ("9", random.nextInt (12)) + randomText (random, 6);
        ASSERT_TRUE (sameReading (leadingNumber (text), referenceReading (text))) << text;
    }
}
