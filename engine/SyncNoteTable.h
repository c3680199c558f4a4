#pragma once

#include <array>

// Tempo-synced note values, by index: triplet, straight and dotted for each value
// from 1/64 to 1/2, then one and two bars. Lengths are in quarter-note beats.
namespace SyncNoteTable
{
constexpr int numNotes = 20;

// clang-format off
constexpr std::array<float, numNotes> beats {
    1.0f / 24.0f, 1.0f / 16.0f, 3.0f / 32.0f,   // 1/64 T, 1/64, 1/64 D
    1.0f / 12.0f, 1.0f / 8.0f,  3.0f / 16.0f,   // 1/32 T, 1/32, 1/32 D
    1.0f / 6.0f,  1.0f / 4.0f,  3.0f / 8.0f,    // 1/16 T, 1/16, 1/16 D
    1.0f / 3.0f,  1.0f / 2.0f,  3.0f / 4.0f,    // 1/8 T,  1/8,  1/8 D
    2.0f / 3.0f,  1.0f,         3.0f / 2.0f,    // 1/4 T,  1/4,  1/4 D
    4.0f / 3.0f,  2.0f,         3.0f,           // 1/2 T,  1/2,  1/2 D
    4.0f,         8.0f                          // 1 BAR,  2 BARS
};
// clang-format on

// A note-value parameter is a float 0..19 truncated toward zero. Values outside the
// table (only reachable by writing the engine's fields directly) are held at its ends.
constexpr int indexFor (float noteValue) noexcept
{
    if (! (noteValue >= 0.0f))
        return 0;

    return noteValue >= (float) numNotes ? numNotes - 1 : (int) noteValue;
}
} // namespace SyncNoteTable
