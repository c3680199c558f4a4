#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// The rotation oscillator. Its phase runs from 0 to 1 once per rotation period; its
// triangle (-1 at phase 0.25, +1 at 0.75, 0 at 0 and 0.5) pans the image, and the shape
// stage and the bipolar mixes follow the same cycle.
class Rotation
{
public:
    double getPhase() const noexcept { return phase; }
    double getTriangle() const noexcept { return triangle; }

    // Puts the oscillator at a place in its cycle.
    void placeAt (double newPhase, double newTriangle) noexcept
    {
        phase = newPhase;
        triangle = newTriangle;
    }

    // A stopped transport starts the cycle again; the triangle keeps its last value until
    // the next step.
    void restartCycle() noexcept { phase = 0.0; }

    // One sample's step through the cycle.
    void advance (double increment) noexcept
    {
        phase += increment;

        if (phase >= 1.0)
        {
            phase -= 1.0;

            // Only an absurd rate steps more than a whole cycle per sample. Subtracting one
            // at a time would take as many steps as the increment is large (forever, once
            // one no longer changes the phase); the fraction is what those steps leave.
            if (phase >= 1.0)
                phase = wholeCyclesRemoved (phase);
        }

        // 2 pi and 2 / pi as floats, widened: the triangle's corners sit where these
        // constants put them, to the last bit.
        triangle = std::asin (std::sin ((phase + 0.5) * (double) juce::MathConstants<float>::twoPi))
                   * (double) (2.0f / juce::MathConstants<float>::pi);
    }

    // The phase step of one sample: tempo-synced to a note length, or a free period.
    static double syncedIncrement (float blockBpm, float noteBeats, float sampleRate) noexcept
    {
        const float period = (60.0f / blockBpm) * noteBeats;
        return 1.0 / ((double) period * (double) sampleRate);
    }

    static double freeIncrement (float periodMs, float sampleRate) noexcept
    {
        return 1.0 / (((double) periodMs / 1000.0) * (double) sampleRate);
    }

    // The half cycle around phase 0.5, both ends excluded.
    bool inMiddleHalf() const noexcept { return 0.25 < phase && phase < 0.75; }

    // How much a bipolar mix acts now: 1 - |triangle| in the half cycle that its sign
    // picks (positive: the middle half), 0 in the other half.
    struct GateWeights
    {
        float positive, negative;
    };

    GateWeights gateWeights() const noexcept
    {
        const float weight = (float) (1.0 - std::abs (triangle));
        return inMiddleHalf() ? GateWeights { weight, 0.0f } : GateWeights { 0.0f, weight };
    }

private:
    // The fractional part of a phase, as repeated subtraction of 1 leaves it: exact below
    // 2^53, where every such subtraction is exact. Beyond that no fraction is left, and an
    // infinite phase has none to keep, so both start the cycle again.
    static double wholeCyclesRemoved (double value) noexcept
    {
        return std::isfinite (value) ? value - std::floor (value) : 0.0;
    }

    double phase = 0.0;
    double triangle = 0.0;
};
