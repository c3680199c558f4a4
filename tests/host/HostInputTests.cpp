// What the host feeds in: a sample that is not a number counts as silence, so it can
// neither poison the instance nor spread to the host's mix bus.

#include "HostTestSupport.h"

#include <cstring>

namespace
{
using namespace quorvane;

constexpr int blockSize = 256;
constexpr double sampleRate = 48000.0;

// Renders `input` block by block; the transport stops for the blocks `stopped` names.
juce::AudioBuffer<float> render (juce::AudioBuffer<float> audio, float mixNormalised, int firstStopped, int lastStopped)
{
    auto session = hosttest::openSession (sampleRate, blockSize);
    if (session == nullptr)
        return {};

    // Matches on the displayed name; if no parameter is named "Mix", the render runs at the
    // default mix and nothing reports it.
    for (auto* parameter : session->plugin().getParameters())
        if (parameter->getName (64) == "Mix")
            parameter->setValue (mixNormalised);

    // Each view covers blockSize samples, so the input length must be a whole number of blocks;
    // the test uses 12.
    for (int block = 0; block * blockSize < audio.getNumSamples(); ++block)
    {
        // With -1, -1 no block is below -1 and every block is above it, so the transport plays
        // throughout; with 3, 4 it stops for samples 768 to 1279, where the "while stopped" case
        // puts its NaNs at 800 and 900.
        session->playHead.playing = block < firstStopped || block > lastStopped;
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), block * blockSize,
                                       blockSize);
        // audio was taken by value, so the caller's buffer is untouched and the processed copy is
        // returned.
        host::processInBlocks (session->plugin(), view, blockSize, session->playHead);
    }

    return audio;
}
} // namespace

TEST (HostInput, SamplesThatAreNotNumbersSoundExactlyLikeSilence)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> at; // channel, sample
        int firstStopped, lastStopped;
    };

    // At 256-sample blocks, samples 511 and 512 fall on either side of the boundary between the
    // second and third blocks.
    const Case cases[] {
        { "one channel", { { 0, 1000 } }, -1, -1 },
        { "both channels across a block boundary", { { 0, 511 }, { 1, 511 }, { 0, 512 }, { 1, 512 } }, -1, -1 },
        { "while stopped", { { 1, 800 }, { 0, 900 } }, 3, 4 },
    };

    for (const auto& c : cases)
        for (float mix : { 0.0f, 1.0f })
        {
            auto zeros = hosttest::noise (2, blockSize * 12, 0.5f, 3);
            auto nans = zeros;
            for (const auto& [channel, sample] : c.at)
            {
                zeros.setSample (channel, sample, 0.0f);
                nans.setSample (channel, sample, std::numeric_limits<float>::quiet_NaN());
            }

            const auto fromZeros = render (zeros, mix, c.firstStopped, c.lastStopped);
            const auto fromNaNs = render (nans, mix, c.firstStopped, c.lastStopped);
            ASSERT_EQ (fromNaNs.getNumSamples(), zeros.getNumSamples());

            for (int channel = 0; channel < 2; ++channel)
            {
                // memcmp compares bits, so it also catches output that == would let pass, such as
                // a NaN or -0 in place of 0.
                ASSERT_EQ (std::memcmp (fromNaNs.getReadPointer (channel), fromZeros.getReadPointer (channel),
                                        sizeof (float) * (size_t) zeros.getNumSamples()),
                           0)
                    << c.name << ", mix " << mix << ", channel " << channel << ", first difference at "
                    << hosttest::firstDifference (fromNaNs, fromZeros);

                // Also fails on an infinity, and names the first bad sample.
                for (int i = 0; i < zeros.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (fromNaNs.getSample (channel, i))) << c.name << ", sample " << i;
            }
        }
}
