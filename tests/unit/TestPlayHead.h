/*
 * getPosition reports the test's playing and bpm fields on each call, leaves the tempo unset when
 * bpm is empty, and returns no position at all when hasPosition is false.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A play head whose transport and tempo a test sets directly.
class TestPlayHead : public juce::AudioPlayHead
{
public:
    TestPlayHead (bool isPlaying = true, std::optional<double> tempo = 120.0) : playing (isPlaying), bpm (tempo) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo info;
        info.setIsPlaying (playing);
        if (bpm.has_value())
            info.setBpm (*bpm);
        return info;
    }

    bool playing;
    std::optional<double> bpm;
    bool hasPosition = true;
};
