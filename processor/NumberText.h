#pragma once

#include <juce_core/juce_core.h>

// Reading numbers from text that comes from outside: saved states and typed values.
// The framework's reader gathers an exponent's digits in an int without a bound, so a
// text such as "1e99999999999" overflows it. Any exponent of more than five significant
// digits already means infinity or zero, so such an exponent is read as 99999, which
// gives the same number and stays inside the int.

// The text's leading number as the framework reads it once its exponent is so bounded
// (0 when it has none). It reads no further than the number at the text's start, so its
// time is linear in the length of that part.
double leadingNumber (const juce::String& text);
