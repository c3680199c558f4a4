#pragma once

#include <cstdint>

// Shape code of the room oscillators. Codes other than the three named ones are kept
// as given and render silence, so a stray value never produces a wild modulation.
enum class LfoWaveform : std::int32_t
{
    triangle = 0,
    sine = 1,
    saw = 2
};

struct LfoParameters
{
    LfoWaveform waveform = LfoWaveform::triangle;
    double frequencyHz = 0.0;
};
