/*
 * Renders four seconds of full-scale noise through a fresh processor at each of five sample rates
 * and three parameter settings, and checks that the output is finite, within full scale and not
 * silent. render prepares the processor, attaches a playing play head and then loops over blocks:
 * it refills the noise, may re-randomise the parameters and transport, processes the block and
 * folds each sample into the result.
 */
#include "ManualPlayHead.h"
#include "Noise.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

using quorvane::host::ManualPlayHead;

namespace
{
// Every parameter pinned at one end of its range, or moved at random between blocks.
enum class Setting
{
    lowest,
    highest,
    randomEveryBlock
};

void applySetting (TWQuorvaneAudioProcessor& processor, Setting setting, juce::Random& random)
{
    for (auto* parameter : processor.getParameters())
    {
        // When randomised, half the draws are an exact end, 0 or 1, and the rest are uniform in
        // between, so range ends are hit often.
        const float normalised = setting == Setting::lowest    ? 0.0f
                                 : setting == Setting::highest ? 1.0f
                                 : random.nextBool()           ? (float) random.nextInt (2)
                                                               : random.nextFloat();
        parameter->setValueNotifyingHost (normalised);
    }
}

struct RenderResult
{
    bool allFinite = true;
    float peak = 0.0f;
};

RenderResult render (double rate, Setting setting, double seconds, int blockSize)
{
    TWQuorvaneAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    ManualPlayHead playing (true, 120.0);
    processor.setPlayHead (&playing);

    // The seed is the rate plus the setting, so each render repeats exactly; for example 48000
    // with highest gives seed 48001.
    juce::Random random ((juce::int64) rate + (int) setting);
    applySetting (processor, setting, random);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    RenderResult result;

    // At 22050 Hz this runs 345 blocks of 256 samples, because 88200 target samples round up to
    // whole blocks.
    for (int done = 0; done < (int) (seconds * rate); done += blockSize)
    {
        quorvane::testsupport::fillNoise (block, random, 1.0f);

        if (setting == Setting::randomEveryBlock)
        {
            applySetting (processor, setting, random);
            // The transport stops in about one block of ten, and the tempo is drawn from 20 to 300
            // bpm.
            playing.playing = random.nextInt (10) != 0;
            playing.bpm = 20.0 + 280.0 * random.nextDouble();
        }

        processor.processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const float s = block.getSample (c, i);
                result.allFinite = result.allFinite && std::isfinite (s);
                result.peak = std::max (result.peak, std::abs (s));
            }
    }

    // `playing` is destroyed before `processor`, so the pointer to it is cleared first.
    processor.setPlayHead (nullptr);
    return result;
}
} // namespace

TEST (LongRenders, OutputStaysFiniteAndWithinFullScaleAtEveryRate)
{
    for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (auto setting : { Setting::lowest, Setting::highest, Setting::randomEveryBlock })
        {
            const auto result = render (rate, setting, 4.0, 256);
            EXPECT_TRUE (result.allFinite) << rate << " setting " << (int) setting;
            EXPECT_LE (result.peak, 1.0f) << rate << " setting " << (int) setting;
            EXPECT_GT (result.peak, 0.0f) << rate << " setting " << (int) setting;
        }
}
