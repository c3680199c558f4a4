#pragma once

#include <juce_core/juce_core.h>

// How a control's label shows its parameter's value while it is dragged or edited.
enum class ValueTextRule
{
    noteName,               // index into the sync note names: "1 BAR"
    time,                   // milliseconds, seconds from 1000 on: "200 ms", "1.20 s"
    frequency,              // hertz, kilohertz from 1000 on: "800.00 Hz", "1.50 kHz"
    percentage,             // "70.00 %", "0.00 %"
    percentageWithZeroText, // as percentage, but "0 %" around zero
    level                   // "-3.00 dB", "0 dB" around zero
};

juce::String valueText (ValueTextRule rule, float value, const juce::StringArray& syncNoteLabels);
