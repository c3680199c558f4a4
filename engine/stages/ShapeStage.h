#pragma once

#include "engine/LevelHelpers.h"
#include "engine/Rotation.h"
#include "engine/ValueCache.h"

#include <cmath>

// The shape stage lowers the level along the rotation, linearly in decibels: in the
// shaped half (the middle half for a positive shape, the outer half for a negative one)
// by (2 - |t|) x depth, reaching twice the depth where the sound passes the centre; in the
// other half by |t| x depth. Both halves meet at the depth at the sides, so the level
// never jumps.
class ShapeStage
{
public:
    // The depth at full shape, reached at the sides of the cycle.
    static constexpr float fullDepthDb = -12.0f;

    struct Gains
    {
        bool inShapedHalf;
        float depthGain;
        double slopeGain;
    };

    // The gains for a shape value at the rotation's current place. The power functions
    // run only when their decibels change.
    Gains gainsFor (float shape, const Rotation& rotation) noexcept
    {
        const float depth = std::abs (shape) / 100.0f * fullDepthDb;
        const bool middle = rotation.inMiddleHalf();
        const bool inShapedHalf = shape >= 0.0f ? middle : ! middle;
        const double t = std::abs (rotation.getTriangle());

        const auto slopeGain = [this] (double decibels)
        { return slopeGainCache.get (decibels, [] (double value) { return decibelGainDouble (value); }); };

        if (inShapedHalf)
            return { true, depthGainCache.get (depth, [] (float value) { return decibelGain (value); }),
                     slopeGain ((1.0 - t) * (double) depth) };

        return { false, 1.0f, slopeGain (t * (double) depth) };
    }

    static float apply (float panned, const Gains& gains) noexcept
    {
        if (gains.inShapedHalf)
            return softClip ((float) ((double) (panned * gains.depthGain) * gains.slopeGain));

        return softClip ((float) ((double) panned * gains.slopeGain));
    }

private:
    ValueCache<float, float> depthGainCache;
    ValueCache<double, double> slopeGainCache;
};
