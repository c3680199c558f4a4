#include "engine/LinearDelayLine.h"

#include <gtest/gtest.h>

// The engine's delay line must give the framework's line's results to the bit, under
// any mix of pushes, pops, delay changes, resets and re-preparations.
TEST (LinearDelayLine, MatchesTheFrameworkLineBitForBit)
{
    juce::Random random (99);

    for (int trial = 0; trial < 40; ++trial)
    {
        const int capacity = random.nextInt (3) == 0 ? random.nextInt (6) : random.nextInt (3000);
        const auto channels = (juce::uint32) (1 + random.nextInt (3));
        const juce::dsp::ProcessSpec spec { 48000.0, 512, channels };

        juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> reference (capacity);
        LinearDelayLine line (capacity);
        reference.prepare (spec);
        line.prepare (spec);
        ASSERT_EQ (line.getMaximumDelayInSamples(), reference.getMaximumDelayInSamples());

        for (int step = 0; step < 20000; ++step)
        {
            const int channel = random.nextInt ((int) channels);
            switch (random.nextInt (20))
            {
                case 0:
                {
                    // Delays inside, at the ends of and beyond the range.
                    const float delay = random.nextBool() ? (float) capacity * 1.2f * random.nextFloat() - 2.0f
                                                          : (float) random.nextInt (capacity + 3);
                    reference.setDelay (delay);
                    line.setDelay (delay);
                    ASSERT_EQ (line.getDelay(), reference.getDelay());
                    break;
                }
                case 1:
                    if (random.nextInt (50) == 0)
                    {
                        reference.reset();
                        line.reset();
                    }
                    break;
                default:
                    if (random.nextBool())
                    {
                        const float sample = random.nextFloat() * 2.0f - 1.0f;
                        reference.pushSample (channel, sample);
                        line.pushSample (channel, sample);
                    }
                    else
                    {
                        const float expected = reference.popSample (channel);
                        ASSERT_EQ (line.popSample (channel), expected) << "trial " << trial << " step " << step;
                    }
            }
        }
    }
}

// After a prepare for a lower rate the line is shorter than the delay set before it; the
// delay is held at the new capacity, and the line then plays exactly like a fresh line
// of that capacity set to it, with every read inside the storage.
TEST (LinearDelayLine, ADelayBeyondANewCapacityIsHeldAtIt)
{
    LinearDelayLine line (19200);
    line.prepare ({ 192000.0, 512, 2 });
    line.setDelay (19200.0f);
    for (int i = 0; i < 1000; ++i)
        for (int channel = 0; channel < 2; ++channel)
        {
            line.popSample (channel);
            line.pushSample (channel, 1.0f);
        }

    line.prepare ({ 500.0, 512, 2 });
    line.setMaximumDelayInSamples (5000);
    EXPECT_EQ (line.getDelay(), 5000.0f);

    LinearDelayLine fresh (5000);
    fresh.prepare ({ 500.0, 512, 2 });
    fresh.setDelay (5000.0f);

    for (int i = 0; i < 12000; ++i)
        for (int channel = 0; channel < 2; ++channel)
        {
            ASSERT_EQ (line.popSample (channel), fresh.popSample (channel)) << "sample " << i;
            const auto value = (float) (i % 97) - 48.0f;
            line.pushSample (channel, value);
            fresh.pushSample (channel, value);
        }
}
