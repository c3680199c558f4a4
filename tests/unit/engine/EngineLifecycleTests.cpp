#include "AddressSpaceLimit.h"
#include "Bits.h"
#include "ManualPlayHead.h"
#include "engine/EffectEngine.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <vector>

using quorvane::host::ManualPlayHead;
using quorvane::testsupport::sameBits;

namespace
{
juce::dsp::ProcessSpec specAt (double rate, juce::uint32 channels = 2) { return { rate, 512, channels }; }
} // namespace

TEST (EngineLifecycle, ConstructionHoldsTheParameterDefaults)
{
    // Until the processor first copies its parameters in, the engine renders with these.
    EffectEngine engine;
    for (const auto& row : parameterTable)
        EXPECT_EQ ((float) (engine.*row.engineCopy), row.defaultValue) << row.id;

    EXPECT_EQ (engine.getTempo(), 120.0f);
    EXPECT_EQ (ShapeStage::fullDepthDb, -12.0f);
    EXPECT_EQ (engine.getRotation().getPhase(), 0.0);
}

TEST (EngineLifecycle, PrepareSizesLinesAndRampsForTheRate)
{
    struct Case
    {
        double rate;
        int capacity;
        float widthDelay;
        int rampSteps;
    };
    const Case cases[] { { 44100.0, 441000, 529.2f, 44 }, { 48000.0, 480000, 576.0f, 48 } };

    for (const auto& c : cases)
    {
        EffectEngine engine;
        engine.prepare (specAt (c.rate));

        EXPECT_EQ (engine.getSampleRate(), (float) c.rate);
        EXPECT_EQ (engine.getEchoStage().getCapacity(), c.capacity);
        EXPECT_EQ (engine.getWidthStage().getCapacity(), c.capacity);
        EXPECT_EQ (engine.getBendStage().getCapacity(), c.capacity);
        EXPECT_EQ (engine.getWidthStage().getDelay(), 0.012f * (float) c.rate);
        EXPECT_FLOAT_EQ (engine.getWidthStage().getDelay(), c.widthDelay);

        // The slice smoother takes exactly the ramp's number of steps to reach a new
        // target, and is exactly there at the last one.
        SliceStage slice;
        slice.prepare (c.rate);
        int steps = 1;
        while (slice.apply (1.0f, 1.0f) != 1.0f)
            ++steps;
        EXPECT_EQ (steps, c.rampSteps);
    }
}

TEST (EngineLifecycle, PrepareBetweenBlocksReturnsTheMotionToRestButKeepsTempoAndParameters)
{
    EffectEngine engine;
    engine.prepare (specAt (44100.0));
    engine.shape = -30.0f;

    ManualPlayHead playing (true, 97.5);
    juce::AudioBuffer<float> block (2, 3000);
    block.clear();
    engine.process (block, 97.5f, &playing);

    ASSERT_GT (engine.getRotation().getPhase(), 0.0);
    ASSERT_GT (engine.getSliceStage().getCounter(), 0);
    ASSERT_TRUE (engine.getSliceStage().isGateClosed());
    ASSERT_EQ (engine.getTempo(), 97.5f);

    engine.prepare (specAt (48000.0));
    EXPECT_EQ (engine.getRotation().getPhase(), 0.0);
    EXPECT_EQ (engine.getRotation().getTriangle(), 0.0);
    EXPECT_EQ (engine.getSliceStage().getCounter(), 0);
    EXPECT_FALSE (engine.getSliceStage().isGateClosed());
    EXPECT_EQ (engine.getTempo(), 97.5f);
    EXPECT_EQ ((float) engine.shape, -30.0f);
}

namespace
{
// A few blocks of a sine through the engine while the transport plays, all they came out as.
std::vector<float> renderSine (EffectEngine& engine, int numBlocks)
{
    ManualPlayHead playing;
    juce::AudioBuffer<float> block (2, 512);
    std::vector<float> output;

    for (int n = 0; n < numBlocks; ++n)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                block.setSample (c, i, 0.5f * std::sin ((float) (n * 512 + i) * 0.03f + (float) c));

        engine.process (block, 120.0f, &playing);

        for (int c = 0; c < 2; ++c)
            output.insert (output.end(), block.getReadPointer (c), block.getReadPointer (c) + block.getNumSamples());
    }

    return output;
}
} // namespace

// A maximum block that cannot be allocated is refused before anything changes: the
// engine plays on as a twin that was never asked.
TEST (EngineLifecycle, AMaximumBlockOutOfReachLeavesThePreparationAsItWas)
{
    EffectEngine tested, twin;
    tested.prepare (specAt (48000.0));
    twin.prepare (specAt (48000.0));
    EXPECT_TRUE (sameBits (renderSine (tested, 3), renderSine (twin, 3)));

    {
        const quorvane::testsupport::AddressSpaceLimit limit (quorvane::testsupport::megabytes (16));
        ASSERT_TRUE (limit.isSet());
        EXPECT_THROW (tested.prepare ({ 48000.0, 1u << 28, 2 }), std::bad_alloc);
    }

    EXPECT_TRUE (sameBits (renderSine (tested, 6), renderSine (twin, 6)));
}

// Lines for a rate whose storage cannot be allocated: the engine is left unprepared and
// passes blocks through untouched, never using lines sized for one rate as another's,
// until a prepare succeeds; from then on it plays as a fresh engine.
TEST (EngineLifecycle, LinesOutOfReachLeaveTheEngineUnpreparedUntilAPrepareSucceeds)
{
    if (! quorvane::testsupport::newThrowsWhenMemoryRunsOut)
        GTEST_SKIP() << "the lines are vectors, and a new that fails here ends the program instead of throwing";

    EffectEngine tested;
    tested.prepare (specAt (48000.0));

    {
        const quorvane::testsupport::AddressSpaceLimit limit (quorvane::testsupport::megabytes (16));
        ASSERT_TRUE (limit.isSet());
        EXPECT_THROW (tested.prepare (specAt (1.0e6)), std::bad_alloc);
    }

    EffectEngine unprepared;
    EXPECT_TRUE (sameBits (renderSine (tested, 2), renderSine (unprepared, 2)));

    EffectEngine fresh;
    tested.prepare (specAt (48000.0));
    fresh.prepare (specAt (48000.0));
    EXPECT_TRUE (sameBits (renderSine (tested, 6), renderSine (fresh, 6)));
}

TEST (EngineLifecycle, AnUnusableRateNeverHangsOrProducesNaN)
{
    // The tiny positive rates step the rotation by billions of cycles per sample.
    for (double rate : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), 1.0e12, 1.0e-6, 1.0e-9, 1.0e-20 })
    {
        EffectEngine engine;
        engine.prepare (specAt (rate));

        ManualPlayHead playing;
        juce::AudioBuffer<float> block (2, 256);
        for (int i = 0; i < block.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                block.setSample (c, i, std::sin ((float) i * 0.1f));

        engine.process (block, 120.0f, &playing);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (c, i))) << rate;
        EXPECT_TRUE (engine.getRotation().getPhase() >= 0.0 && engine.getRotation().getPhase() < 1.0) << rate;
    }
}

// Played at a high rate with its longest bend and echo, then re-prepared at a very low
// rate and played again: the lines are far shorter than the delays they last held, and
// every read must stay inside them (the sanitizer builds check the addresses).
TEST (EngineLifecycle, AFallingRateKeepsEveryLineReadInsideItsStorage)
{
    EffectEngine engine;
    engine.bendRange = 100.0f;
    engine.bendMix = 100.0f;
    engine.echoSync = 0.0f;
    engine.echoFree = 2000.0f;
    engine.widthMix = 100.0f;
    engine.rotateSync = 0.0f;
    engine.rotateFree = 5.0f;

    ManualPlayHead playing;

    for (double rate : { 192000.0, 500.0, 96000.0, 8.0 })
    {
        engine.prepare (specAt (rate));

        // Half a rotation at 192 kHz: the block ends with the bend at its longest.
        juce::AudioBuffer<float> block (2, 480);
        for (int pass = 0; pass < 3; ++pass)
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
                for (int c = 0; c < 2; ++c)
                    block.setSample (c, i, std::sin ((float) i * 0.05f + (float) c));

            engine.process (block, 120.0f, &playing);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (block.getSample (c, i))) << rate;
        }
    }
}
