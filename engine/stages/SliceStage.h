#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The slice stage gates the signal rhythmically: the gate flips every slice time, and
// one smoother shared by all channels ramps the gated signal in 1 ms, so the gate clicks
// neither open nor shut. With the gate open the smoother trails the signal.
class SliceStage
{
public:
    void prepare (double smootherRate)
    {
        smoother.reset (smootherRate, 0.001);
        smoother.setTargetValue (0.0f);
    }

    // The gate open with its count at zero, as a stopped transport leaves it.
    void restart() noexcept
    {
        counter = 0;
        gateClosed = false;
    }

    bool isGateClosed() const noexcept { return gateClosed; }
    int getCounter() const noexcept { return counter; }

    // Before a playing sample's channels: the gate flips once the count passes the slice
    // time in samples.
    void clock (float sliceTimeMs, float sampleRate) noexcept
    {
        if (counter > (int) (sliceTimeMs / 1000.0f * sampleRate))
        {
            counter = 0;
            gateClosed = ! gateClosed;
        }
    }

    // After a playing sample's channels.
    void count() noexcept { ++counter; }

    // Each channel in turn sets its own target and takes one step of the shared smoother.
    float apply (float bent, float amount) noexcept
    {
        smoother.setTargetValue (gateClosed ? 0.0f : bent);
        const float smoothed = smoother.getNextValue();
        return (1.0f - amount) * bent + smoothed * amount;
    }

private:
    int counter = 0;
    bool gateClosed = false;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoother { 0.0f };
};
