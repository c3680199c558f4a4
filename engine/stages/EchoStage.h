#pragma once

#include "engine/LinearDelayLine.h"

// The echo stage: a feedback line that repeats the shaped signal every echo time, each
// repeat lower by the feedback gain the space control sets. The line is read before it
// is written, so what comes back is the line's input from one echo time earlier.
class EchoStage
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec, int capacity)
    {
        line.prepare (spec);
        line.setMaximumDelayInSamples (capacity);
        delayTarget = -1.0f;
    }

    void reset() noexcept { line.reset(); }

    // The echo time in samples: a note length at the stored tempo, or a free time in ms.
    static float delayInSamples (bool synced, float noteBeats, float storedBpm, float freeMs, float sampleRate) noexcept
    {
        const float seconds = synced ? (60.0f / storedBpm) * noteBeats : freeMs / 1000.0f;
        return seconds * sampleRate;
    }

    // The line clamps times beyond its ten seconds; a time that has not changed is not
    // set again.
    void setDelay (float samples) noexcept
    {
        if (samples != delayTarget)
        {
            line.setDelay (samples);
            delayTarget = samples;
        }
    }

    float getDelay() const noexcept { return line.getDelay(); }
    int getCapacity() const noexcept { return line.getMaximumDelayInSamples(); }

    // Returns the echo e and feeds feedback x (e + shaped) back into the line.
    float process (int channel, float shaped, float feedback) noexcept
    {
        const float echo = line.popSample (channel);
        line.pushSample (channel, feedback * (echo + shaped));
        return echo;
    }

private:
    LinearDelayLine line;
    float delayTarget = -1.0f;
};
