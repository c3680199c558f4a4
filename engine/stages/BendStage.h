#pragma once

#include "engine/LinearDelayLine.h"
#include "engine/ValueCache.h"

#include <cmath>
#include <vector>

// The bend stage plays the signal through a delay that the rotation sweeps: 0 at phase
// 0, rising along a raised cosine to the range's share of 100 ms at phase 0.5, and back.
class BendStage
{
public:
    static constexpr float longestDelaySeconds = 0.1f;

    void prepare (const juce::dsp::ProcessSpec& spec, int capacity)
    {
        line.prepare (spec);
        line.setMaximumDelayInSamples (capacity);
        newestInput.assign (spec.numChannels, 0.0f);
        delayTarget = -1.0f;
    }

    void reset() noexcept
    {
        line.reset();
        std::fill (newestInput.begin(), newestInput.end(), 0.0f);
    }

    int getCapacity() const noexcept { return line.getMaximumDelayInSamples(); }

    // The delay in samples for the rotation's phase and the range in percent.
    float delayFor (double phase, float sampleRate, float bendRange) noexcept
    {
        const float p = juce::jlimit (0.0f, 1.0f, (float) phase);
        const float sweep = sweepCache.get (
            p, [] (float position)
            { return 0.5f * std::sin ((2.0f * position - 0.5f) * juce::MathConstants<float>::pi) + 0.5f; });

        return sweep * ((sampleRate * longestDelaySeconds) * (bendRange / 100.0f));
    }

    // Reads at the delay the previous call set, then sets this call's delay for the next
    // read. The sign of the mix plays no part: amount is its magnitude as a fraction.
    float apply (int channel, float widened, float delay, float amount) noexcept
    {
        const float lineValue = line.popSample (channel);
        const float delayRead = line.getDelay();

        // The line is read before it is written, so below one sample it would reach back
        // to its oldest content. There the delay runs between this input and the newest
        // one instead, which makes a zero delay (and a zero range) a clean pass-through.
        const float delayed =
            delayRead >= 1.0f ? lineValue : widened + delayRead * (newestInput[(size_t) channel] - widened);

        if (delay != delayTarget)
        {
            line.setDelay (delay);
            delayTarget = delay;
        }

        line.pushSample (channel, widened);
        newestInput[(size_t) channel] = widened;

        return (1.0f - amount) * widened + delayed * amount;
    }

private:
    LinearDelayLine line;

    // The newest input of each channel's line, for delays shorter than one sample.
    std::vector<float> newestInput;
    float delayTarget = -1.0f;
    ValueCache<float, float> sweepCache;
};
