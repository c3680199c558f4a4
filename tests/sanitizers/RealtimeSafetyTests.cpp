#include "ManualPlayHead.h"
#include "Noise.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

using quorvane::host::ManualPlayHead;

// Built with -fsanitize=realtime: any allocation, lock or system call made while
// processBlock runs inside the real-time context below aborts the test with a report.

namespace
{
void processAsTheAudioThread (TWQuorvaneAudioProcessor& processor, juce::AudioBuffer<float>& block,
                              juce::MidiBuffer& midi) [[clang::nonblocking]]
{
    processor.processBlock (block, midi);
}
} // namespace

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocksOnceItIsPrepared)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        constexpr int maximumBlock = 512;
        TWQuorvaneAudioProcessor processor;
        processor.setPlayConfigDetails (2, 2, rate, maximumBlock);
        processor.prepareToPlay (rate, maximumBlock);

        ManualPlayHead head (true, 120.0);
        processor.setPlayHead (&head);
        juce::Random random (3);
        juce::MidiBuffer midi;

        // Block sizes as hosts send them: full, partial, tiny and uneven.
        for (int blockSize : { maximumBlock, 1, 64, 333, 17, maximumBlock, 0, 128 })
        {
            juce::AudioBuffer<float> block (2, blockSize);

            for (int n = 0; n < 40; ++n)
            {
                // Between blocks, as the host does: every stage on, then random moves.
                for (auto* parameter : processor.getParameters())
                    parameter->setValueNotifyingHost (n == 0 ? 1.0f : random.nextFloat());
                head.playing = n % 7 != 6;
                head.bpm = n % 5 == 4 ? std::optional<double> {} : std::optional<double> (60.0 + n);

                quorvane::testsupport::fillNoise (block, random, 0.8f);
                processAsTheAudioThread (processor, block, midi);
            }
        }

        processor.setPlayHead (nullptr);
    }
}
