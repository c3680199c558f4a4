/*
 * Checks leadingNumber on a table of texts: the leading number is read, the rest ignored,
 * exponents of any length overflow to infinity or underflow to zero, and text without a number
 * reads as 0.
 */
#include "processor/NumberText.h"

#include <gtest/gtest.h>

TEST (NumberText, ReadsLikeTheFrameworkWithExponentsOfAnyLength)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const std::pair<const char*, double> cases[] {
        { "12.5", 12.5 },            { "  -3e2 ms", -300.0 },       { "abc", 0.0 },
        { "", 0.0 },                 { "1e308", 1e308 },            { "1e309", infinity },
        { "1e99999999999", infinity }, { "-2E+000000000000000000000000009", -2e9 },
        { "7e-99999999999", 0.0 },   { "0.001e0000003", 1.0 },     { "inf", infinity },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (leadingNumber (text), expected) << text;

    EXPECT_TRUE (std::isnan (leadingNumber ("NaN")));
    // An exponent past 99999 is rewritten as 99999; 1e5 stays as typed.
    EXPECT_EQ (withBoundedExponents ("1e5 and 2e123456"), "1e5 and 2e99999");
}
