#include "engine/rooms/LFO.h"

#include <cmath>
#include <cstring>

namespace
{
// Pi as a float, widened: the sine is taken of the phase scaled by this value, which
// puts phase 0 a hair off the zero crossing (sin gives -8.74e-8 there).
constexpr double floatPi = (double) 3.14159265358979323846f;

double waveAt (LfoWaveform waveform, double cyclePhase) noexcept
{
    switch (waveform)
    {
        case LfoWaveform::sine: return std::sin (-(2.0 * cyclePhase * floatPi - floatPi));
        case LfoWaveform::triangle: return std::abs (2.0 * cyclePhase - 1.0) * 2.0 - 1.0;
        case LfoWaveform::saw: return 2.0 * cyclePhase - 1.0;
    }

    return 0.0;
}
} // namespace

bool LFO::reset (double newSampleRate)
{
    sampleRate = newSampleRate;
    phaseIncrement = incrementFor (parameters.frequencyHz);
    phase = 0.0;
    quadraturePhase = 0.25;
    return true;
}

void LFO::setParameters (const LfoParameters& newParameters)
{
    // A NaN compares unequal, so it is always taken up (and turned into a still phase).
    if (! (newParameters.frequencyHz == parameters.frequencyHz))
        phaseIncrement = incrementFor (newParameters.frequencyHz);

    parameters = newParameters;
}

double LFO::incrementFor (double frequencyHz) const noexcept
{
    // Without a usable rate (never reset, or reset with 0) the oscillator holds its
    // phase instead of racing off to infinity; a NaN frequency does the same.
    const double increment = frequencyHz / sampleRate;
    return std::isfinite (increment) ? increment : 0.0;
}

bool LFO::isInStepWith (const LFO& other) const noexcept
{
    // Bit patterns, not values: 0 and -0 or two NaNs must not count as the same state.
    auto same = [] (const auto& a, const auto& b) { return std::memcmp (&a, &b, sizeof (a)) == 0; };

    return same (parameters.waveform, other.parameters.waveform)
           && same (parameters.frequencyHz, other.parameters.frequencyHz) && same (sampleRate, other.sampleRate)
           && same (phase, other.phase) && same (phaseIncrement, other.phaseIncrement)
           && same (quadraturePhase, other.quadraturePhase);
}

LfoOutput LFO::renderOutput()
{
    double p = phase;

    // One wrap per call keeps the phase in range while the step is under a cycle. A step
    // of a cycle or more (frequency at or beyond the sample rate) needs the rest folded
    // in too, or the phase would creep away and the triangle leave [-1, 1].
    if (phaseIncrement > 0.0)
    {
        if (p >= 1.0)
        {
            p -= 1.0;

            if (p >= 1.0)
                p -= std::floor (p);
        }
    }
    else if (phaseIncrement < 0.0)
    {
        if (p <= 0.0)
        {
            p += 1.0;

            // Running downward the phase lives in (0, 1]: 0 folds to 1.
            if (p <= 0.0)
                p = p - std::ceil (p) + 1.0;
        }
    }

    double q = p + 0.25;

    if (q >= 1.0)
        q -= 1.0;

    quadraturePhase = q;

    LfoOutput output;
    output.normal = waveAt (parameters.waveform, p);
    output.quadrature = waveAt (parameters.waveform, q);
    output.inverted = -output.normal;
    output.quadratureInverted = -output.quadrature;

    phase = p + phaseIncrement;
    return output;
}
