#pragma once

#include "engine/Lanes.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>

// Level helpers shared by the processor's gain stages and the engine. The rounding of
// every step is deliberate: the sound is defined to the last bit. Each helper that also
// runs on lanes has its lane twin beside it, which gives every lane the one-value bits.

// Limits to [-1, 1], then the cubic 1.5c - 0.5c^3 in double precision.
inline float softClip (float x) noexcept
{
    const float c = std::max (std::min (x, 1.0f), -1.0f);
    const double cd = c;
    const auto y = (float) ((1.5 * cd) - (((0.5 * cd) * cd) * cd));
    return y < -1.0f ? -1.0f : std::min (y, 1.0f);
}

// The limits take the same operand as the one-value code on ties and on a value that is
// not a number; the cubic runs in double precision, two lanes at a time.
template <typename Floats>
Floats softClipLanes (Floats x) noexcept
{
    const auto one = Floats::broadcast (1.0f);
    const auto minusOne = Floats::broadcast (-1.0f);
    const auto c = max (minusOne, min (one, x));

    const auto cubic = [] (auto cd)
    {
        using Doubles = decltype (cd);
        const auto half = Doubles::broadcast (0.5) * cd;
        return Doubles::broadcast (1.5) * cd - (half * cd) * cd;
    };

    const auto y = Floats::fromDoubles (cubic (c.lowerAsDoubles()), cubic (c.upperAsDoubles()));
    return max (minusOne, min (one, y));
}

// The saturation of the colour stage: the framework's rational tanh approximation.
inline float saturate (float x) noexcept { return juce::dsp::FastMathApproximations::tanh (x); }

// saturate on every lane, with its nesting and rounding kept.
template <typename Floats>
Floats saturateLanes (Floats x) noexcept
{
    const auto c = [] (float value) { return Floats::broadcast (value); };
    const auto x2 = x * x;
    const auto numerator = x * (c (135135.0f) + x2 * (c (17325.0f) + x2 * (c (378.0f) + x2)));
    const auto denominator = c (135135.0f) + x2 * (c (62370.0f) + x2 * (c (3150.0f) + c (28.0f) * x2));
    return numerator / denominator;
}

// 10^(0.05 dB) in single precision, with -100 dB and below giving silence.
inline float decibelGain (float decibels) noexcept { return juce::Decibels::decibelsToGain (decibels); }

// The same rule carried out entirely in double precision.
inline double decibelGainDouble (double decibels) noexcept { return juce::Decibels::decibelsToGain (decibels); }

// The fixed levels of the chain, each the single-precision decibel gain of its level.
namespace FixedGain
{
inline const float minus12dB = decibelGain (-12.0f);
inline const float minus6dB = decibelGain (-6.0f);
inline const float minus3dB = decibelGain (-3.0f);
} // namespace FixedGain
