/*
 * Builds a control's label text from its value under a display rule, switching to seconds or
 * kilohertz from 1000 on.
 */
#include "editor/ValueTexts.h"

namespace
{
// Strictly inside +-0.005, where two decimals would print 0.00 or -0.00.
bool roundsToZero (float value)
{
    const auto v = (double) value;
    return v > -0.005 && v < 0.005;
}

juce::String twoDecimals (float value) { return juce::String (value, 2); }
} // namespace

juce::String valueText (ValueTextRule rule, float value, const juce::StringArray& syncNoteLabels)
{
    switch (rule)
    {
        // The value is truncated to an index; an out-of-range index gives an empty string.
        case ValueTextRule::noteName: return syncNoteLabels[(int) value];

        case ValueTextRule::time:
            // The time parameters move in whole milliseconds.
            if (value < 1000.0f)
                return juce::String ((int) value) + " ms";
            // For example, 1200 ms gives 1.20 s.
            return twoDecimals (value / 1000.0f) + " s";

        case ValueTextRule::frequency:
            if (value < 1000.0f)
                return twoDecimals (value) + " Hz";
            return twoDecimals (value / 1000.0f) + " kHz";

        case ValueTextRule::percentage: return twoDecimals (value) + " %";

        case ValueTextRule::percentageWithZeroText:
            // For example, -0.003 shows as "0 %" instead of "-0.00 %".
            return roundsToZero (value) ? juce::String ("0 %") : twoDecimals (value) + " %";

        case ValueTextRule::level: return roundsToZero (value) ? juce::String ("0 dB") : twoDecimals (value) + " dB";
    }

    // Only a rule value outside the enum's members gets here, and it shows nothing.
    return {};
}
