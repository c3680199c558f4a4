#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// softClip on four lanes, for the engine and the processor's gain stages, with the
// scalar version's rounding and comparisons: the limits take the same operand on ties
// and on a value that is not a number, and the cubic runs in double precision two
// lanes at a time.
inline __m128 softClipLanes (__m128 x) noexcept
{
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 minusOne = _mm_set1_ps (-1.0f);
    const __m128 c = _mm_max_ps (minusOne, _mm_min_ps (one, x));

    const auto cubic = [] (__m128d cd)
    {
        const __m128d half = _mm_mul_pd (_mm_set1_pd (0.5), cd);
        return _mm_sub_pd (_mm_mul_pd (_mm_set1_pd (1.5), cd), _mm_mul_pd (_mm_mul_pd (half, cd), cd));
    };

    const __m128 low = _mm_cvtpd_ps (cubic (_mm_cvtps_pd (c)));
    const __m128 high = _mm_cvtpd_ps (cubic (_mm_cvtps_pd (_mm_movehl_ps (c, c))));
    const __m128 y = _mm_movelh_ps (low, high);
    return _mm_max_ps (minusOne, _mm_min_ps (one, y));
}
#endif
