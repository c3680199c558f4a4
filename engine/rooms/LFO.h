#pragma once

#include "engine/rooms/IAudioSignalGenerator.h"
#include "engine/rooms/LfoParameters.h"

// Phase-accumulator oscillator that moves the delay times of the reverb rooms.
// Copyable with its whole state, so a list of them may reallocate freely.
class LFO final : public IAudioSignalGenerator
{
public:
    LFO() = default;
    ~LFO() override = default;

    // Restarts at phase 0 for the given rate. Returns true.
    bool reset (double newSampleRate) override;

    // Takes effect at the next renderOutput; the phase carries on where it was.
    void setParameters (const LfoParameters& newParameters);
    LfoParameters getParameters() const { return parameters; }

    // The values at the current phase, then one step forward.
    LfoOutput renderOutput() override;

    // True when this oscillator holds exactly the other's state, bit for bit, so that
    // both would render the same values from here on.
    bool isInStepWith (const LFO& other) const noexcept;

private:
    double incrementFor (double frequencyHz) const noexcept;

    LfoParameters parameters;
    double sampleRate = 0.0;
    double phase = 0.0;
    double phaseIncrement = 0.0;
    double quadraturePhase = 0.0;
};
