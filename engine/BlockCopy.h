#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

// A copy of each block, in storage kept from block to block so that the audio thread
// allocates only for a block larger than any before.
//
// The framework's buffer frees its storage before it allocates the new one, and when that
// allocation fails (a host announcing or sending a block of billions of samples) it keeps
// pointing at the freed memory. So the storage here only ever grows, into a buffer made
// apart and then taken over: std::bad_alloc reaches the caller with the copy as it was.
class BlockCopy
{
public:
    // Room for blocks of up to this many channels and samples.
    void reserve (int numChannels, int numSamples)
    {
        if (numChannels <= channelCapacity && numSamples <= sampleCapacity)
            return;

        const int channels = std::max (numChannels, channelCapacity);
        const int samples = std::max (numSamples, sampleCapacity);

        // Sized by the same rule as the copies that follow, so none of them reallocates.
        juce::AudioBuffer<float> larger;
        larger.setSize (channels, samples);
        storage = std::move (larger);

        channelCapacity = channels;
        sampleCapacity = samples;
    }

    juce::AudioBuffer<float>& copyOf (const juce::AudioBuffer<float>& block)
    {
        reserve (block.getNumChannels(), block.getNumSamples());
        storage.makeCopyOf (block, true);
        return storage;
    }

    // The last copy.
    juce::AudioBuffer<float>& get() noexcept { return storage; }
    const juce::AudioBuffer<float>& get() const noexcept { return storage; }

private:
    juce::AudioBuffer<float> storage;
    int channelCapacity = 0, sampleCapacity = 0;
};
