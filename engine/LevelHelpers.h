#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

// Level helpers shared by the processor's gain stages and the engine. The rounding of
// every step is deliberate: the sound is defined to the last bit.

// Limits to [-1, 1], then the cubic 1.5c - 0.5c^3 in double precision.
inline float softClip (float x) noexcept
{
    const float c = std::max (std::min (x, 1.0f), -1.0f);
    const double cd = c;
    const auto y = (float) ((1.5 * cd) - (((0.5 * cd) * cd) * cd));
    return y < -1.0f ? -1.0f : std::min (y, 1.0f);
}

// 10^(0.05 dB) in single precision, with -100 dB and below giving silence.
inline float decibelGain (float decibels) noexcept
{
    return juce::Decibels::decibelsToGain (decibels);
}

// The same rule carried out entirely in double precision.
inline double decibelGainDouble (double decibels) noexcept
{
    return juce::Decibels::decibelsToGain (decibels);
}
