#pragma once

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
//
// The lines compute what juce::dsp::DelayLine<float, Linear> computes. Every line of a
// room is pushed once and popped once per sample and channel, and all of them are
// cleared together, so their read and write positions always agree: one position per
// channel serves every line. Each channel keeps its own delay per line, which lets the
// channels run side by side, sample by sample, as two independent chains.
template <std::size_t NumLines>
class DelayNetworkRoom : public ReverbProcessorBase
{
public:
    static constexpr std::size_t numLines = NumLines;
    static constexpr int maxChannels = 2;

    // A line as tests and tools see it: the delay it played last for the last channel
    // of the last block, and its capacity.
    class DelayLine
    {
    public:
        float getDelay() const noexcept { return delay; }
        int getMaximumDelayInSamples() const noexcept { return capacity; }

    private:
        friend class DelayNetworkRoom;
        float delay = 0.0f;
        int capacity = 0;
    };

    void prepare (const juce::dsp::ProcessSpec& spec) override
    {
        // A rate the room cannot run at (below 1 Hz, NaN, too large for an int) is kept
        // as 0, and process then renders silence until a usable prepare.
        sampleRate = (spec.sampleRate >= 1.0 && spec.sampleRate < 2147483648.0) ? (int) spec.sampleRate : 0;
        filterSampleRate = spec.sampleRate;

        // No more than two channels are ever served, so no more are stored.
        storedChannels = std::min ((int) spec.numChannels, maxChannels);
        lineStorage.assign ((std::size_t) storedChannels * NumLines * (std::size_t) lineStride(), 0.0f);

        feedbackFilter.cutoffHz = -1.0f;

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
        std::fill (lineStorage.begin(), lineStorage.end(), 0.0f);
        positions.fill (0);
        feedbackFilter.states.fill (0.0f);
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
    int getCapacity() const { return lineLength - 2; }
    float getFedBackValue (std::size_t channel) const { return feedbackSamples[channel]; }

protected:
    DelayNetworkRoom (int capacity,
                      const std::array<double, NumLines>& lineTimesInMs,
                      const RoomParameters& initialParameters,
                      std::vector<float> offsets)
        : parameters (initialParameters),
          channelOffsets (std::move (offsets)),
          lineLength (std::max (4, capacity + 2)),
          lineTimesMs (lineTimesInMs)
    {
        for (auto& line : delayLines)
            line.capacity = lineLength - 2;
    }

    // One channel's pass over a block: its lines, their delays, its position and its
    // output accumulator. The chain runs its sections on it.
    class ChannelPass
    {
    public:
        // The oscillator values of the current sample.
        LfoOutput oscillator;

        // d = pop; y = d - g x; push (x + g y); gives y.
        float allPass (std::size_t line, double gain, float x) noexcept
        {
            const float popped = pop (line);
            const double difference = (double) popped - gain * (double) x;
            push (line, (float) (gain * difference) + x);
            return (float) difference;
        }

        float delay (std::size_t line, float x) noexcept
        {
            push (line, x);
            return pop (line);
        }

        // The outer line of a nested all-pass: open it, run the inner sections on
        // `inner`, then close it with their result. Its output is `output`.
        struct NestedEntry
        {
            float output;
            float inner;
        };

        NestedEntry openNested (std::size_t line, double gain, float x) noexcept
        {
            const float popped = pop (line);
            const double difference = (double) popped - gain * (double) x;
            return { (float) difference, (float) (gain * difference) };
        }

        void closeNested (std::size_t line, float innerResult) noexcept { push (line, innerResult); }

        // Moves a line around its base delay by up to 24 x modDepth samples at any rate.
        // A negative (or NaN) result leaves the line where it was.
        void modulate (std::size_t line, double oscillatorValue) noexcept
        {
            const auto moved = (float) ((double) baseDelays[line] + (oscillatorValue * 24.0) * modDepth);

            if (moved >= 0.0f)
                setDelay (line, moved);
        }

        // Each tap rounds once, after the weighted value is added in double.
        void firstTap (double weight, float value) noexcept { output = (float) (weight * (double) value); }
        void addTap (double weight, float value) noexcept { output = (float) ((double) output + weight * (double) value); }

    private:
        friend class DelayNetworkRoom;

        // Reads at the position plus the whole delay and the next older slot. Each line
        // keeps a copy of its slot 0 after its last slot, so the older slot needs no wrap.
        float pop (std::size_t line) noexcept
        {
            const float* data = lines[line];
            int index = position + whole[line];

            if (index >= length)
                index -= length;

            const float value1 = data[index];
            const float value2 = data[index + 1];
            return value1 + fraction[line] * (value2 - value1);
        }

        void push (std::size_t line, float value) noexcept
        {
            float* data = lines[line];
            data[position] = value;

            if (position == 0)
                data[length] = value;
        }

        void advance() noexcept { position = position == 0 ? length - 1 : position - 1; }

        // Holds a delay within [0, capacity]; a NaN plays at 0, so no read position can
        // leave the buffer. A held delay is never negative, so truncation is its floor.
        void setDelay (std::size_t line, float delayInSamples) noexcept
        {
            const float held = delayInSamples > 0.0f ? std::min (delayInSamples, capacity) : 0.0f;
            delays[line] = held;
            whole[line] = (int) held;
            fraction[line] = held - (float) whole[line];
        }

        std::array<float*, NumLines> lines {};
        std::array<int, NumLines> whole {};
        std::array<float, NumLines> fraction {};
        std::array<float, NumLines> delays {};
        std::array<float, NumLines> baseDelays {};
        int position = 0;
        int length = 4;
        float capacity = 2.0f;
        double modDepth = 0.0;
        float output = 0.0f;
    };

    // Runs the frame over the block; chain (pass, x, inputSample) runs the room's
    // sections for one sample of one channel on x = input + fed-back value, sets the
    // pass's output through the taps and returns the value to feed back.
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

        std::array<ChannelPass, maxChannels> passes;

        for (int channel = 0; channel < servedChannels; ++channel)
        {
            const auto c = (std::size_t) channel;
            auto& oscillator = lfos[c];

            lfoParameters = oscillator.getParameters();
            lfoParameters.frequencyHz = (double) parameters.modRateHz;
            oscillator.setParameters (lfoParameters);

            beginPass (passes[c], channel, samplesPerMs);
        }

        const Feedback feedback { parameters.feedback, feedbackFilter.coefficient, lowPassFeedback };

        if (servedChannels == 2)
        {
            // Oscillators that have stepped together since their last reset hold the same
            // state bit for bit and would compute the same values: one computes for both.
            if (lfos[1].isInStepWith (lfos[0]))
            {
                runChannels<2, true> (buffer, numSamples, passes, feedback, chain);
                lfos[1] = lfos[0];
            }
            else
            {
                runChannels<2, false> (buffer, numSamples, passes, feedback, chain);
            }
        }
        else
        {
            runChannels<1, false> (buffer, numSamples, passes, feedback, chain);
        }

        const auto& last = passes[(std::size_t) servedChannels - 1];

        for (std::size_t line = 0; line < NumLines; ++line)
            delayLines[line].delay = last.delays[line];
    }

    RoomParameters parameters;
    std::array<DelayLine, NumLines> delayLines;
    LfoParameters lfoParameters;
    std::vector<LFO> lfos;
    std::vector<float> feedbackSamples { 0.0f, 0.0f };
    std::vector<float> outputSamples { 0.0f, 0.0f };
    std::vector<float> channelOffsets;
    int sampleRate = 44100;

private:
    // The one-pole low-pass of juce::dsp::FirstOrderTPTFilter<float>, with one state
    // per served channel: v = G (i - s); y = v + s; s = y + v.
    struct FeedbackLowPass
    {
        float coefficient = 0.0f;
        float cutoffHz = -1.0f;
        double designedRate = 0.0;
        std::array<float, maxChannels> states {};
    };

    struct Feedback
    {
        float gain;
        float coefficient;
        bool lowPass;
    };

    template <int Channels, bool SharedOscillator, typename Chain>
    void runChannels (juce::AudioBuffer<float>& buffer, int numSamples,
                      std::array<ChannelPass, maxChannels>& passes, const Feedback& feedback, Chain& chain)
    {
        std::array<float*, Channels> samples;
        std::array<float, Channels> fedBack, state;

        for (int c = 0; c < Channels; ++c)
        {
            samples[(std::size_t) c] = buffer.getWritePointer (c);
            fedBack[(std::size_t) c] = feedbackSamples[(std::size_t) c];
            state[(std::size_t) c] = feedbackFilter.states[(std::size_t) c];
        }

        for (int n = 0; n < numSamples; ++n)
        {
            for (int c = 0; c < Channels; ++c)
            {
                const auto k = (std::size_t) c;
                auto& pass = passes[k];

                if (SharedOscillator && c > 0)
                    pass.oscillator = passes[0].oscillator;
                else
                    pass.oscillator = lfos[k].renderOutput();

                const float input = samples[k][n];
                const float returned = feedback.gain * chain (pass, input + fedBack[k], input);

                if (feedback.lowPass)
                {
                    const float v = feedback.coefficient * (returned - state[k]);
                    const float y = v + state[k];
                    state[k] = y + v;
                    fedBack[k] = y;
                }
                else
                {
                    fedBack[k] = returned;
                }

                samples[k][n] = pass.output;
                pass.advance();
            }
        }

        for (int c = 0; c < Channels; ++c)
        {
            const auto k = (std::size_t) c;
            feedbackSamples[k] = fedBack[k];
            feedbackFilter.states[k] = state[k];
            outputSamples[k] = passes[k].output;
            positions[k] = passes[k].position;
        }
    }

    int countServedChannels (int bufferChannels) const noexcept
    {
        if (sampleRate <= 0 || bufferChannels <= 0)
            return 0;

        const auto served = std::min ({ (std::size_t) bufferChannels, lfos.size(), feedbackSamples.size(),
                                        outputSamples.size(), channelOffsets.size(), (std::size_t) storedChannels });
        return (int) served;
    }

    int lineStride() const noexcept { return lineLength + 1; }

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

        // The design depends on the cutoff and the rate alone; the tangent is taken again
        // only when one of them has changed.
        auto& filter = feedbackFilter;

        if (! (cutoff == filter.cutoffHz && filterSampleRate == filter.designedRate))
        {
            const auto g = (float) std::tan (juce::MathConstants<double>::pi * (double) cutoff / filterSampleRate);
            filter.coefficient = g / (1.0f + g);
            filter.cutoffHz = cutoff;
            filter.designedRate = filterSampleRate;
        }

        return true;
    }

    void beginPass (ChannelPass& pass, int channel, float samplesPerMs)
    {
        const auto c = (std::size_t) channel;
        float* first = lineStorage.data() + c * NumLines * (std::size_t) lineStride();

        pass.position = positions[c];
        pass.length = lineLength;
        pass.capacity = (float) (lineLength - 2);
        pass.modDepth = (double) parameters.modDepth;
        pass.output = outputSamples[c];

        const float offset = channelOffsets[c];

        for (std::size_t line = 0; line < NumLines; ++line)
        {
            pass.lines[line] = first + line * (std::size_t) lineStride();

            const double ms = lineTimesMs[line];
            float base;

            if (ms == std::floor (ms))
                base = samplesPerMs * (float) ms * parameters.size + offset;
            else
                base = (float) ((double) parameters.size * ((double) samplesPerMs * ms) + (double) offset);

            pass.baseDelays[line] = base;
            pass.setDelay (line, base);
        }
    }

    FeedbackLowPass feedbackFilter;
    std::vector<float> lineStorage;
    std::array<int, maxChannels> positions {};
    int storedChannels = 0;
    int lineLength;
    std::array<double, NumLines> lineTimesMs;
    double filterSampleRate = 44100.0;
};
