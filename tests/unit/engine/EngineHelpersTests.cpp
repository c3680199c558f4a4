/*
 * Tests the engine's small helpers one at a time: the soft clipper, the decibel gain with its
 * floor, the sync-note table and the echo delay it sets, the averaging of a block's channels into
 * left and right, and the amount gatedAmount takes from a Rotation's gate weights. Most
 * expectations are exact float equalities, so even a tiny change in how a value is computed fails.
 * The lane versions of gatedAmount must match the single-value one bit for bit.
 */
#include "engine/BipolarMix.h"
#include "engine/EffectEngine.h"
#include "engine/LevelHelpers.h"
#include "engine/stages/EchoStage.h"

#include <gtest/gtest.h>

// Inside ±1 the cases fit 1.5x − 0.5x³: 0.5 gives 0.75 − 0.0625 = 0.6875. Anything beyond ±1,
// infinities included, is held at ±1.
TEST (LevelHelpers, SoftClipShapesInsideAndLimitsOutside)
{
    // clang-format off
    const std::pair<float, float> cases[] {
        { 0.0f, 0.0f },      { 0.5f, 0.6875f },   { -0.5f, -0.6875f },  { 1.0f, 1.0f },
        { -1.0f, -1.0f },    { 2.0f, 1.0f },      { -3.0f, -1.0f },     { 0.6875f, 0.8687744140625f },
        { std::numeric_limits<float>::infinity(), 1.0f }, { -std::numeric_limits<float>::infinity(), -1.0f },
    };
    // clang-format on

    for (const auto& [in, out] : cases)
        EXPECT_EQ (softClip (in), out) << in;
}

// -12 dB must equal std::pow (10, -0.6) exactly. -100 dB and below give exact silence, while -99
// still gives a positive gain.
TEST (LevelHelpers, DecibelGainHasAFloorAtMinusOneHundred)
{
    EXPECT_EQ (decibelGain (0.0f), 1.0f);
    EXPECT_EQ (decibelGain (-100.0f), 0.0f);
    EXPECT_EQ (decibelGain (-150.0f), 0.0f);
    EXPECT_GT (decibelGain (-99.0f), 0.0f);
    EXPECT_EQ (decibelGain (-12.0f), std::pow (10.0f, -0.6f));
    EXPECT_EQ (decibelGainDouble (-6.0), std::pow (10.0, -0.3));
}

TEST (SyncNotes, PeriodsFollowTheTempo)
{
    // A note value lasts (60 / tempo) x beats: two bars at 120 bpm are 4 s, a 1/64
    // triplet 1/48 s; at a rate of 1 Hz the echo's delay in samples is that period.
    const auto periodAt120 = [] (int index)
    { return EchoStage::delayInSamples (true, SyncNoteTable::beats[(size_t) index], 120.0f, 0.0f, 1.0f); };

    // Index 19 is two bars, or eight beats: 60 / 120 × 8 = 4 s. Index 0 is 1/24 of a beat: 0.5 /
    // 24 = 1/48 s, which is not exact in float, so that check is tolerant.
    EXPECT_EQ (periodAt120 (19), 4.0f);
    EXPECT_FLOAT_EQ (periodAt120 (0), 1.0f / 48.0f);
    EXPECT_EQ (periodAt120 (10), 0.25f);
    EXPECT_EQ (SyncNoteTable::beats[0], 1.0f / 24.0f);
    EXPECT_EQ (SyncNoteTable::beats[10], 0.5f);
    EXPECT_EQ (SyncNoteTable::beats[18], 4.0f);

    // indexFor truncates (3.99 gives 3) and clamps to 0..19, and NaN lands on 0.
    EXPECT_EQ (SyncNoteTable::indexFor (18.0f), 18);
    EXPECT_EQ (SyncNoteTable::indexFor (3.99f), 3);
    EXPECT_EQ (SyncNoteTable::indexFor (-1.0f), 0);
    EXPECT_EQ (SyncNoteTable::indexFor (40.0f), 19);
    EXPECT_EQ (SyncNoteTable::indexFor (std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST (EngineAverages, EvenChannelsAreLeftAndOddChannelsRight)
{
    juce::AudioBuffer<float> stereo (2, 1);
    stereo.setSample (0, 0, 0.5f);
    stereo.setSample (1, 0, -0.25f);
    // Each side's value goes through softClip: 0.5 gives 0.6875, and -0.25 gives -0.375 +
    // 0.0078125 = -0.3671875.
    EXPECT_EQ (EffectEngine::averageLeftChannels (stereo, 0), 0.6875f);
    EXPECT_EQ (EffectEngine::averageRightChannels (stereo, 0), -0.3671875f);

    juce::AudioBuffer<float> quad (4, 1);
    for (int c = 0; c < 4; ++c)
        quad.setSample (c, 0, 0.1f * (float) (c + 1));
    // With four channels, 0 and 2 make the left average and 1 and 3 the right.
    EXPECT_EQ (EffectEngine::averageLeftChannels (quad, 0), softClip ((0.1f + 0.3f) / 2.0f));
    EXPECT_EQ (EffectEngine::averageRightChannels (quad, 0), softClip ((0.2f + 0.4f) / 2.0f));

    // A mono block is the same signal on both sides.
    juce::AudioBuffer<float> mono (1, 1);
    mono.setSample (0, 0, 0.5f);
    EXPECT_EQ (EffectEngine::averageRightChannels (mono, 0), 0.6875f);
}

// Positive and negative mixes give 1 at opposite points (phase 0.5 versus 0, triangle 0). Both
// give 0 where the triangle is at ±1. The depth goes through softClip, so a mix of 50 gives
// softClip (0.5) = 0.6875.
TEST (EngineGatedAmount, SignPicksTheHalfCycleAndMagnitudeTheDepth)
{
    struct Case
    {
        double phase, triangle;
        float mix, expected;
    };
    // clang-format off
    const Case cases[] {
        { 0.5, 0.0, 100.0f, 1.0f },   { 0.0, 0.0, 100.0f, 0.0f },
        { 0.0, 0.0, -100.0f, 1.0f },  { 0.5, 0.0, -100.0f, 0.0f },
        { 0.25, -1.0, 100.0f, 0.0f }, { 0.25, -1.0, -100.0f, 0.0f },
        { 0.75, 1.0, 100.0f, 0.0f },  { 0.75, 1.0, -100.0f, 0.0f },
        { 0.5, 0.0, 50.0f, 0.6875f }, { 0.5, 0.0, 0.0f, 0.0f },
        { 0.4, 0.4, 100.0f, 0.792f },  // softClip (0.6) = 0.9 - 0.108
    };
    // clang-format on

    for (const auto& c : cases)
    {
        Rotation rotation;
        rotation.placeAt (c.phase, c.triangle);
        const auto weights = rotation.gateWeights();
        EXPECT_FLOAT_EQ (gatedAmount (c.mix, weights), c.expected) << "phase " << c.phase << " mix " << c.mix;

        // The four mixes of a sample in lanes give each the one-value amount.
        for (auto lanesOf : { +[] (float m, Rotation::GateWeights w)
                              { return gatedAmountLanes (lanes::portable::Floats::make (m, -m, 0.0f, m), w).lane (0); },
                              +[] (float m, Rotation::GateWeights w)
                              { return gatedAmountLanes (lanes::native::Floats::make (0.0f, -m, m, m), w).lane (2); } })
            EXPECT_EQ (lanesOf (c.mix, weights), gatedAmount (c.mix, weights))
                << "phase " << c.phase << " mix " << c.mix;
    }
}

TEST (EngineGatedAmount, AFreshEngineIsAtTheStartOfItsCycle)
{
    EffectEngine engine;
    // A fresh engine sits at phase 0, where the cases above give 1 for a negative mix and 0 for a
    // positive one.
    EXPECT_EQ (engine.lfoGatedAmount (-100.0f), 1.0f);
    EXPECT_EQ (engine.lfoGatedAmount (100.0f), 0.0f);
}
