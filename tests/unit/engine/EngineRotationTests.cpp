#include "ManualPlayHead.h"
#include "engine/EffectEngine.h"
#include "engine/LevelHelpers.h"
#include "engine/Rotation.h"
#include "engine/stages/PanStage.h"
#include "engine/stages/ShapeStage.h"

#include <gtest/gtest.h>

using quorvane::host::ManualPlayHead;

namespace
{
// An engine prepared at a given rate with stereo lines, and a one-sample renderer that
// puts the oscillator where a test wants it.
class EngineAt : public ::testing::Test
{
protected:
    void prepare (double rate, juce::uint32 channels = 2) { engine.prepare ({ rate, 512, channels }); }

    // Renders a silent block while playing.
    void playSilence (int numSamples, float blockBpm = 120.0f)
    {
        juce::AudioBuffer<float> block (2, numSamples);
        block.clear();
        engine.process (block, blockBpm, &playing);
    }

    EffectEngine engine;
    ManualPlayHead playing { true, 120.0 };
};

float gainOf (float decibels) { return std::pow (10.0f, decibels / 20.0f); }
} // namespace

TEST_F (EngineAt, StoppedTransportLeavesTheBlockAndResetsTheMotion)
{
    ManualPlayHead stopped (false);
    ManualPlayHead noPosition;
    noPosition.hasPosition = false;

    for (juce::AudioPlayHead* head :
         { (juce::AudioPlayHead*) &stopped, (juce::AudioPlayHead*) &noPosition, (juce::AudioPlayHead*) nullptr })
    {
        // Past the first flip of the slice gate, with the rotation under way.
        prepare (44100.0);
        playSilence (3000);
        ASSERT_GT (engine.getRotation().getPhase(), 0.0);
        ASSERT_TRUE (engine.getSliceStage().isGateClosed());
        ASSERT_GT (engine.getSliceStage().getCounter(), 0);

        juce::AudioBuffer<float> block (2, 64);
        for (int i = 0; i < 64; ++i)
        {
            block.setSample (0, i, 0.01f * (float) i);
            block.setSample (1, i, -0.02f * (float) i);
        }
        juce::AudioBuffer<float> original;
        original.makeCopyOf (block);

        engine.process (block, 133.0f, head);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (block.getSample (c, i), original.getSample (c, i));
        EXPECT_EQ (engine.getRotation().getPhase(), 0.0);
        EXPECT_EQ (engine.getSliceStage().getCounter(), 0);
        EXPECT_FALSE (engine.getSliceStage().isGateClosed());
        EXPECT_EQ (engine.getTempo(), 120.0f);
    }
}

TEST_F (EngineAt, AnEmptyBlockChangesNothing)
{
    prepare (44100.0);
    playSilence (1000);
    const double phase = engine.getRotation().getPhase();
    ASSERT_GT (phase, 0.0);

    juce::AudioBuffer<float> empty (2, 0);
    engine.process (empty, 90.0f, &playing);
    EXPECT_EQ (engine.getRotation().getPhase(), phase);
    EXPECT_EQ (engine.getTempo(), 120.0f);
}

TEST_F (EngineAt, StoredTempoMovesOnlyWhenItsHundredthsChange)
{
    prepare (44100.0);
    playSilence (1, 100.0f);
    playSilence (1, 120.004f);
    ASSERT_EQ (engine.getTempo(), 120.004f);

    playSilence (1, 120.009f);
    EXPECT_EQ (engine.getTempo(), 120.004f);

    playSilence (1, 120.011f);
    EXPECT_EQ (engine.getTempo(), 120.011f);
}

TEST_F (EngineAt, RotationIncrementFollowsSyncOrFreeRate)
{
    struct Case
    {
        double rate;
        float sync, fixed, freeMs, blockBpm;
        double increment;
    };
    // clang-format off
    const Case cases[] {
        { 48000.0, 1.0f, 18.0f, 1200.0f, 120.0f, 1.0 / 96000.0 },  // one bar at 120 bpm: 2 s
        { 44100.0, 0.0f, 18.0f, 1200.0f, 120.0f, 1.0 / 52920.0 },  // free 1200 ms
        { 44100.0, 1.0f, 13.0f, 1200.0f, 60.0f, 1.0 / 44100.0 },   // a quarter at 60 bpm: 1 s
    };
    // clang-format on

    for (const auto& c : cases)
    {
        prepare (c.rate);
        engine.rotateSync = c.sync;
        engine.rotateFixed = c.fixed;
        engine.rotateFree = c.freeMs;

        playSilence (1000, c.blockBpm);
        EXPECT_NEAR (engine.getRotation().getPhase(), 1000.0 * c.increment, 1.0e-12);
    }

    // The rotation follows the block's tempo even when the stored tempo does not move.
    prepare (48000.0);
    engine.rotateFixed = 18.0f;
    playSilence (1, 100.0f);
    playSilence (1, 120.004f);
    prepare (48000.0);
    playSilence (1, 120.009f);
    EXPECT_EQ (engine.getTempo(), 120.004f);
    EXPECT_EQ (engine.getRotation().getPhase(), 1.0 / ((double) ((60.0f / 120.009f) * 4.0f) * 48000.0));
}

TEST_F (EngineAt, PanMovesOneSideIntoTheOther)
{
    const float left = 0.2f, right = 0.1f;
    const float g12 = gainOf (-12.0f);

    struct Case
    {
        double triangle;
        float even, odd;
    };
    // clang-format off
    const Case cases[] {
        { -1.0, (left + right) * g12, 0.0f },   // phase 0.25: everything on the left
        { 1.0, 0.0f, (left + right) * g12 },    // phase 0.75: everything on the right
        { 0.0, left * g12, right * g12 },       // phases 0 and 0.5: each side its own
        { -0.5, (0.5f * right + left) * g12, 0.5f * right * g12 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (panStage (true, c.triangle, left, right), c.even) << c.triangle;
        EXPECT_FLOAT_EQ (panStage (false, c.triangle, left, right), c.odd) << c.triangle;
    }
}

TEST_F (EngineAt, ShapeLowersTheLevelLinearlyInDecibelsAlongTheCycle)
{
    struct Case
    {
        float shape;
        double phase, triangle;
        float expectedDb;
    };
    // clang-format off
    const Case cases[] {
        { 100.0f, 0.0, 0.0, 0.0f },    { 100.0f, 0.25, -1.0, -12.0f },  { 100.0f, 0.5, 0.0, -24.0f },  { 100.0f, 0.75, 1.0, -12.0f },
        { -100.0f, 0.0, 0.0, -24.0f }, { -100.0f, 0.25, -1.0, -12.0f }, { -100.0f, 0.5, 0.0, 0.0f },   { -100.0f, 0.75, 1.0, -12.0f },
        { 100.0f, 0.375, -0.5, -18.0f }, { 50.0f, 0.5, 0.0, -12.0f },   { 0.0f, 0.5, 0.0, 0.0f },
    };
    // clang-format on

    const float panned = 1.0e-3f; // small enough that the soft clip is 1.5x
    ShapeStage stage;
    Rotation rotation;

    for (const auto& c : cases)
    {
        rotation.placeAt (c.phase, c.triangle);
        const float measuredDb =
            20.0f * std::log10 (ShapeStage::apply (panned, stage.gainsFor (c.shape, rotation)) / (1.5f * panned));
        EXPECT_NEAR (measuredDb, c.expectedDb, 0.001f) << "shape " << c.shape << " phase " << c.phase;
    }

    // Large signals are limited.
    EXPECT_EQ (ShapeStage::apply (4.0f, stage.gainsFor (0.0f, rotation)), 1.0f);
}

TEST_F (EngineAt, SliceGateFlipsEveryLimitPlusOnePlayingSamples)
{
    prepare (44100.0);
    engine.sliceTime = 50.0f;

    juce::AudioBuffer<float> block (2, 1);
    block.clear();
    std::vector<int> flips;
    bool previous = engine.getSliceStage().isGateClosed();

    for (int n = 1; n <= 3 * 2206 + 5; ++n)
    {
        engine.process (block, 120.0f, &playing);
        if (engine.getSliceStage().isGateClosed() != previous)
            flips.push_back (n);
        previous = engine.getSliceStage().isGateClosed();
    }

    // The counter is tested before it advances, so the first flip comes one sample late.
    ASSERT_EQ (flips.size(), 3u);
    EXPECT_EQ (flips[0], 2207);
    EXPECT_EQ (flips[1] - flips[0], 2206);
    EXPECT_EQ (flips[2] - flips[1], 2206);
}

TEST (Rotation, TriangleFollowsThePhase)
{
    const double increment = 1.0 / 220500.0;
    const std::pair<double, double> cases[] {
        { 0.25, -1.0 }, { 0.5, 0.0 }, { 0.75, 1.0 }, { 0.125, -0.5 }, { 0.0, 0.0 }
    };

    for (const auto& [phase, triangle] : cases)
    {
        Rotation rotation;
        rotation.placeAt (phase == 0.0 ? 1.0 - increment : phase - increment, 0.3);
        rotation.advance (increment);
        EXPECT_NEAR (rotation.getPhase(), phase, 1.0e-12);
        EXPECT_NEAR (rotation.getTriangle(), triangle, 1.0e-6);
    }
}

// The wrap leaves the fraction that subtracting whole cycles one by one would leave, in
// one step whatever the increment; a phase that no longer holds a fraction starts over.
TEST (Rotation, WrapKeepsTheFractionOfAnyIncrement)
{
    struct Case
    {
        double start, increment, phase;
    };
    // clang-format off
    const Case cases[] {
        { 0.75, 0.5, 0.25 },  { 0.0, 3.25, 0.25 },  { 0.5, 1.0e9 + 0.125, 0.625 },
        { 0.0, 1.0e20, 0.0 }, { 0.0, std::numeric_limits<double>::infinity(), 0.0 },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        Rotation rotation;
        rotation.placeAt (c.start, 0.0);
        rotation.advance (c.increment);
        EXPECT_EQ (rotation.getPhase(), c.phase) << c.start << " + " << c.increment;
        EXPECT_TRUE (std::isfinite (rotation.getTriangle()));
    }
}
