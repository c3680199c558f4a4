#include "ManualPlayHead.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using quorvane::host::ManualPlayHead;

// Built with -fsanitize=thread: parameters move from two other threads while the audio
// thread renders, the way an editor and a host's automation do. Any data race is
// reported by the sanitizer and fails the run.
TEST (ThreadSafety, ParametersMoveFromOtherThreadsWhileTheAudioThreadRenders)
{
    TWQuorvaneAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    ManualPlayHead head (true, 120.0);
    processor.setPlayHead (&head);

    std::atomic<bool> running { true };
    std::atomic<bool> nonFiniteSample { false };

    // The editor's way: gestures and notifying changes, one parameter after another.
    std::thread editorStyle (
        [&]
        {
            juce::Random random (1);
            while (running)
                for (auto* parameter : processor.getParameters())
                {
                    parameter->beginChangeGesture();
                    parameter->setValueNotifyingHost (random.nextFloat());
                    parameter->endChangeGesture();
                }
        });

    // The host's way: values set directly, as automation arrives.
    std::thread hostStyle (
        [&]
        {
            juce::Random random (2);
            while (running)
                for (auto* parameter : processor.getParameters())
                    parameter->setValue (random.nextFloat());
        });

    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    juce::Random random (3);

    for (int n = 0; n < 400; ++n)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                block.setSample (c, i, random.nextFloat() - 0.5f);

        processor.processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                if (! std::isfinite (block.getSample (c, i)))
                    nonFiniteSample = true;
    }

    running = false;
    editorStyle.join();
    hostStyle.join();
    processor.setPlayHead (nullptr);

    EXPECT_FALSE (nonFiniteSample);
    for (const auto& id : parameterIdsInLayoutOrder())
        EXPECT_TRUE (std::isfinite (processor.parameters.getRawParameterValue (id)->load())) << id;
}
