/*
 * Checks valueText, which turns a plain parameter value into the text a control shows under a
 * ValueTextRule, against a table of exact strings. Each case pairs a rule and a value with its
 * text. The single test walks the table and, on any mismatch, reports the rule as a number along
 * with the value. The note-name rule takes its names from the 20-entry array passed in.
 */
#include "editor/ValueTexts.h"

#include <gtest/gtest.h>

namespace
{
struct ValueTextCase
{
    ValueTextRule rule;
    float value;
    const char* expected;
};

// Entries run from index 0 to 19. In the cases, 10.0 shows entry 10 and 18.9 still shows entry 18,
// so the value picks its name by truncation.
const juce::StringArray noteNames { "1/64 T", "1/64",   "1/64 D", "1/32 T", "1/32",  "1/32 D", "1/16 T",
                                    "1/16",   "1/16 D", "1/8 T",  "1/8",    "1/8 D", "1/4 T",  "1/4",
                                    "1/4 D",  "1/2 T",  "1/2",    "1/2 D",  "1 BAR", "2 BARS" };

using R = ValueTextRule;

// Cases sit on each rule's thresholds. 999 ms stays in milliseconds, and 1000 switches to seconds
// with two decimals. 1000 Hz switches to kHz. The zero-text rules print a bare 0 for ±0.004, which
// rounds to 0.00, while 0.0051 already shows 0.01.
const ValueTextCase valueTextCases[] = {
    { R::noteName, 0.0f, "1/64 T" },
    { R::noteName, 10.0f, "1/8" },
    { R::noteName, 13.0f, "1/4" },
    { R::noteName, 18.0f, "1 BAR" },
    { R::noteName, 18.9f, "1 BAR" }, // truncated, not rounded
    { R::noteName, 19.0f, "2 BARS" },

    { R::time, 5.0f, "5 ms" },
    { R::time, 10.0f, "10 ms" },
    { R::time, 200.0f, "200 ms" },
    { R::time, 999.0f, "999 ms" },
    { R::time, 1000.0f, "1.00 s" },
    { R::time, 1200.0f, "1.20 s" },
    { R::time, 2000.0f, "2.00 s" },
    { R::time, 4999.0f, "5.00 s" }, // rounded to the nearest hundredth of a second
    { R::time, 1005.0f, "1.00 s" }, // 1.005 in single precision lies just below 1.005
    { R::time, 5000.0f, "5.00 s" },

    { R::frequency, 20.0f, "20.00 Hz" },
    { R::frequency, 800.0f, "800.00 Hz" },
    { R::frequency, 999.99f, "999.99 Hz" },
    { R::frequency, 1000.0f, "1.00 kHz" },
    { R::frequency, 1500.0f, "1.50 kHz" },
    { R::frequency, 12000.0f, "12.00 kHz" },

    { R::percentage, 0.0f, "0.00 %" },
    { R::percentage, 70.0f, "70.00 %" },
    { R::percentage, 100.0f, "100.00 %" },
    { R::percentage, -25.5f, "-25.50 %" },
    { R::percentage, 0.001f, "0.00 %" },

    { R::percentageWithZeroText, 0.0f, "0 %" },
    { R::percentageWithZeroText, 0.004f, "0 %" },
    { R::percentageWithZeroText, -0.004f, "0 %" },
    { R::percentageWithZeroText, 0.01f, "0.01 %" },
    { R::percentageWithZeroText, -0.01f, "-0.01 %" },
    { R::percentageWithZeroText, 0.0051f, "0.01 %" },
    { R::percentageWithZeroText, 60.0f, "60.00 %" },
    { R::percentageWithZeroText, -100.0f, "-100.00 %" },

    { R::level, 0.0f, "0 dB" },
    { R::level, -0.004f, "0 dB" },
    { R::level, 0.01f, "0.01 dB" },
    { R::level, -0.01f, "-0.01 dB" },
    { R::level, -3.0f, "-3.00 dB" },
    { R::level, -12.0f, "-12.00 dB" },
    { R::level, 12.0f, "12.00 dB" },
};
} // namespace

TEST (EditorValueText, FollowsItsRuleWithUnitsThresholdsAndZeroTexts)
{
    for (const auto& c : valueTextCases)
        EXPECT_EQ (valueText (c.rule, c.value, noteNames), juce::String (c.expected))
            << "rule " << (int) c.rule << ", value " << c.value;
}
