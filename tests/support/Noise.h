#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quorvane::testsupport
{

// Fills a buffer with uniform noise between -level and level, a channel at a time, drawing
// from the caller's generator so that a run's material depends only on its seed.
inline void fillNoise (juce::AudioBuffer<float>& audio, juce::Random& random, float level)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (channel, i, level * (2.0f * random.nextFloat() - 1.0f));
}

} // namespace quorvane::testsupport
