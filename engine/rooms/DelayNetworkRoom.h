#pragma once

#include "engine/Lanes.h"
#include "engine/rooms/LFO.h"
#include "engine/rooms/ReverbProcessorBase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

// The per-sample loops inline the room's whole chain, which is too large for the
// compiler's own limits but runs once per sample and channel.
#if defined(__GNUC__)
    #define QUORVANE_ROOM_INLINE_ALL __attribute__ ((flatten))
#else
    #define QUORVANE_ROOM_INLINE_ALL
#endif

// How a pass over a room's lines holds the values of its channels: one channel in a
// plain float (widened to double for sums and products), or two channels side by side
// in lanes 0 and 1 of four-lane floats (widened to two-lane doubles; lanes 2 and 3 are
// carried along unused). The sections are written once on the operations below, and
// every lane operation gives the bits of its one-value twin, so each channel sounds the
// same whichever way it runs.
namespace roomPasses
{
// Calls f (c) for every channel c, each index a constant the compiler sees, so that the
// per-channel state of a pass stays in registers.
template <typename F, int... C>
inline void forEachIndex (F& f, std::integer_sequence<int, C...>) noexcept
{
    (f (std::integral_constant<int, C> {}), ...);
}

template <int Channels, typename F>
inline void forEachChannel (F&& f) noexcept
{
    forEachIndex (f, std::make_integer_sequence<int, Channels> {});
}

struct OneChannel
{
    static constexpr int channels = 1;

    using Value = float;
    using Wide = double;
    using Mask = bool;
    using Whole = int;

    // The two slots at and after each channel's read position.
    struct Neighbours
    {
        Value atRead, next;
    };

    static Value gather (const float* perChannel) noexcept { return perChannel[0]; }
    static Wide gatherWide (const double* perChannel) noexcept { return perChannel[0]; }
    static Value broadcast (float x) noexcept { return x; }
    static Wide wide (double x) noexcept { return x; }
    static Wide widen (Value x) noexcept { return (double) x; }
    static Value narrow (Wide x) noexcept { return (float) x; }
    static Mask everyLane() noexcept { return true; }

    template <typename T>
    static T lane (T x, int) noexcept
    {
        return x;
    }

    // A delay held within [0, capacity]; a NaN or -0 plays at 0.
    static Value held (Value delay, Value capacity) noexcept
    {
        return delay > 0.0f ? std::min (delay, capacity) : 0.0f;
    }

    // One channel that keeps its delay has nothing more to do.
    static bool noneApply (Mask apply) noexcept { return ! apply; }

    static Mask atLeast (Value a, Value b) noexcept { return a >= b; }
    static Value choose (Mask m, Value ifSet, Value otherwise) noexcept { return m ? ifSet : otherwise; }
    static Whole truncated (Value x) noexcept { return (int) x; }
    static Value fromWhole (Whole x) noexcept { return (float) x; }

    static Neighbours neighbours (const float* const* atRead) noexcept { return { atRead[0][0], atRead[0][1] }; }
};

template <typename Floats>
struct ChannelPair
{
    static constexpr int channels = 2;

    using Value = Floats;
    using Wide = decltype (Floats {}.lowerAsDoubles());
    using Mask = decltype (Floats {} >= Floats {});
    using Whole = decltype (Floats {}.truncated());

    struct Neighbours
    {
        Value atRead, next;
    };

    static Value gather (const float* perChannel) noexcept { return Floats::pair (perChannel[0], perChannel[1]); }
    static Wide gatherWide (const double* perChannel) noexcept { return Wide::make (perChannel[0], perChannel[1]); }
    static Value broadcast (float x) noexcept { return Floats::broadcast (x); }
    static Wide wide (double x) noexcept { return Wide::broadcast (x); }
    static Wide widen (Value x) noexcept { return x.lowerAsDoubles(); }
    static Value narrow (Wide x) noexcept { return Floats::fromDoubles (x); }
    static Mask everyLane() noexcept { return broadcast (0.0f) >= broadcast (0.0f); }

    template <typename Lanes>
    static auto lane (Lanes x, int i) noexcept
    {
        return x.lane (i);
    }

    // max and min take their second operand on NaN and ties, so a NaN and -0 are held
    // at 0 as the one-channel code holds them.
    static Value held (Value delay, Value capacity) noexcept { return min (max (delay, broadcast (0.0f)), capacity); }

    // A pair never stops early: it takes each lane's choice without a branch.
    static bool noneApply (Mask) noexcept { return false; }

    static Mask atLeast (Value a, Value b) noexcept { return a >= b; }
    static Value choose (Mask m, Value ifSet, Value otherwise) noexcept { return select (m, ifSet, otherwise); }
    static Whole truncated (Value x) noexcept { return x.truncated(); }
    static Value fromWhole (Whole x) noexcept { return Floats::fromInts (x); }

    // Each channel's two neighbouring slots come in one load; the lanes are then
    // regrouped into both channels' slots at the read position and the ones after.
    static Neighbours neighbours (const float* const* atRead) noexcept
    {
        const auto pairs = Floats::interleavePairs (atRead[0], atRead[1]);
        return { pairs, pairs.upperHalf() };
    }
};
} // namespace roomPasses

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
// of one register: every lane computes exactly what the one-channel pass computes.
template <std::size_t NumLines>
class DelayNetworkRoom : public ReverbProcessorBase
{
public:
    static constexpr std::size_t numLines = NumLines;
    static constexpr int maxChannels = 2;

    // How a stereo block whose channels have samples of their own is run. Every choice
    // gives the same bits; the ones other than the first let tests hold the passes to
    // each other. Channels that share samples always run one after the other.
    enum class StereoPasses
    {
        sideBySide,
        sideBySideOnPortableLanes,
        oneAfterTheOther
    };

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
        if (newParameters.cutoffHz == parameters.cutoffHz && newParameters.feedback == parameters.feedback
            && newParameters.spare == parameters.spare && newParameters.modDepth == parameters.modDepth
            && newParameters.modRateHz == parameters.modRateHz && newParameters.size == parameters.size)
            return;

        parameters = newParameters;
        parameters.size = newParameters.size * 1.5f + 0.25f;
    }

    void setStereoPasses (StereoPasses newPasses) noexcept { stereoPasses = newPasses; }

    // Read access for tests and tools.
    const DelayLine& getDelayLine (std::size_t index) const { return delayLines[index]; }
    int getCapacity() const { return lineLength - 2; }
    float getFedBackValue (std::size_t channel) const { return feedbackSamples[channel]; }

protected:
    // Every room starts from the same settings until its first setParameters.
    DelayNetworkRoom (int capacity, const std::array<double, NumLines>& lineTimesInMs) :
        parameters { 20000.0f, 0.35f, 0.75f, 0.0f, 0.35f, 1.0f }, lineLength (std::max (4, capacity + 2)),
        lineTimesMs (lineTimesInMs)
    {
        for (auto& line : delayLines)
            line.capacity = lineLength - 2;
    }

    // A pass over a block for one channel or two side by side (see roomPasses): the
    // channels' lines, their delays, positions and output accumulators. The chain runs
    // its sections on it.
    template <typename Kind>
    class Pass
    {
    public:
        using Value = typename Kind::Value;
        using Wide = typename Kind::Wide;
        static constexpr int channels = Kind::channels;

        // The current sample's swings in samples of the modulated delays: the oscillator's
        // wave and its quadrature, each times 24 x modDepth.
        struct Oscillator
        {
            Wide normal, quadrature;
        };

        Oscillator oscillator;

        // A constant of the chain, as a value of every channel.
        static Value broadcast (float x) noexcept { return Kind::broadcast (x); }

        // The outer line of a nested all-pass: open it, run the inner sections on
        // `inner`, then close it with their result. Its output is `output`.
        struct NestedEntry
        {
            Value output;
            Value inner;
        };

        // d = pop; y = d - g x; the inner sections get g y, formed from the unrounded y.
        NestedEntry openNested (std::size_t line, double gain, Value x) noexcept
        {
            const Wide g = Kind::wide (gain);
            const Wide difference = Kind::widen (pop (line)) - g * Kind::widen (x);
            return { Kind::narrow (difference), Kind::narrow (g * difference) };
        }

        void closeNested (std::size_t line, Value innerResult) noexcept { push (line, innerResult); }

        // A nested all-pass with nothing inside: d = pop; y = d - g x; push (x + g y).
        Value allPass (std::size_t line, double gain, Value x) noexcept
        {
            const auto entry = openNested (line, gain, x);
            closeNested (line, entry.inner + x);
            return entry.output;
        }

        Value delay (std::size_t line, Value x) noexcept
        {
            push (line, x);
            return pop (line);
        }

        // Moves a line around its base delay by a swing of the oscillator. A channel whose
        // result is negative (or NaN) keeps its line where it was.
        void modulate (std::size_t line, Wide swing) noexcept
        {
            const Value moved = Kind::narrow (lines[line].baseDelay + swing);
            setDelay (line, moved, Kind::atLeast (moved, Kind::broadcast (0.0f)));
        }

        // Each tap rounds once, after the weighted value is added in double.
        void firstTap (double weight, Value value) noexcept
        {
            output = Kind::narrow (Kind::wide (weight) * Kind::widen (value));
        }

        void addTap (double weight, Value value) noexcept
        {
            output = Kind::narrow (Kind::widen (output) + Kind::wide (weight) * Kind::widen (value));
        }

    private:
        friend class DelayNetworkRoom;

        Value pop (std::size_t line) const noexcept
        {
            const auto& state = lines[line];
            const float* atRead[channels];
            roomPasses::forEachChannel<channels> ([&] (auto c) { atRead[c] = state.reads[c] + positions[c]; });

            const auto slots = Kind::neighbours (atRead);
            return slots.atRead + state.fraction * (slots.next - slots.atRead);
        }

        void push (std::size_t line, Value value) noexcept
        {
            const auto& state = lines[line];

            roomPasses::forEachChannel<channels> (
                [&] (auto c)
                {
                    const float sample = Kind::lane (value, c);
                    state.data[c][positions[c]] = sample;
                    state.data[c][positions[c] + length] = sample;
                });
        }

        void advance() noexcept
        {
            roomPasses::forEachChannel<channels> (
                [&] (auto c) { positions[c] = positions[c] == 0 ? length - 1 : positions[c] - 1; });
        }

        // Holds a delay within [0, capacity]; a NaN plays at 0, so no read position can
        // leave the buffer. Only the channels in `apply` take it. A held delay is never
        // negative, so truncation is its floor.
        void setDelay (std::size_t line, Value delayInSamples, typename Kind::Mask apply) noexcept
        {
            if (Kind::noneApply (apply))
                return;

            auto& state = lines[line];
            const Value held = Kind::held (delayInSamples, capacity);
            const auto whole = Kind::truncated (held);
            state.delay = Kind::choose (apply, held, state.delay);
            state.fraction = Kind::choose (apply, held - Kind::fromWhole (whole), state.fraction);

            roomPasses::forEachChannel<channels> (
                [&] (auto c)
                {
                    if (Kind::lane (apply, c))
                        state.reads[c] = state.data[c] + Kind::lane (whole, c);
                });
        }

        struct Line
        {
            Value fraction;
            Value delay;
            Wide baseDelay;
            const float* reads[channels];
            float* data[channels];
        };

        std::array<Line, NumLines> lines {};
        std::array<int, channels> positions {};
        int length = 4;
        Value capacity {};
        Wide modDepth {};
        Value output {};
    };

    // Runs the frame over the block; chain (pass, x, inputSample) runs the room's
    // sections for one sample on x = input + fed-back value, sets the pass's output
    // through the taps and returns the value to feed back. It runs on a Pass of one
    // channel with float values, or of two channels with four-lane float values.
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

        const Block block { buffer.getArrayOfWritePointers(),
                            numSamples,
                            (float) (sampleRate / 1000),
                            { parameters.feedback, updateFeedbackCutoff() } };

        for (int channel = 0; channel < servedChannels; ++channel)
        {
            auto& oscillator = lfos[(std::size_t) channel];
            lfoParameters = oscillator.getParameters();
            lfoParameters.frequencyHz = (double) parameters.modRateHz;
            oscillator.setParameters (lfoParameters);
        }

        if (servedChannels == 2 && stereoPasses != StereoPasses::oneAfterTheOther && ! channelsShareSamples (block))
        {
            if (stereoPasses == StereoPasses::sideBySideOnPortableLanes)
                runSideBySide<lanes::portable::Floats> (block, chain);
            else
                runSideBySide<lanes::native::Floats> (block, chain);
        }
        else
        {
            // One channel after the other: a mono block, channels that share samples (the
            // second must take what the first left in them), or as asked.
            for (int channel = 0; channel < servedChannels; ++channel)
                run<roomPasses::OneChannel, false> (channel, block, chain);
        }
    }

    RoomParameters parameters;
    std::array<DelayLine, NumLines> delayLines;
    LfoParameters lfoParameters;
    std::vector<LFO> lfos;
    std::vector<float> feedbackSamples { 0.0f, 0.0f };
    std::vector<float> outputSamples { 0.0f, 0.0f };
    std::vector<float> channelOffsets { 0.0f, 23.0f }; // the right channel's lines run 23 samples longer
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

    // What every pass over one block shares.
    struct Block
    {
        float* const* samples;
        int numSamples;
        float samplesPerMs;
        Feedback feedback;
    };

    // The oscillators do not depend on the sound, so a stretch of their swings is
    // computed ahead of the samples that use them: their latency then stays off the path
    // from each sample's modulated delays to its reads.
    static constexpr int oscillatorStretch = 32;

    static bool channelsShareSamples (const Block& block) noexcept
    {
        const auto start0 = reinterpret_cast<std::uintptr_t> (block.samples[0]);
        const auto start1 = reinterpret_cast<std::uintptr_t> (block.samples[1]);
        const auto bytes = (std::uintptr_t) block.numSamples * sizeof (float);
        return start0 < start1 + bytes && start1 < start0 + bytes;
    }

    template <typename Floats, typename Chain>
    void runSideBySide (const Block& block, Chain& chain)
    {
        // Oscillators that have stepped together since their last reset hold the same
        // state bit for bit and would compute the same values: one computes for both.
        if (lfos[1].isInStepWith (lfos[0]))
        {
            run<roomPasses::ChannelPair<Floats>, true> (0, block, chain);
            lfos[1] = lfos[0];
        }
        else
        {
            run<roomPasses::ChannelPair<Floats>, false> (0, block, chain);
        }
    }

    // Runs channel `first` alone, or with the next one side by side, over the block.
    template <typename Kind, bool SharedOscillator, typename Chain>
    QUORVANE_ROOM_INLINE_ALL void run (int first, const Block& block, Chain& chain)
    {
        using Value = typename Kind::Value;
        constexpr int channels = Kind::channels;
        const auto c0 = (std::size_t) first;

        Pass<Kind> pass;
        beginPass (pass, first, block.samplesPerMs);

        float* samples[channels];
        roomPasses::forEachChannel<channels> ([&] (auto c) { samples[c] = block.samples[first + c]; });

        const int numSamples = block.numSamples;
        const bool lowPass = block.feedback.lowPass;

        const Value gain = Kind::broadcast (block.feedback.gain);
        const Value coefficient = Kind::broadcast (feedbackFilter.coefficient);
        Value fedBack = Kind::gather (feedbackSamples.data() + c0);
        Value state = Kind::gather (feedbackFilter.states.data() + c0);

        typename Pass<Kind>::Oscillator swings[oscillatorStretch];
        const auto swing = [&] (auto value) { return (value * Kind::wide (24.0)) * pass.modDepth; };

        for (int start = 0; start < numSamples; start += oscillatorStretch)
        {
            const int length = std::min (oscillatorStretch, numSamples - start);

            for (int i = 0; i < length; ++i)
            {
                double normal[channels], quadrature[channels];

                roomPasses::forEachChannel<channels> (
                    [&] (auto c)
                    {
                        if (SharedOscillator && c > 0)
                        {
                            normal[c] = normal[0];
                            quadrature[c] = quadrature[0];
                        }
                        else
                        {
                            const LfoOutput values = lfos[c0 + (std::size_t) c].renderOutput();
                            normal[c] = values.normal;
                            quadrature[c] = values.quadrature;
                        }
                    });

                swings[i] = { swing (Kind::gatherWide (normal)), swing (Kind::gatherWide (quadrature)) };
            }

            for (int i = 0; i < length; ++i)
            {
                const int n = start + i;
                pass.oscillator = swings[i];

                float inputs[channels];

                roomPasses::forEachChannel<channels> ([&] (auto c) { inputs[c] = samples[c][n]; });

                const Value input = Kind::gather (inputs);
                const Value returned = gain * chain (pass, input + fedBack, input);

                if (lowPass)
                {
                    const Value v = coefficient * (returned - state);
                    const Value y = v + state;
                    state = y + v;
                    fedBack = y;
                }
                else
                {
                    fedBack = returned;
                }

                roomPasses::forEachChannel<channels> ([&] (auto c) { samples[c][n] = Kind::lane (pass.output, c); });

                pass.advance();
            }
        }

        roomPasses::forEachChannel<channels> (
            [&] (auto c)
            {
                feedbackSamples[c0 + (std::size_t) c] = Kind::lane (fedBack, c);
                feedbackFilter.states[c0 + (std::size_t) c] = Kind::lane (state, c);
            });

        finishPass (pass, first);
    }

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

    float baseDelay (std::size_t line, std::size_t channel, float samplesPerMs) const noexcept
    {
        const double ms = lineTimesMs[line];
        const float offset = channelOffsets[channel];

        if (ms == std::floor (ms))
            return samplesPerMs * (float) ms * parameters.size + offset;

        return (float) ((double) parameters.size * ((double) samplesPerMs * ms) + (double) offset);
    }

    template <typename Kind>
    void beginPass (Pass<Kind>& pass, int first, float samplesPerMs)
    {
        constexpr int channels = Kind::channels;
        const auto c0 = (std::size_t) first;

        roomPasses::forEachChannel<channels> ([&] (auto c) { pass.positions[c] = positions[c0 + (std::size_t) c]; });

        pass.length = lineLength;
        pass.capacity = Kind::broadcast ((float) (lineLength - 2));
        pass.modDepth = Kind::wide ((double) parameters.modDepth);
        pass.output = Kind::gather (outputSamples.data() + c0);

        for (std::size_t line = 0; line < NumLines; ++line)
        {
            auto& state = pass.lines[line];
            float bases[channels];

            roomPasses::forEachChannel<channels> (
                [&] (auto c)
                {
                    const auto channel = c0 + (std::size_t) c;
                    state.data[c] = lineStorage.data() + (channel * NumLines + line) * (std::size_t) lineStride();
                    bases[c] = baseDelay (line, channel, samplesPerMs);
                });

            const auto base = Kind::gather (bases);
            state.baseDelay = Kind::widen (base);
            pass.setDelay (line, base, Kind::everyLane());
        }
    }

    // Keeps what the next block continues from; the delays of the last channel run are
    // the ones the lines show.
    template <typename Kind>
    void finishPass (const Pass<Kind>& pass, int first)
    {
        constexpr int channels = Kind::channels;

        for (std::size_t line = 0; line < NumLines; ++line)
            delayLines[line].delay = Kind::lane (pass.lines[line].delay, channels - 1);

        roomPasses::forEachChannel<channels> (
            [&] (auto c)
            {
                const auto channel = (std::size_t) (first + c);
                outputSamples[channel] = Kind::lane (pass.output, c);
                positions[channel] = pass.positions[c];
            });
    }

    FeedbackLowPass feedbackFilter;
    std::vector<float> lineStorage;
    std::array<int, maxChannels> positions {};
    int storedChannels = 0;
    int lineLength;
    std::array<double, NumLines> lineTimesMs;
    double filterSampleRate = 44100.0;
    StereoPasses stereoPasses = StereoPasses::sideBySide;
};
