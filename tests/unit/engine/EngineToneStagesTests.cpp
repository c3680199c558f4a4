#include "ManualPlayHead.h"
#include "engine/BipolarMix.h"
#include "engine/EffectEngine.h"
#include "engine/LevelHelpers.h"
#include "engine/stages/PanStage.h"

#include <gtest/gtest.h>

using quorvane::host::ManualPlayHead;

namespace
{
using juce::dsp::FastMathApproximations;

const float g12 = std::pow (10.0f, -0.6f);
const float g6 = std::pow (10.0f, -0.3f);
const float g3 = std::pow (10.0f, -0.15f);

class ToneStages : public ::testing::Test
{
protected:
    void prepare (double rate) { engine.prepare ({ rate, 512, 2 }); }

    // One playing stereo block of silence.
    void playSilence (float blockBpm = 120.0f)
    {
        juce::AudioBuffer<float> block (2, 1);
        block.clear();
        engine.process (block, blockBpm, &playing);
    }

    // The amount a mix value has at the centre of the middle half cycle.
    static float amountAtPhaseHalf (float bipolarMix)
    {
        Rotation rotation;
        rotation.placeAt (0.5, 0.0);
        return gatedAmount (bipolarMix, rotation.gateWeights());
    }

    EffectEngine engine;
    ManualPlayHead playing { true, 120.0 };
};
} // namespace

TEST_F (ToneStages, EchoTimeComesFromTheStoredTempoOrTheFreeTime)
{
    prepare (44100.0);
    playSilence();
    EXPECT_EQ (engine.getEchoStage().getDelay(), 11025.0f); // 1/8 at 120 bpm

    // A block tempo within the same hundredth leaves the stored tempo and the echo alone.
    playSilence (120.009f);
    EXPECT_EQ (engine.getEchoStage().getDelay(), 11025.0f);

    prepare (48000.0);
    engine.echoSync = 0.0f;
    engine.echoFree = 200.0f;
    playSilence();
    EXPECT_EQ (engine.getEchoStage().getDelay(), 9600.0f);

    // Echo times beyond the line's ten seconds play at ten seconds.
    engine.echoSync = 1.0f;
    engine.echoFixed = 19.0f;
    playSilence (30.0f);
    EXPECT_EQ (engine.getTempo(), 30.0f);
    EXPECT_EQ (engine.getEchoStage().getDelay(), 480000.0f);
}

TEST_F (ToneStages, SpaceSetsTheEchoFeedbackAndTheLevels)
{
    // Feedback -30 to -6 dB, echo -24 to 0 dB, room -18 to 0 dB as space goes 0 to 100.
    struct Case
    {
        float space, feedback, echo, room;
    };
    // clang-format off
    const Case cases[] {
        { 100.0f, 0.5011872f, 1.0f, 1.0f },             // -6, 0, 0 dB
        { 0.0f, 0.0316228f, 0.0630957f, 0.1258925f },   // -30, -24, -18 dB
        { 50.0f, 0.1258925f, 0.2511886f, 0.3548134f },  // -18, -12, -9 dB
    };
    // clang-format on

    for (const auto& c : cases)
    {
        const auto levels = SpaceStage::levelsOf (c.space);
        EXPECT_NEAR (levels.echoFeedback, c.feedback, 1.0e-6f) << c.space;
        EXPECT_NEAR (levels.echo, c.echo, 1.0e-6f) << c.space;
        EXPECT_NEAR (levels.room, c.room, 1.0e-6f) << c.space;
    }

    // The cached levels are the levels.
    SpaceStage stage;
    for (float space : { 0.0f, 37.5f, 37.5f, 100.0f })
        EXPECT_EQ (stage.levelsFor (space).room, SpaceStage::levelsOf (space).room) << space;
}

TEST_F (ToneStages, EchoRepeatsTheShapedSignalEachTimeLower)
{
    EchoStage echo;
    echo.prepare ({ 48000.0, 512, 2 }, 480000);
    echo.setDelay (480.0f); // 10 ms

    const float feedback = SpaceStage::levelsOf (100.0f).echoFeedback;
    const float shaped = 0.5f;
    std::vector<float> echoes;
    for (int n = 0; n <= 3 * 480; ++n)
        echoes.push_back (echo.process (0, n == 0 ? shaped : 0.0f, feedback));

    EXPECT_EQ (echoes[480], feedback * shaped);
    EXPECT_EQ (echoes[960], feedback * (feedback * shaped));
    EXPECT_EQ (echoes[1440], feedback * (feedback * (feedback * shaped)));
    EXPECT_EQ (echoes[479], 0.0f);
    EXPECT_EQ (echoes[481], 0.0f);
}

TEST_F (ToneStages, ColourActsOnlyInItsHalfOfTheCycle)
{
    ColourStage colour;
    const float drive = colour.driveFor (100.0f);
    EXPECT_NEAR (drive, 3.981f, 0.001f); // +12 dB

    Rotation outer;
    outer.placeAt (0.0, 0.0);
    const float atHalf = amountAtPhaseHalf (100.0f);
    const float atZero = gatedAmount (100.0f, outer.gateWeights());

    EXPECT_EQ (ColourStage::apply (0.5f, atHalf, drive),
               FastMathApproximations::tanh (FastMathApproximations::tanh (drive * 0.5f) + 0.5f));
    EXPECT_EQ (ColourStage::apply (0.5f, atZero, drive), FastMathApproximations::tanh (0.5f));

    // With no colour mix the drive has no effect, but the stage still saturates.
    EXPECT_EQ (ColourStage::apply (0.5f, amountAtPhaseHalf (0.0f), drive), FastMathApproximations::tanh (0.5f));
}

TEST_F (ToneStages, WidthAddsTheDelayedMonoInPhaseLeftAndInvertedRight)
{
    WidthStage width;
    width.prepare ({ 48000.0, 512, 2 }, 480000, 48000.0f, true); // the 12 ms line is exactly 576 samples here
    const float amount = amountAtPhaseHalf (100.0f);

    struct Case
    {
        float pan, left, right;
    };
    // clang-format off
    const Case cases[] {
        { 0.0f, 1.0f, -1.0f },   { 100.0f, 0.0f, -1.0f },  { -100.0f, 1.0f, 0.0f },
        { 50.0f, 0.5f, -1.0f },  { -50.0f, 1.0f, -0.5f },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        width.reset();
        const auto controls = WidthStage::controlsFor (c.pan, amount);
        const float mono = 0.4f;

        float left = 0.0f, right = 0.0f;
        for (int n = 0; n <= 576; ++n)
        {
            width.feed (2, n == 0 ? mono : 0.0f);
            left = width.apply (0, 0.0f, controls);
            right = width.apply (1, 0.0f, controls);
            if (n < 576)
            {
                ASSERT_EQ (left, 0.0f);
            }
        }

        EXPECT_FLOAT_EQ (left, c.left * mono * g3) << c.pan;
        EXPECT_FLOAT_EQ (right, c.right * mono * g3) << c.pan;
    }
}

TEST_F (ToneStages, BendMixSignPlaysNoPartAndZeroDelayPassesThrough)
{
    auto render = [] (float bendMix, float bendRange)
    {
        EffectEngine engine;
        engine.prepare ({ 44100.0, 512, 2 });
        engine.bendMix = bendMix;
        engine.bendRange = bendRange;
        engine.rotateSync = 0.0f;
        engine.rotateFree = 50.0f;
        ManualPlayHead playing;

        juce::AudioBuffer<float> block (2, 4410);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            block.setSample (0, i, 0.3f * std::sin (0.05f * (float) i));
            block.setSample (1, i, 0.3f * std::cos (0.031f * (float) i));
        }
        engine.process (block, 120.0f, &playing);
        return block;
    };

    const auto positive = render (100.0f, 80.0f);
    const auto negative = render (-100.0f, 80.0f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < positive.getNumSamples(); ++i)
            ASSERT_EQ (positive.getSample (c, i), negative.getSample (c, i));

    // With no range the delay is zero: the bent signal is the signal itself, not the
    // line's oldest content.
    const auto noRange = render (100.0f, 0.0f);
    const auto noBend = render (0.0f, 0.0f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noRange.getNumSamples(); ++i)
            ASSERT_EQ (noRange.getSample (c, i), noBend.getSample (c, i));
}

TEST_F (ToneStages, BendDelaysOfOneSampleOrMoreReturnTheEarlierInput)
{
    BendStage bend;
    bend.prepare ({ 44100.0, 512, 2 }, 441000);
    const float delay = bend.delayFor (0.5, 44100.0f, 100.0f); // the sweep's peak
    EXPECT_EQ (delay, 4410.0f);

    std::vector<float> out;
    for (int n = 0; n <= 4411; ++n)
        out.push_back (bend.apply (0, n == 0 ? 1.0f : 0.0f, delay, 1.0f));

    // The first read uses the delay set before it (none yet); from then on the line
    // returns the impulse once, 4410 samples late.
    EXPECT_EQ (out[4410], 1.0f);
    EXPECT_EQ (out[4409], 0.0f);
    EXPECT_EQ (out[4411], 0.0f);

    // The sweep: nothing at the ends of the cycle, half the range at its quarters.
    EXPECT_EQ (bend.delayFor (0.0, 44100.0f, 100.0f), 0.0f);
    EXPECT_NEAR (bend.delayFor (0.25, 44100.0f, 50.0f), 1102.5f, 0.01f);
}

TEST_F (ToneStages, SliceGateRampsTheSharedSmootherToZero)
{
    SliceStage slice;
    slice.prepare (44100.0);
    const float amount = amountAtPhaseHalf (100.0f);

    // Open gate: the smoother trails the signal.
    for (int n = 0; n < 200; ++n)
        for (int channel = 0; channel < 2; ++channel)
            slice.apply (0.5f, amount);
    ASSERT_NEAR (slice.apply (0.5f, amount), 0.5f, 1.0e-3f);

    // A slice time of 0 flips the gate at the first count.
    slice.count();
    slice.clock (0.0f, 44100.0f);
    ASSERT_TRUE (slice.isGateClosed());

    // Closed gate in stereo: 44 smoother steps, 22 samples, down to zero, then zero.
    std::vector<float> values;
    for (int n = 0; n < 30; ++n)
        for (int channel = 0; channel < 2; ++channel)
            values.push_back (slice.apply (0.5f, amount));

    EXPECT_GT (values[42], 0.0f);
    EXPECT_EQ (values[43], 0.0f);
    for (size_t i = 1; i < 43; ++i)
        EXPECT_LT (values[i], values[i - 1]);
    for (size_t i = 43; i < values.size(); ++i)
        EXPECT_EQ (values[i], 0.0f);

    // With no slice mix the gate is not heard at all.
    EXPECT_EQ (slice.apply (0.25f, amountAtPhaseHalf (0.0f)), 0.25f);
}

TEST_F (ToneStages, FilterMixZeroGivesTheSignalExactlyWhileTheFilterKeepsRunning)
{
    FilterStage filter, reference;
    filter.design (44100.0f, 800.0f);
    reference.design (44100.0f, 800.0f);

    for (int n = 0; n < 100; ++n)
    {
        const float in = std::sin (0.3f * (float) n);
        ASSERT_EQ (filter.apply (0, in, amountAtPhaseHalf (0.0f)), in);
        reference.apply (0, in, 1.0f);
    }

    // The filter heard nothing different while it was not mixed in.
    EXPECT_EQ (filter.apply (0, 0.1f, 1.0f), reference.apply (0, 0.1f, 1.0f));
}

TEST_F (ToneStages, TheRoomKeepsRunningWhileTheTransportIsStopped)
{
    prepare (44100.0);
    ManualPlayHead stopped (false);

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    block.setSample (0, 0, 1.0f);
    block.setSample (1, 0, 1.0f);

    engine.process (block, 120.0f, &stopped);
    EXPECT_EQ (block.getSample (0, 0), 1.0f); // the block itself is untouched

    float roomEnergy = 0.0f;
    for (int i = 0; i < 512; ++i)
        roomEnergy +=
            std::abs (engine.getRoomOutput().getSample (0, i)) + std::abs (engine.getRoomOutput().getSample (1, i));
    EXPECT_GT (roomEnergy, 0.0f);

    // An empty block still reaches the room, as an empty copy.
    juce::AudioBuffer<float> empty (2, 0);
    engine.process (empty, 120.0f, &stopped);
    EXPECT_EQ (engine.getRoomOutput().getNumSamples(), 0);
}

TEST_F (ToneStages, DefaultControlsGiveTheSaturatedSumOfShapedEchoAndRoom)
{
    prepare (44100.0);
    const int echoSamples = 11025;
    const int total = 2 * echoSamples + 500;

    juce::Random random (5);
    std::vector<std::array<float, 2>> shapedHistory;
    std::vector<std::array<float, 2>> echoHistory;
    const auto levels = SpaceStage::levelsOf (70.0f);
    const float feedback = levels.echoFeedback;
    const float echoLevel = levels.echo;
    const float roomLevel = levels.room;
    ShapeStage shape;

    // One-sample blocks expose the rotation state and the room's output of each sample.
    for (int n = 0; n < total; ++n)
    {
        juce::AudioBuffer<float> block (2, 1);
        const float in[2] { random.nextFloat() - 0.5f, 0.5f * (random.nextFloat() - 0.5f) };
        block.setSample (0, 0, in[0]);
        block.setSample (1, 0, in[1]);
        engine.process (block, 120.0f, &playing);

        std::array<float, 2> shaped {}, echo {};
        for (int c = 0; c < 2; ++c)
        {
            const auto& rotation = engine.getRotation();
            const float panned = panStage (c == 0, rotation.getTriangle(), softClip (in[0]), softClip (in[1]));
            const float k = ShapeStage::apply (panned, shape.gainsFor (60.0f, rotation));
            const float e = n >= echoSamples ? feedback
                                                   * (echoHistory[(size_t) (n - echoSamples)][(size_t) c]
                                                      + shapedHistory[(size_t) (n - echoSamples)][(size_t) c])
                                             : 0.0f;
            const float r = engine.getRoomOutput().getSample (c, 0);
            const float expected =
                FastMathApproximations::tanh (softClip ((g6 * r * roomLevel) + ((g12 * (e + k) * echoLevel) + k)));
            ASSERT_EQ (block.getSample (c, 0), expected) << "sample " << n << " channel " << c;
            shaped[(size_t) c] = k;
            echo[(size_t) c] = e;
        }
        shapedHistory.push_back (shaped);
        echoHistory.push_back (echo);
    }
}
