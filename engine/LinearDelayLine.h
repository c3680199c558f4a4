#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

// A delay line with linear interpolation that computes exactly what
// juce::dsp::DelayLine<float, Linear> computes: the same capacity rule, the same read
// and write positions moving down one slot per pop and push, the same clamping of the
// delay and the same interpolation arithmetic. It only replaces the framework's integer
// divisions on every push and pop with a compare, since positions never move by more
// than one slot. Reads use the delay last set; each line has one delay for all channels.
class LinearDelayLine
{
public:
    LinearDelayLine() : LinearDelayLine (0) {}

    explicit LinearDelayLine (int maximumDelayInSamples) { setMaximumDelayInSamples (maximumDelayInSamples); }

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        numChannels = spec.numChannels;
        writePos.assign (numChannels, 0);
        readPos.assign (numChannels, 0);
        resizeStorage();
        reset();
    }

    void setMaximumDelayInSamples (int maximumDelayInSamples)
    {
        totalSize = std::max (4, maximumDelayInSamples + 2);
        resizeStorage();
        reset();

        // A delay set for a longer line (a higher rate before this prepare) would read
        // past the new storage; it is held at the new capacity like any other delay.
        setDelay (delay);
    }

    int getMaximumDelayInSamples() const noexcept { return totalSize - 2; }

    void setDelay (float newDelayInSamples) noexcept
    {
        const auto upperLimit = (float) getMaximumDelayInSamples();
        delay = juce::jlimit (0.0f, upperLimit, newDelayInSamples);
        delayInt = static_cast<int> (std::floor (delay));
        delayFrac = delay - (float) delayInt;
    }

    float getDelay() const noexcept { return delay; }

    void reset() noexcept
    {
        std::fill (writePos.begin(), writePos.end(), 0);
        std::fill (readPos.begin(), readPos.end(), 0);
        std::fill (storage.begin(), storage.end(), 0.0f);
    }

    void pushSample (int channel, float sample) noexcept
    {
        auto& position = writePos[(size_t) channel];
        channelData (channel)[position] = sample;
        position = previous (position);
    }

    float popSample (int channel) noexcept
    {
        auto& position = readPos[(size_t) channel];
        const float* data = channelData (channel);

        int index1 = position + delayInt;
        int index2 = index1 + 1;

        if (index2 >= totalSize)
        {
            index1 = wrap (index1);
            index2 = wrap (index2);
        }

        const float value1 = data[index1];
        const float value2 = data[index2];
        position = previous (position);

        return value1 + delayFrac * (value2 - value1);
    }

private:
    // Exactly the size asked for: a line re-prepared for a lower rate gives back the
    // memory of the higher one.
    void resizeStorage() { std::vector<float> ((size_t) totalSize * numChannels, 0.0f).swap (storage); }

    float* channelData (int channel) noexcept { return storage.data() + (size_t) channel * (size_t) totalSize; }

    int previous (int position) const noexcept { return position == 0 ? totalSize - 1 : position - 1; }

    // Indices reach at most two lengths minus two, so one subtraction is the remainder.
    int wrap (int index) const noexcept { return index >= totalSize ? index - totalSize : index; }

    std::vector<float> storage;
    std::vector<int> writePos, readPos;
    size_t numChannels = 0;
    int totalSize = 4;
    float delay = 0.0f, delayFrac = 0.0f;
    int delayInt = 0;
};
