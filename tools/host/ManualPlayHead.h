#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quorvane::host
{

// The transport a render runs under. A real host's play head moves on by itself; this
// one moves only when the render loop says a block has gone by, so a render is the
// same every time it runs. Tempo and the playing flag may change between blocks.
// The tests and benchmarks that drive the plug-in's processor directly use it as well,
// so that they run under the transport the tool gives a plug-in.
class ManualPlayHead final : public juce::AudioPlayHead
{
public:
    ManualPlayHead() = default;
    explicit ManualPlayHead (bool isPlaying, std::optional<double> tempo = 120.0) : playing (isPlaying), bpm (tempo) {}

    bool playing = true;

    // No value: the host reports a position without a tempo.
    std::optional<double> bpm = 120.0;

    // False: the host reports no position at all, as a host without a transport does.
    bool hasPosition = true;

    // Time signature for bar positions; the plug-in itself reads only tempo and playing.
    int numerator = 4;
    int denominator = 4;

    void setSampleRate (double newRate) noexcept { sampleRate = newRate; }
    void rewind() noexcept { samplePosition = 0; }

    // A stopped transport stays where it is, as in a DAW.
    void advance (int numSamples) noexcept
    {
        if (playing)
            samplePosition += numSamples;
    }

    juce::int64 getSamplePosition() const noexcept { return samplePosition; }

    // The plug-in asks at every sample, while the position moves only between blocks, so
    // the answer is worked out once per change. Ask from one thread at a time.
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        const State now { playing, bpm, numerator, denominator, sampleRate, samplePosition };

        if (! (now == answeredFor))
        {
            answer = positionAt (now);
            answeredFor = now;
        }

        return answer;
    }

private:
    struct State
    {
        bool playing;
        std::optional<double> bpm;
        int numerator, denominator;
        double sampleRate;
        juce::int64 samplePosition;

        // Tempos that are not numbers never compare equal, so they are worked out afresh.
        bool operator== (const State& other) const noexcept
        {
            return playing == other.playing && bpm == other.bpm && numerator == other.numerator
                   && denominator == other.denominator && sampleRate == other.sampleRate
                   && samplePosition == other.samplePosition;
        }
    };

    static PositionInfo positionAt (const State& state)
    {
        PositionInfo info;
        info.setIsPlaying (state.playing);
        info.setTimeInSamples (state.samplePosition);

        const auto seconds = state.sampleRate > 0.0 ? (double) state.samplePosition / state.sampleRate : 0.0;
        info.setTimeInSeconds (seconds);
        info.setTimeSignature (TimeSignature { state.numerator, state.denominator });

        if (state.bpm.has_value())
        {
            info.setBpm (*state.bpm);

            // Positions in beats and bars only follow from a usable tempo. The tests hand
            // the plug-in tempos no host should send (not a number, infinite, absurdly
            // large) to see it ignore them; those report the tempo alone, since their bar
            // count would not fit a whole number.
            const auto quarterNotes = seconds * *state.bpm / 60.0;
            const auto quartersPerBar = 4.0 * state.numerator / state.denominator;
            const auto bars = std::floor (quarterNotes / quartersPerBar);

            if (std::isfinite (bars) && std::abs (bars) < 1.0e15)
            {
                info.setPpqPosition (quarterNotes);
                info.setPpqPositionOfLastBarStart (bars * quartersPerBar);
                info.setBarCount ((juce::int64) bars);
            }
        }

        return info;
    }

    double sampleRate = 44100.0;
    juce::int64 samplePosition = 0;

    mutable State answeredFor { false, std::nullopt, 0, 0, -1.0, -1 };
    mutable PositionInfo answer;
};

} // namespace quorvane::host
