#pragma once

#include "engine/LevelHelpers.h"
#include "engine/LinearDelayLine.h"

#include <cmath>

// The width stage adds the mono signal of 12 ms earlier, 3 dB down, in phase on the left
// channels and inverted on the right ones. The pan control thins it on one side: a
// positive pan on the left, a negative one on the right.
class WidthStage
{
public:
    static constexpr float delaySeconds = 0.012f;

    // The amount and the width signal's scale on each side; the side that is not thinned
    // keeps a scale of exactly 1, which leaves its signal as it is.
    struct Controls
    {
        float amount;
        float leftScale, rightScale;
    };

    // A pan that is not a number thins neither side.
    static Controls controlsFor (float widthPan, float amount) noexcept
    {
        const float thinning = 1.0f - std::abs (widthPan) / 100.0f;
        return { amount, widthPan > 0.0f ? thinning : 1.0f, widthPan <= 0.0f ? thinning : 1.0f };
    }

    void prepare (const juce::dsp::ProcessSpec& spec, int capacity, float sampleRate, bool usableRate)
    {
        line.prepare (spec);
        line.setMaximumDelayInSamples (capacity);
        line.setDelay (usableRate ? delaySeconds * sampleRate : 0.0f);
    }

    void reset() noexcept { line.reset(); }

    float getDelay() const noexcept { return line.getDelay(); }
    int getCapacity() const noexcept { return line.getMaximumDelayInSamples(); }

    // Every channel's line takes the same mono sample before any channel reads it back.
    void feed (int numChannels, float mono) noexcept
    {
        for (int channel = 0; channel < numChannels; ++channel)
            line.pushSample (channel, mono);
    }

    float apply (int channel, float coloured, const Controls& controls) noexcept
    {
        const bool isLeft = (channel % 2) == 0;

        float side = line.popSample (channel);
        if (! isLeft)
            side = -side;
        side = side * FixedGain::minus3dB;
        side = side * (isLeft ? controls.leftScale : controls.rightScale);
        return coloured + side * controls.amount;
    }

private:
    LinearDelayLine line;
};
