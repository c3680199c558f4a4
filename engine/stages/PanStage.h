#pragma once

#include "engine/LevelHelpers.h"

#include <cmath>

// The pan stage. Towards triangle -1 the right side moves over into the left channel
// until the left carries both and the right nothing; towards +1 the left moves into the
// right in the same way; at 0 each side keeps its own. Even channels are left channels.
// The result is 12 dB down, which leaves the later stages their headroom.
inline float panStage (bool isLeft, double triangle, float left, float right) noexcept
{
    const double l = left;
    const double r = right;
    double panned;

    if (triangle < 0.0)
        panned = isLeft ? std::abs (triangle) * r + l : (1.0 - std::abs (triangle)) * r;
    else
        panned = isLeft ? (1.0 - triangle) * l : triangle * l + r;

    return (float) panned * FixedGain::minus12dB;
}
