#pragma once

#include "engine/LevelHelpers.h"
#include "engine/ValueCache.h"

// The colour stage saturates: the driven signal, weighted by the stage's amount, is
// added to the signal, and the sum saturates once more. The second saturation is heard
// at every amount, so with no colour mix the stage is a plain saturation.
class ColourStage
{
public:
    // The drive, 0 to +12 dB; worked out once per change of the colour control.
    float driveFor (float gainColor) noexcept
    {
        return driveCache.get (gainColor, [] (float value) { return decibelGain (value / 100.0f * 12.0f); });
    }

    static float apply (float spaced, float amount, float drive) noexcept
    {
        const float driven = saturate (drive * spaced) * amount + spaced;
        return saturate (driven);
    }

    template <typename Floats>
    static Floats applyLanes (Floats spaced, Floats amount, Floats drive) noexcept
    {
        return saturateLanes (saturateLanes (drive * spaced) * amount + spaced);
    }

private:
    ValueCache<float, float> driveCache;
};
