#pragma once

#include "engine/LevelHelpers.h"
#include "engine/Rotation.h"

#include <cmath>

// A bipolar mix (-100..100) acts in the half of the rotation cycle its sign picks, with
// its magnitude as the depth at the centre of that half.
inline float gatedAmount (float bipolarMix, Rotation::GateWeights weights) noexcept
{
    const float weight = bipolarMix >= 0.0f ? weights.positive : weights.negative;
    return softClip (std::abs (bipolarMix) / 100.0f * weight);
}

// gatedAmount of four mixes at once.
template <typename Floats>
Floats gatedAmountLanes (Floats bipolarMixes, Rotation::GateWeights weights) noexcept
{
    const auto weight = select (bipolarMixes >= Floats::broadcast (0.0f), Floats::broadcast (weights.positive),
                                Floats::broadcast (weights.negative));
    return softClipLanes (abs (bipolarMixes) / Floats::broadcast (100.0f) * weight);
}
