/*
 * Tests EffectEngine's tone stages one at a time: the fixture writes the engine's state directly
 * (rotation phase, tempo, delay lines) and calls single stages with chosen inputs, and a few tests
 * render whole blocks through process. Many checks compare floats exactly, so each expected value
 * is built from the same operations the stage performs, with FastMathApproximations::tanh wherever
 * the stage saturates. prepare must run before any stage that reads a delay line, because delays
 * are counted in samples at the prepared rate.
 */
#include "engine/EffectEngine.h"
#include "engine/LevelHelpers.h"
#include "TestPlayHead.h"

#include <gtest/gtest.h>

namespace
{
using juce::dsp::FastMathApproximations;

// 10^(-12/20), the amplitude of -12 dB, about 0.251; g6 and g3 follow the same rule for -6 dB
// (about 0.501) and -3 dB (about 0.708).
const float g12 = std::pow (10.0f, -0.6f);
const float g6 = std::pow (10.0f, -0.3f);
const float g3 = std::pow (10.0f, -0.15f);

class ToneStages : public ::testing::Test
{
protected:
    void prepare (double rate) { engine.prepare ({ rate, 512, 2 }); }

    // Sets the rotation state directly, so the next stage call reads that point of the cycle
    // without processing up to it; phase 0.5 is where the half-cycle stages act and the bend sweep
    // peaks.
    void placeAt (double phase, double triangle)
    {
        engine.phase = phase;
        engine.triangle = triangle;
    }

    // One playing stereo sample of silence, to let the engine take one step.
    void stepSilently()
    {
        juce::AudioBuffer<float> block (2, 1);
        block.clear();
        engine.process (block, 120.0f, &playing);
    }

    EffectEngine engine;
    // Playing at 120 bpm; a test that needs a stopped transport makes its own head.
    TestPlayHead playing { true, 120.0 };
};
} // namespace

TEST_F (ToneStages, EchoTimeComesFromTheStoredTempoOrTheFreeTime)
{
    prepare (44100.0);
    stepSilently();
    // At 120 bpm a beat is 0.5 s and an eighth 0.25 s: 0.25 × 44100 = 11025 samples.
    EXPECT_EQ (engine.echoDelay.getDelay(), 11025.0f);  // 1/8 at 120 bpm

    // A block tempo within the same hundredth leaves the stored tempo and the echo alone.
    juce::AudioBuffer<float> block (2, 1);
    block.clear();
    // 120.009 differs from the stored 120 by less than 0.01, so the delay stays at 11025.
    engine.process (block, 120.009f, &playing);
    EXPECT_EQ (engine.echoDelay.getDelay(), 11025.0f);

    prepare (48000.0);
    engine.echoSync = 0.0f;
    engine.echoFree = 200.0f;
    stepSilently();
    // 200 ms at the newly prepared 48 kHz: 0.2 × 48000 = 9600 samples.
    EXPECT_EQ (engine.echoDelay.getDelay(), 9600.0f);

    // Echo times beyond the line's ten seconds play at ten seconds.
    engine.echoSync = 1.0f;
    engine.echoFixed = 19.0f;
    engine.bpm = 30.0f;
    block.clear();
    engine.process (block, 30.0f, &playing);
    // The expected delay is the ten-second cap, 10 × 48000 = 480000, so setting 19 at 30 bpm asks
    // for more than the line holds.
    EXPECT_EQ (engine.echoDelay.getDelay(), 480000.0f);
}

TEST_F (ToneStages, SpaceSetsTheEchoFeedbackAndTheLevels)
{
    // The table fits levels that move linearly in decibels with space: feedback from -30 dB at 0
    // to -6 dB at 100, echo from -24 dB to 0 dB, room from -18 dB to 0 dB. At 50 each sits
    // halfway, so feedback is 10^(-18/20) = 10^-0.9.
    struct Case { float space, feedback, echo, room; };
    const Case cases[] {
        { 100.0f, std::pow (10.0f, -0.3f), 1.0f, 1.0f },
        { 0.0f, std::pow (10.0f, -1.5f), std::pow (10.0f, -1.2f), std::pow (10.0f, -0.9f) },
        { 50.0f, std::pow (10.0f, -0.9f), std::pow (10.0f, -0.6f), std::pow (10.0f, -0.45f) },
    };

    for (const auto& c : cases)
    {
        engine.space = c.space;
        EXPECT_FLOAT_EQ (engine.echoFeedbackGain(), c.feedback) << c.space;
        EXPECT_FLOAT_EQ (engine.echoLevel(), c.echo) << c.space;
        EXPECT_FLOAT_EQ (engine.roomLevel(), c.room) << c.space;
    }
    engine.space = 100.0f;
    EXPECT_NEAR (engine.echoFeedbackGain(), 0.501f, 0.001f);
    engine.space = 0.0f;
    EXPECT_NEAR (engine.echoFeedbackGain(), 0.0316f, 0.0001f);
}

TEST_F (ToneStages, EchoRepeatsTheShapedSignalEachTimeLower)
{
    prepare (48000.0);
    engine.echoSync = 0.0f;
    // 10 ms at 48 kHz is 0.01 × 48000 = 480 samples, so repeats fall at 480, 960 and 1440.
    engine.echoFree = 10.0f;  // 480 samples
    engine.space = 100.0f;

    const float shaped = 0.5f;
    std::vector<float> echoes;
    for (int n = 0; n <= 3 * 480; ++n)
        echoes.push_back (engine.echoStage (0, n == 0 ? shaped : 0.0f));

    const float feedback = engine.echoFeedbackGain();
    // Exact equality needs the products grouped as the repeats form them, one factor of feedback
    // per trip through the line.
    EXPECT_EQ (echoes[480], feedback * shaped);
    EXPECT_EQ (echoes[960], feedback * (feedback * shaped));
    EXPECT_EQ (echoes[1440], feedback * (feedback * (feedback * shaped)));
    // Zeros on either side of the repeat show a whole-sample delay with no spread from
    // interpolation.
    EXPECT_EQ (echoes[479], 0.0f);
    EXPECT_EQ (echoes[481], 0.0f);
}

TEST_F (ToneStages, ColourActsOnlyInItsHalfOfTheCycle)
{
    engine.gainMix = 100.0f;
    engine.gainColor = 100.0f;
    // At gainColor 100 the drive is 10^(12/20), +12 dB.
    const float drive = std::pow (10.0f, 0.6f);
    EXPECT_NEAR (drive, 3.981f, 0.001f);

    placeAt (0.5, 0.0);
    // In its half of the cycle the driven signal is added to the input before the final
    // saturation: tanh(tanh(3.981 × 0.5) + 0.5).
    EXPECT_EQ (engine.colourStage (0.5f), FastMathApproximations::tanh (FastMathApproximations::tanh (drive * 0.5f) + 0.5f));

    placeAt (0.0, 0.0);
    EXPECT_EQ (engine.colourStage (0.5f), FastMathApproximations::tanh (0.5f));

    // With no colour mix the drive has no effect, but the stage still saturates.
    engine.gainMix = 0.0f;
    placeAt (0.5, 0.0);
    EXPECT_EQ (engine.colourStage (0.5f), FastMathApproximations::tanh (0.5f));
}

TEST_F (ToneStages, WidthAddsTheDelayedMonoInPhaseLeftAndInvertedRight)
{
    prepare (48000.0);  // the 12 ms width line is exactly 576 samples here
    engine.widthMix = 100.0f;
    placeAt (0.5, 0.0);

    struct Case { float pan, left, right; };
    // Positive pan scales the left delayed part by 1 - pan/100 and leaves the right full; negative
    // pan does the same to the right. At pan 50, left is 0.5 and right -1.
    const Case cases[] {
        { 0.0f, 1.0f, -1.0f },   { 100.0f, 0.0f, -1.0f },  { -100.0f, 1.0f, 0.0f },
        { 50.0f, 0.5f, -1.0f },  { -50.0f, 1.0f, -0.5f },
    };

    for (const auto& c : cases)
    {
        // Each case starts from an empty width line, so no earlier impulse reaches this case's
        // output.
        engine.widthDelay.reset();
        engine.widthPan = c.pan;
        const float mono = 0.4f;

        float left = 0.0f, right = 0.0f;
        for (int n = 0; n <= 576; ++n)
        {
            for (int channel = 0; channel < 2; ++channel)
                engine.widthDelay.pushSample (channel, n == 0 ? mono : 0.0f);
            // Dry input is 0, so each output is only the delayed mono scaled by pan and g3.
            left = engine.widthStage (0, 0.0f, g3);
            right = engine.widthStage (1, 0.0f, g3);
            if (n < 576)
                ASSERT_EQ (left, 0.0f);
        }

        EXPECT_FLOAT_EQ (left, c.left * mono * g3) << c.pan;
        EXPECT_FLOAT_EQ (right, c.right * mono * g3) << c.pan;
    }
}

TEST_F (ToneStages, BendMixSignPlaysNoPartAndZeroDelayPassesThrough)
{
    // Each render has its own engine, so runs share no state; 4410 samples is 0.1 s at 44.1 kHz.
    auto render = [] (float bendMix, float bendRange)
    {
        EffectEngine engine;
        engine.prepare ({ 44100.0, 512, 2 });
        engine.bendMix = bendMix;
        engine.bendRange = bendRange;
        engine.rotateSync = 0.0f;
        engine.rotateFree = 50.0f;
        TestPlayHead playing;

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
    prepare (44100.0);
    engine.bendMix = 100.0f;
    engine.bendRange = 100.0f;
    placeAt (0.5, 0.0);  // the sweep's peak: 4410 samples

    std::vector<float> out;
    for (int n = 0; n <= 4411; ++n)
        out.push_back (engine.bendStage (0, n == 0 ? 1.0f : 0.0f));

    // The first read uses the delay set before it (none yet); from then on the line
    // returns the impulse once, 4410 samples late.
    EXPECT_EQ (out[4410], 1.0f);
    // The neighbours are zero, so the impulse returns whole, at full level, exactly 4410 samples
    // late.
    EXPECT_EQ (out[4409], 0.0f);
    EXPECT_EQ (out[4411], 0.0f);
}

TEST_F (ToneStages, SliceGateRampsTheSharedSmootherToZero)
{
    prepare (44100.0);
    engine.sliceMix = 100.0f;
    placeAt (0.5, 0.0);

    // Open gate: the smoother trails the signal.
    for (int n = 0; n < 200; ++n)
        for (int channel = 0; channel < 2; ++channel)
            engine.sliceStage (0.5f);
    ASSERT_NEAR (engine.sliceStage (0.5f), 0.5f, 1.0e-3f);

    // Closed gate in stereo: 44 smoother steps, 22 samples, down to zero, then zero.
    engine.sliceGateClosed = true;
    // 30 samples × 2 channels give 60 values; index 43 is the 44th step, the right channel of
    // sample 22.
    std::vector<float> values;
    for (int n = 0; n < 30; ++n)
        for (int channel = 0; channel < 2; ++channel)
            values.push_back (engine.sliceStage (0.5f));

    EXPECT_GT (values[42], 0.0f);
    EXPECT_EQ (values[43], 0.0f);
    for (size_t i = 1; i < 43; ++i)
        EXPECT_LT (values[i], values[i - 1]);
    for (size_t i = 43; i < values.size(); ++i)
        EXPECT_EQ (values[i], 0.0f);

    // With no slice mix the gate is not heard at all.
    engine.sliceMix = 0.0f;
    EXPECT_EQ (engine.sliceStage (0.25f), 0.25f);
}

TEST_F (ToneStages, FilterMixZeroGivesTheSignalExactlyWhileTheFilterKeepsRunning)
{
    prepare (44100.0);
    placeAt (0.5, 0.0);

    EffectEngine reference;
    reference.prepare ({ 44100.0, 512, 2 });
    reference.filterMix = 100.0f;
    reference.phase = 0.5;
    reference.triangle = 0.0;

    for (int n = 0; n < 100; ++n)
    {
        const float in = std::sin (0.3f * (float) n);
        // At mix zero the stage returns its input bit for bit while still feeding its filter.
        ASSERT_EQ (engine.filterStage (0, in), in);
        reference.filterStage (0, in);
    }

    // The filter heard nothing different while it was not mixed in.
    engine.filterMix = 100.0f;
    // The first mixed sample matches, so both filters reached the same state from the same 100
    // inputs.
    EXPECT_EQ (engine.filterStage (0, 0.1f), reference.filterStage (0, 0.1f));
}

TEST_F (ToneStages, TheRoomKeepsRunningWhileTheTransportIsStopped)
{
    prepare (44100.0);
    TestPlayHead stopped (false);

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    block.setSample (0, 0, 1.0f);
    block.setSample (1, 0, 1.0f);

    engine.process (block, 120.0f, &stopped);
    EXPECT_EQ (block.getSample (0, 0), 1.0f);  // the block itself is untouched

    float roomEnergy = 0.0f;
    for (int i = 0; i < 512; ++i)
        roomEnergy += std::abs (engine.reverbBuffer.getSample (0, i)) + std::abs (engine.reverbBuffer.getSample (1, i));
    EXPECT_GT (roomEnergy, 0.0f);

    // An empty block still reaches the room, as an empty copy.
    juce::AudioBuffer<float> empty (2, 0);
    engine.process (empty, 120.0f, &stopped);
    // The empty block resizes reverbBuffer to zero samples rather than leaving the previous 512.
    EXPECT_EQ (engine.reverbBuffer.getNumSamples(), 0);
}

TEST_F (ToneStages, DefaultControlsGiveTheSaturatedSumOfShapedEchoAndRoom)
{
    prepare (44100.0);
    const int echoSamples = 11025;
    // Two full echo trips and 500 samples more: 2 × 11025 + 500 = 22550.
    const int total = 2 * echoSamples + 500;

    juce::Random random (5);
    std::vector<std::array<float, 2>> shapedHistory;
    std::vector<std::array<float, 2>> echoHistory;
    const float feedback = engine.echoFeedbackGain();
    const float echoLevel = engine.echoLevel();
    const float roomLevel = engine.roomLevel();

    // One-sample blocks expose the rotation state and the room's output of each sample.
    for (int n = 0; n < total; ++n)
    {
        juce::AudioBuffer<float> block (2, 1);
        // Left and right use different ranges, ±0.5 and ±0.25, so swapped channels would show.
        const float in[2] { random.nextFloat() - 0.5f, 0.5f * (random.nextFloat() - 0.5f) };
        block.setSample (0, 0, in[0]);
        block.setSample (1, 0, in[1]);
        engine.process (block, 120.0f, &playing);

        std::array<float, 2> shaped {}, echo {};
        for (int c = 0; c < 2; ++c)
        {
            // Rebuilds the shaped signal: both inputs soft-clipped, panned at -12 dB, then shaped.
            const float k = engine.shapeStage (engine.panStage (c, softClip (in[0]), softClip (in[1]), g12));
            // The echo line carries shaped plus echo from one echo time back, times feedback;
            // before the first trip completes it is silent.
            const float e = n >= echoSamples ? feedback * (echoHistory[(size_t) (n - echoSamples)][(size_t) c]
                                                           + shapedHistory[(size_t) (n - echoSamples)][(size_t) c])
                                             : 0.0f;
            const float r = engine.reverbBuffer.getSample (c, 0);
            // Room at -6 dB and echo plus shaped at -12 dB are added to the dry shaped signal,
            // soft-clipped, then saturated.
            const float expected = FastMathApproximations::tanh (softClip ((g6 * r * roomLevel) + ((g12 * (e + k) * echoLevel) + k)));
            ASSERT_EQ (block.getSample (c, 0), expected) << "sample " << n << " channel " << c;
            shaped[(size_t) c] = k;
            echo[(size_t) c] = e;
        }
        // Histories are indexed by sample number, so entry n - 11025 is one echo time back.
        shapedHistory.push_back (shaped);
        echoHistory.push_back (echo);
    }
}
