#pragma once

// One oscillator step: the wave at the current phase, a quarter cycle later, and both
// negated, so a room can drive two lines in quadrature from one oscillator.
struct LfoOutput
{
    double normal = 0.0;
    double inverted = 0.0;
    double quadrature = 0.0;
    double quadratureInverted = 0.0;
};
