#pragma once

#include "engine/LinearDelayLine.h"
#include "engine/Lfo.h"
#include "engine/ReverbProcessorBase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

// What every room shares: its lines, the feedback low-pass, one oscillator per channel,
// the parameter handling and the per-block frame. A room supplies its line times and
// runs its own chain of sections inside runFrame.
//
// The arithmetic is fixed to the bit: section sums and products are formed in double
// from float operands and rounded once; the delay times in float, except the times
// with a fraction of a millisecond, which are formed in double and rounded once.
template <std::size_t NumLines>
class DelayNetworkRoom : public ReverbProcessorBase
{
public:
    using DelayLine = LinearDelayLine;
    static constexpr std::size_t numLines = NumLines;

    void prepare (const juce::dsp::ProcessSpec& spec) override
    {
        // A rate the room cannot run at (below 1 Hz, NaN, too large for an int) is kept
        // as 0, and process then renders silence until a usable prepare.
        sampleRate = (spec.sampleRate >= 1.0 && spec.sampleRate < 2147483648.0) ? (int) spec.sampleRate : 0;
        filterSampleRate = spec.sampleRate;

        for (auto& line : delayLines)
            line.prepare (spec);

        feedbackFilter.prepare (spec);
        feedbackFilter.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);

        lfoParameters = { LfoWaveform::sine, 0.25 };
        lfos.resize (spec.numChannels);

        for (auto& lfo : lfos)
        {
            lfo.setParameters (lfoParameters);
            lfo.reset (spec.sampleRate);
        }

        reset();
    }

    // Silences the lines and the feedback low-pass. The last fed-back value of each
    // channel stays and enters the next sample; the oscillators keep running.
    void reset() override
    {
        for (auto& line : delayLines)
            line.reset();

        feedbackFilter.reset();
    }

    RoomParameters* getParameters() override { return &parameters; }

    void setParameters (const RoomParameters& newParameters) override
    {
        // The stored size is the transformed one, so handing the same block twice
        // copies it again; only the untouched constructor block returns early.
        if (newParameters.cutoffHz == parameters.cutoffHz
            && newParameters.feedback == parameters.feedback
            && newParameters.spare == parameters.spare
            && newParameters.modDepth == parameters.modDepth
            && newParameters.modRateHz == parameters.modRateHz
            && newParameters.size == parameters.size)
            return;

        parameters = newParameters;
        parameters.size = newParameters.size * 1.5f + 0.25f;
    }

    // Read access for tests and tools.
    const DelayLine& getDelayLine (std::size_t index) const { return delayLines[index]; }
    int getCapacity() const { return delayLines[0].getMaximumDelayInSamples(); }
    float getFedBackValue (std::size_t channel) const { return feedbackSamples[channel]; }

protected:
    DelayNetworkRoom (int capacity,
                      const std::array<double, NumLines>& lineTimesInMs,
                      const RoomParameters& initialParameters,
                      std::vector<float> offsets)
        : parameters (initialParameters),
          channelOffsets (std::move (offsets)),
          lineTimesMs (lineTimesInMs)
    {
        for (auto& line : delayLines)
            line.setMaximumDelayInSamples (capacity);
    }

    // Runs the frame over the block; chain (channel, x, inputSample) runs the room's
    // sections for one sample on x = input + fed-back value, sets the channel's entry of
    // outputSamples through the taps and returns the value to feed back.
    template <typename Chain>
    void runFrame (juce::AudioBuffer<float>& buffer, Chain&& chain)
    {
        juce::ScopedNoDenormals noDenormals;

        const int numChannels = buffer.getNumChannels();
        const int numSamples = buffer.getNumSamples();
        const int servedChannels = countServedChannels (numChannels);

        // A channel without lines, filter state or oscillator of its own has no room
        // sound: it gets silence rather than its dry input or another channel's state.
        for (int channel = servedChannels; channel < numChannels; ++channel)
            buffer.clear (channel, 0, numSamples);

        if (servedChannels == 0)
            return;

        const float samplesPerMs = (float) (sampleRate / 1000);
        const bool lowPassFeedback = updateFeedbackCutoff();

        for (int channel = 0; channel < servedChannels; ++channel)
        {
            const auto c = (std::size_t) channel;
            auto& oscillator = lfos[c];

            lfoParameters = oscillator.getParameters();
            lfoParameters.frequencyHz = (double) parameters.modRateHz;
            oscillator.setParameters (lfoParameters);

            // A line's delay is shared by all channels, hence set anew for every pass.
            setBaseDelays (samplesPerMs, channelOffsets[c]);

            IAudioSignalGenerator& generator = oscillator;
            float* samples = buffer.getWritePointer (channel);

            for (int n = 0; n < numSamples; ++n)
            {
                lfoOutput = generator.renderOutput();

                const float input = samples[n];
                const float fedBack = chain (channel, input + feedbackSamples[c], input);
                const float returned = parameters.feedback * fedBack;

                feedbackSamples[c] = lowPassFeedback ? feedbackFilter.processSample (channel, returned)
                                                     : returned;
                samples[n] = outputSamples[c];
            }
        }
    }

    // d = pop; y = d - g x; push (x + g y); gives y.
    float allPass (std::size_t line, int channel, double gain, float x)
    {
        auto& delayLine = delayLines[line];
        const float popped = delayLine.popSample (channel);
        const double difference = (double) popped - gain * (double) x;
        delayLine.pushSample (channel, (float) (gain * difference) + x);
        return (float) difference;
    }

    float delay (std::size_t line, int channel, float x)
    {
        auto& delayLine = delayLines[line];
        delayLine.pushSample (channel, x);
        return delayLine.popSample (channel);
    }

    // The outer line of a nested all-pass: open it, run the inner sections on `inner`,
    // then close it with their result. Its output is `output`.
    struct NestedEntry
    {
        float output;
        float inner;
    };

    NestedEntry openNested (std::size_t line, int channel, double gain, float x)
    {
        const float popped = delayLines[line].popSample (channel);
        const double difference = (double) popped - gain * (double) x;
        return { (float) difference, (float) (gain * difference) };
    }

    void closeNested (std::size_t line, int channel, float innerResult)
    {
        delayLines[line].pushSample (channel, innerResult);
    }

    // Moves a line around its base delay by up to 24 x modDepth samples at any rate. A
    // negative (or NaN) result leaves the line where it was.
    void modulate (std::size_t line, double oscillatorValue)
    {
        const auto moved = (float) ((double) baseDelays[line] + (oscillatorValue * 24.0) * (double) parameters.modDepth);

        if (moved >= 0.0f)
            setLineDelay (line, moved);
    }

    // Each tap rounds once, after the weighted value is added in double.
    void firstTap (int channel, double weight, float value)
    {
        outputSamples[(std::size_t) channel] = (float) (weight * (double) value);
    }

    void addTap (int channel, double weight, float value)
    {
        auto& accumulator = outputSamples[(std::size_t) channel];
        accumulator = (float) ((double) accumulator + weight * (double) value);
    }

    RoomParameters parameters;
    std::array<DelayLine, NumLines> delayLines;
    juce::dsp::FirstOrderTPTFilter<float> feedbackFilter;
    LfoParameters lfoParameters;
    LfoOutput lfoOutput;
    std::vector<LFO> lfos;
    std::array<float, NumLines> baseDelays {};
    std::vector<float> feedbackSamples { 0.0f, 0.0f };
    std::vector<float> outputSamples { 0.0f, 0.0f };
    std::vector<float> channelOffsets;
    int sampleRate = 44100;

private:
    int countServedChannels (int bufferChannels) const noexcept
    {
        if (sampleRate <= 0 || bufferChannels <= 0)
            return 0;

        const auto served = std::min ({ (std::size_t) bufferChannels, lfos.size(), feedbackSamples.size(),
                                        outputSamples.size(), channelOffsets.size() });
        return (int) served;
    }

    // Designs the feedback low-pass for this block's cutoff and says whether to use it.
    // At or above half the rate the design no longer gives a low-pass (at half it is a
    // marginally stable pass-through, above it the state runs away), so the fed-back
    // value goes back unfiltered, which is where the low-pass tends as the cutoff rises.
    // A negative or NaN cutoff closes the feedback path, as 0 Hz does.
    bool updateFeedbackCutoff()
    {
        const float cutoff = parameters.cutoffHz > 0.0f ? parameters.cutoffHz : 0.0f;

        if ((double) cutoff >= filterSampleRate * 0.5)
            return false;

        feedbackFilter.setCutoffFrequency (cutoff);
        return true;
    }

    void setBaseDelays (float samplesPerMs, float offset)
    {
        for (std::size_t line = 0; line < NumLines; ++line)
        {
            const double ms = lineTimesMs[line];
            float base;

            if (ms == std::floor (ms))
                base = samplesPerMs * (float) ms * parameters.size + offset;
            else
                base = (float) ((double) parameters.size * ((double) samplesPerMs * ms) + (double) offset);

            baseDelays[line] = base;
            setLineDelay (line, base);
        }
    }

    // Holds a delay within [0, capacity] before the line sees it; a NaN plays at 0, so
    // no read position can leave the buffer.
    void setLineDelay (std::size_t line, float delayInSamples)
    {
        auto& delayLine = delayLines[line];
        const auto capacity = (float) delayLine.getMaximumDelayInSamples();
        const float held = delayInSamples > 0.0f ? std::min (delayInSamples, capacity) : 0.0f;
        delayLine.setDelay (held);
    }

    std::array<double, NumLines> lineTimesMs;
    double filterSampleRate = 44100.0;
};
