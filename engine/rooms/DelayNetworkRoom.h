#pragma once

#include "engine/rooms/LFO.h"
#include "engine/rooms/ReverbProcessorBase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// The per-sample loops inline the room's whole chain, which is too large for the
// compiler's own limits but runs once per sample and channel.
#if defined(__GNUC__)
 #define QUORVANE_ROOM_INLINE_ALL __attribute__ ((flatten))
#else
 #define QUORVANE_ROOM_INLINE_ALL
#endif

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
// channel serves every line. Each line keeps a second copy of its slots right after the
// first, so a read from the position onward never wraps. Each channel keeps its own delay
// per line, which lets two channels run side by side, sample by sample, in the two lanes
// of one register: every lane computes exactly what the scalar code computes.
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

        float pop (std::size_t line) noexcept
        {
            const float* data = reads[line] + position;
            const float value1 = data[0];
            const float value2 = data[1];
            return value1 + fraction[line] * (value2 - value1);
        }

        void push (std::size_t line, float value) noexcept
        {
            lines[line][position] = value;
            lines[line][position + length] = value;
        }

        void advance() noexcept { position = position == 0 ? length - 1 : position - 1; }

        // Holds a delay within [0, capacity]; a NaN plays at 0, so no read position can
        // leave the buffer. A held delay is never negative, so truncation is its floor.
        void setDelay (std::size_t line, float delayInSamples) noexcept
        {
            const float held = delayInSamples > 0.0f ? std::min (delayInSamples, capacity) : 0.0f;
            const int whole = (int) held;
            delays[line] = held;
            fraction[line] = held - (float) whole;
            reads[line] = lines[line] + whole;
        }

        std::array<float*, NumLines> lines {};
        std::array<const float*, NumLines> reads {};
        std::array<float, NumLines> fraction {};
        std::array<float, NumLines> delays {};
        std::array<float, NumLines> baseDelays {};
        int position = 0;
        int length = 4;
        float capacity = 2.0f;
        double modDepth = 0.0;
        float output = 0.0f;
    };

#if defined(__SSE2__)
    // Two channels' float values in lanes 0 and 1 of one register; lanes 2 and 3 are
    // not used. Sums and products are lane by lane, as the scalar code forms them.
    struct FloatPair
    {
        __m128 v;

        friend FloatPair operator+ (FloatPair a, FloatPair b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
        friend FloatPair operator* (float a, FloatPair b) noexcept { return { _mm_mul_ps (_mm_set1_ps (a), b.v) }; }
    };

    // The oscillator values of one sample for both channels.
    struct OscillatorPair
    {
        __m128d normal, quadrature;
    };

    // Both channels' passes over a block side by side, channel 0 in lane 0 and channel 1
    // in lane 1: the sections of ChannelPass, with the same operations in the same order
    // on each lane.
    class PairPass
    {
    public:
        OscillatorPair oscillator;

        PairPass (const ChannelPass& first, const ChannelPass& second) noexcept
        {
            for (std::size_t line = 0; line < NumLines; ++line)
            {
                auto& state = lines[line];
                state.fraction = _mm_setr_ps (first.fraction[line], second.fraction[line], 0.0f, 0.0f);
                state.delays = _mm_setr_ps (first.delays[line], second.delays[line], 0.0f, 0.0f);
                state.reads[0] = first.reads[line];
                state.reads[1] = second.reads[line];
                state.data[0] = first.lines[line];
                state.data[1] = second.lines[line];
                baseDelays[line] = _mm_setr_pd ((double) first.baseDelays[line], (double) second.baseDelays[line]);
            }

            positions[0] = first.position;
            positions[1] = second.position;
            length = first.length;
            capacity = _mm_set1_ps (first.capacity);
            modDepth = _mm_set1_pd (first.modDepth);
            output = _mm_setr_ps (first.output, second.output, 0.0f, 0.0f);
        }

        void finish (ChannelPass& first, ChannelPass& second) const noexcept
        {
            alignas (16) float lanes[4];

            for (std::size_t line = 0; line < NumLines; ++line)
            {
                _mm_store_ps (lanes, lines[line].delays);
                first.delays[line] = lanes[0];
                second.delays[line] = lanes[1];
            }

            _mm_store_ps (lanes, output);
            first.output = lanes[0];
            second.output = lanes[1];
            first.position = positions[0];
            second.position = positions[1];
        }

        FloatPair allPass (std::size_t line, double gain, FloatPair x) noexcept
        {
            const __m128d g = _mm_set1_pd (gain);
            const __m128d difference = _mm_sub_pd (_mm_cvtps_pd (pop (line)), _mm_mul_pd (g, _mm_cvtps_pd (x.v)));
            push (line, _mm_add_ps (_mm_cvtpd_ps (_mm_mul_pd (g, difference)), x.v));
            return { _mm_cvtpd_ps (difference) };
        }

        FloatPair delay (std::size_t line, FloatPair x) noexcept
        {
            push (line, x.v);
            return { pop (line) };
        }

        struct NestedEntry
        {
            FloatPair output;
            FloatPair inner;
        };

        NestedEntry openNested (std::size_t line, double gain, FloatPair x) noexcept
        {
            const __m128d g = _mm_set1_pd (gain);
            const __m128d difference = _mm_sub_pd (_mm_cvtps_pd (pop (line)), _mm_mul_pd (g, _mm_cvtps_pd (x.v)));
            return { { _mm_cvtpd_ps (difference) }, { _mm_cvtpd_ps (_mm_mul_pd (g, difference)) } };
        }

        void closeNested (std::size_t line, FloatPair innerResult) noexcept { push (line, innerResult.v); }

        void modulate (std::size_t line, __m128d oscillatorValue) noexcept
        {
            const __m128d swing = _mm_mul_pd (_mm_mul_pd (oscillatorValue, _mm_set1_pd (24.0)), modDepth);
            const __m128 moved = _mm_cvtpd_ps (_mm_add_pd (baseDelays[line], swing));

            // A lane whose result is negative or NaN keeps its delay. Where it is applied,
            // max and min hold it within [0, capacity] as the scalar code does, -0 giving 0.
            const __m128 zero = _mm_setzero_ps();
            const __m128 apply = _mm_cmpge_ps (moved, zero);
            const __m128 held = _mm_min_ps (_mm_max_ps (moved, zero), capacity);
            const __m128i whole = _mm_cvttps_epi32 (held);
            const __m128 fraction = _mm_sub_ps (held, _mm_cvtepi32_ps (whole));

            auto& state = lines[line];
            state.delays = select (apply, held, state.delays);
            state.fraction = select (apply, fraction, state.fraction);

            const int applied = _mm_movemask_ps (apply);

            if ((applied & 1) != 0)
                state.reads[0] = state.data[0] + _mm_cvtsi128_si32 (whole);

            if ((applied & 2) != 0)
                state.reads[1] = state.data[1] + _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1));
        }

        void firstTap (double weight, FloatPair value) noexcept
        {
            output = _mm_cvtpd_ps (_mm_mul_pd (_mm_set1_pd (weight), _mm_cvtps_pd (value.v)));
        }

        void addTap (double weight, FloatPair value) noexcept
        {
            const __m128d product = _mm_mul_pd (_mm_set1_pd (weight), _mm_cvtps_pd (value.v));
            output = _mm_cvtpd_ps (_mm_add_pd (_mm_cvtps_pd (output), product));
        }

    private:
        friend class DelayNetworkRoom;

        static __m128 select (__m128 mask, __m128 ifSet, __m128 otherwise) noexcept
        {
            return _mm_or_ps (_mm_and_ps (mask, ifSet), _mm_andnot_ps (mask, otherwise));
        }

        // Each channel's two neighbouring slots come in one load; the lanes are then
        // regrouped into the older values of both channels and the newer ones.
        __m128 pop (std::size_t line) const noexcept
        {
            const auto& state = lines[line];
            const auto first = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (state.reads[0] + positions[0])));
            const auto second = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (state.reads[1] + positions[1])));
            const __m128 values1 = _mm_unpacklo_ps (first, second);
            const __m128 values2 = _mm_movehl_ps (values1, values1);
            return _mm_add_ps (values1, _mm_mul_ps (state.fraction, _mm_sub_ps (values2, values1)));
        }

        void push (std::size_t line, __m128 value) noexcept
        {
            const auto& state = lines[line];
            const __m128 second = _mm_shuffle_ps (value, value, _MM_SHUFFLE (1, 1, 1, 1));
            _mm_store_ss (state.data[0] + positions[0], value);
            _mm_store_ss (state.data[0] + positions[0] + length, value);
            _mm_store_ss (state.data[1] + positions[1], second);
            _mm_store_ss (state.data[1] + positions[1] + length, second);
        }

        void advance() noexcept
        {
            for (auto& position : positions)
                position = position == 0 ? length - 1 : position - 1;
        }

        struct Line
        {
            __m128 fraction;
            __m128 delays;
            const float* reads[2];
            float* data[2];
        };

        std::array<Line, NumLines> lines;
        __m128d baseDelays[NumLines];
        __m128d modDepth;
        __m128 capacity;
        __m128 output;
        int positions[2];
        int length;
    };
#endif

    // Runs the frame over the block; chain (pass, x, inputSample) runs the room's
    // sections for one sample on x = input + fed-back value, sets the pass's output
    // through the taps and returns the value to feed back. The pass is a ChannelPass
    // with float values, or a PairPass with FloatPair values for two channels at once.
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
        const Feedback feedback { parameters.feedback, updateFeedbackCutoff() };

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

        float* const left = buffer.getWritePointer (0);

        if (servedChannels == 2)
        {
            float* const right = buffer.getWritePointer (1);

            if (! runAsPair (left, right, numSamples, passes, feedback, chain))
            {
                // One channel after the other, as channels that share samples need.
                runSingle (0, left, numSamples, passes[0], feedback, chain);
                runSingle (1, right, numSamples, passes[1], feedback, chain);
            }
        }
        else
        {
            runSingle (0, left, numSamples, passes[0], feedback, chain);
        }

        const auto& last = passes[(std::size_t) servedChannels - 1];

        for (std::size_t line = 0; line < NumLines; ++line)
            delayLines[line].delay = last.delays[line];

        for (int channel = 0; channel < servedChannels; ++channel)
        {
            const auto c = (std::size_t) channel;
            outputSamples[c] = passes[c].output;
            positions[c] = passes[c].position;
        }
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
        bool lowPass;
    };

    // The oscillators do not depend on the sound, so a stretch of their values is
    // computed ahead of the samples that use them: their latency then stays off the path
    // from each sample's modulated delays to its reads.
    static constexpr int oscillatorStretch = 32;

    template <typename Chain>
    QUORVANE_ROOM_INLINE_ALL void runSingle (int channel, float* samples, int numSamples, ChannelPass& pass, const Feedback& feedback, Chain& chain)
    {
        const auto c = (std::size_t) channel;
        auto& oscillator = lfos[c];
        const float coefficient = feedbackFilter.coefficient;
        float fedBack = feedbackSamples[c];
        float state = feedbackFilter.states[c];

        LfoOutput oscillatorValues[oscillatorStretch];

        for (int start = 0; start < numSamples; start += oscillatorStretch)
        {
            const int length = std::min (oscillatorStretch, numSamples - start);

            for (int i = 0; i < length; ++i)
                oscillatorValues[i] = oscillator.renderOutput();

            for (int i = 0; i < length; ++i)
            {
                const int n = start + i;
                pass.oscillator = oscillatorValues[i];

                const float input = samples[n];
                const float returned = feedback.gain * chain (pass, input + fedBack, input);

                if (feedback.lowPass)
                {
                    const float v = coefficient * (returned - state);
                    const float y = v + state;
                    state = y + v;
                    fedBack = y;
                }
                else
                {
                    fedBack = returned;
                }

                samples[n] = pass.output;
                pass.advance();
            }
        }

        feedbackSamples[c] = fedBack;
        feedbackFilter.states[c] = state;
    }

    // Runs both channels side by side and says so; channels whose samples overlap (or a
    // processor without the two-lane registers) are left to the caller, one by one.
    template <typename Chain>
    bool runAsPair (float* left, float* right, int numSamples,
                    std::array<ChannelPass, maxChannels>& passes, const Feedback& feedback, Chain& chain)
    {
#if defined(__SSE2__)
        const auto start0 = reinterpret_cast<std::uintptr_t> (left);
        const auto start1 = reinterpret_cast<std::uintptr_t> (right);
        const auto bytes = (std::uintptr_t) numSamples * sizeof (float);

        if (start0 < start1 + bytes && start1 < start0 + bytes)
            return false;

        // Oscillators that have stepped together since their last reset hold the same
        // state bit for bit and would compute the same values: one computes for both.
        if (lfos[1].isInStepWith (lfos[0]))
        {
            runPair<true> (left, right, numSamples, passes, feedback, chain);
            lfos[1] = lfos[0];
        }
        else
        {
            runPair<false> (left, right, numSamples, passes, feedback, chain);
        }

        return true;
#else
        juce::ignoreUnused (left, right, numSamples, passes, feedback, chain);
        return false;
#endif
    }

#if defined(__SSE2__)
    template <bool SharedOscillator, typename Chain>
    QUORVANE_ROOM_INLINE_ALL void runPair (float* left, float* right, int numSamples,
                  std::array<ChannelPass, maxChannels>& passes, const Feedback& feedback, Chain& chain)
    {
        PairPass pass (passes[0], passes[1]);
        const __m128 gain = _mm_set1_ps (feedback.gain);
        const __m128 coefficient = _mm_set1_ps (feedbackFilter.coefficient);
        __m128 fedBack = _mm_setr_ps (feedbackSamples[0], feedbackSamples[1], 0.0f, 0.0f);
        __m128 state = _mm_setr_ps (feedbackFilter.states[0], feedbackFilter.states[1], 0.0f, 0.0f);

        OscillatorPair oscillatorValues[oscillatorStretch];

        for (int start = 0; start < numSamples; start += oscillatorStretch)
        {
            const int length = std::min (oscillatorStretch, numSamples - start);

            for (int i = 0; i < length; ++i)
            {
                const LfoOutput first = lfos[0].renderOutput();
                const LfoOutput second = SharedOscillator ? first : lfos[1].renderOutput();
                oscillatorValues[i].normal = _mm_setr_pd (first.normal, second.normal);
                oscillatorValues[i].quadrature = _mm_setr_pd (first.quadrature, second.quadrature);
            }

            for (int i = 0; i < length; ++i)
            {
                const int n = start + i;
                pass.oscillator = oscillatorValues[i];

                const __m128 input = _mm_unpacklo_ps (_mm_load_ss (left + n), _mm_load_ss (right + n));
                const FloatPair fed = chain (pass, FloatPair { _mm_add_ps (input, fedBack) }, FloatPair { input });
                const __m128 returned = _mm_mul_ps (gain, fed.v);

                if (feedback.lowPass)
                {
                    const __m128 v = _mm_mul_ps (coefficient, _mm_sub_ps (returned, state));
                    const __m128 y = _mm_add_ps (v, state);
                    state = _mm_add_ps (y, v);
                    fedBack = y;
                }
                else
                {
                    fedBack = returned;
                }

                _mm_store_ss (left + n, pass.output);
                _mm_store_ss (right + n, _mm_shuffle_ps (pass.output, pass.output, _MM_SHUFFLE (1, 1, 1, 1)));
                pass.advance();
            }
        }

        alignas (16) float lanes[4];
        _mm_store_ps (lanes, fedBack);
        feedbackSamples[0] = lanes[0];
        feedbackSamples[1] = lanes[1];
        _mm_store_ps (lanes, state);
        feedbackFilter.states[0] = lanes[0];
        feedbackFilter.states[1] = lanes[1];
        pass.finish (passes[0], passes[1]);
    }
#endif

    int countServedChannels (int bufferChannels) const noexcept
    {
        if (sampleRate <= 0 || bufferChannels <= 0)
            return 0;

        const auto served = std::min ({ (std::size_t) bufferChannels, lfos.size(), feedbackSamples.size(),
                                        outputSamples.size(), channelOffsets.size(), (std::size_t) storedChannels });
        return (int) served;
    }

    int lineStride() const noexcept { return 2 * lineLength; }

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
