#pragma once

#include "engine/LevelHelpers.h"
#include "engine/ValueCache.h"

// The space stage mixes the shaped signal with its echo and with the room's response to
// the block. One control sets all three of its levels: the echo's feedback, the echo and
// the room, each lower the less space there is.
class SpaceStage
{
public:
    struct Levels
    {
        float echoFeedback, echo, room;
    };

    static Levels levelsOf (float space) noexcept
    {
        const float s = 1.0f - space / 100.0f;
        return { decibelGain (s * -24.0f - 6.0f), decibelGain (s * -24.0f), decibelGain (s * -18.0f) };
    }

    // The levels change only with the space control, so they are worked out once per change.
    Levels levelsFor (float space) noexcept { return levelsCache.get (space, levelsOf); }

    // The sum before the stage's soft clip: the room 6 dB down, the shaped signal with its
    // echo 12 dB down, and the shaped signal once more at full level.
    static float sum (float room, float shaped, float echo, const Levels& levels) noexcept
    {
        return (FixedGain::minus6dB * room * levels.room)
               + ((FixedGain::minus12dB * (echo + shaped) * levels.echo) + shaped);
    }

    // The stage ends in a soft clip of the sum; the run loop clips four sums at a time.
    static float clip (float sum) noexcept { return softClip (sum); }

    template <typename Floats>
    static Floats clipLanes (Floats sums) noexcept
    {
        return softClipLanes (sums);
    }

private:
    ValueCache<float, Levels> levelsCache;
};
