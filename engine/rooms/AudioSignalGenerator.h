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

// One oscillator step: the wave at the current phase, a quarter cycle later, and both
// negated, so a room can drive two lines in quadrature from one oscillator.
struct LfoOutput
{
    double normal = 0.0;
    double inverted = 0.0;
    double quadrature = 0.0;
    double quadratureInverted = 0.0;
};

// Something that yields one LfoOutput per call at a given sample rate.
class IAudioSignalGenerator
{
public:
    virtual ~IAudioSignalGenerator() = default;

    virtual bool reset (double sampleRate) = 0;
    virtual LfoOutput renderOutput() = 0;
};
