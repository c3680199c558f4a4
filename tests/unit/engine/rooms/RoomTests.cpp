/*
 * Exercises the three room reverbs through prepare, setParameters, reset and process. Typed tests
 * run once for each room, and later checks are tied to one room's delay table. Helpers prepare a
 * room at a rate and render a buffer in place, through block views that share its memory. Other
 * helpers read state back: each line's delay (the zero-length process in baseDelays sets the
 * unmodulated ones), the capacity, and the value fed back per channel. Most checks are exact. They
 * compare rooms with fresh rooms, the stereo pass modes with each other, and first echoes with
 * products rounded step by step as the room rounds them.
 */
#include "Bits.h"
#include "engine/rooms/GardnerLargeRoom.h"
#include "engine/rooms/GardnerMediumRoom.h"
#include "engine/rooms/GardnerSmallRoom.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace
{
using quorvane::testsupport::bitsOf;

// The block the engine hands its room.
constexpr RoomParameters engineParameters { 20000.0f, 0.6f, 0.3f, 0.4f, 2.25f, 1.0f };

template <typename Room>
void prepareRoom (Room& room, double sampleRate, int channels, RoomParameters parameters = engineParameters)
{
    room.prepare ({ sampleRate, 512, (juce::uint32) channels });
    room.setParameters (parameters);
    room.reset();
}

template <typename Room>
void render (Room& room, juce::AudioBuffer<float>& buffer, int blockSize = 512)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // The last block is whatever remains: 3000 samples run as five blocks of 512 and one of
        // 440.
        const int length = std::min (blockSize, buffer.getNumSamples() - start);
        // The block is a view onto buffer's own channel pointers from start, so process writes its
        // output straight into buffer.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        room.process (block, midi);
    }
}

// A fresh stereo room at 44.1 kHz, with the engine's settings, run over `buffer`.
template <typename Room>
void renderInFreshRoom (juce::AudioBuffer<float>& buffer, int blockSize = 512)
{
    Room room;
    prepareRoom (room, 44100.0, 2);
    render (room, buffer, blockSize);
}

juce::AudioBuffer<float> impulse (int channels, int length)
{
    // Every channel gets 1.0 at sample 0 and silence after, so each channel's first nonzero output
    // marks its shortest path.
    juce::AudioBuffer<float> buffer (channels, length);
    buffer.clear();

    for (int c = 0; c < channels; ++c)
        buffer.setSample (c, 0, 1.0f);

    return buffer;
}

juce::AudioBuffer<float> noise (int channels, int length, unsigned seed = 7)
{
    // A fixed seed makes equal arguments give equal buffers, which the comparisons between
    // separate runs rely on. Channels are drawn one after another from one generator, so they
    // differ from each other.
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
    juce::AudioBuffer<float> buffer (channels, length);

    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < length; ++n)
            buffer.setSample (c, n, distribution (generator));

    return buffer;
}

// Sets every line to its base delay for the last channel of a block without samples.
template <typename Room>
std::vector<float> baseDelays (Room& room, int channel)
{
    // A zero-length block with channel + 1 channels makes channel the last one seen, so the
    // returned delays carry that channel's offset, e.g. 23 samples more on the right of the large
    // room.
    juce::AudioBuffer<float> empty (channel + 1, 0);
    juce::MidiBuffer midi;
    room.process (empty, midi);

    std::vector<float> delays;

    for (std::size_t k = 0; k < Room::numLines; ++k)
        delays.push_back (room.getDelayLine (k).getDelay());

    return delays;
}

void expectSameSamples (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b,
                        int channelB)
{
    // ASSERT_EQ returns from this helper at the first mismatch, so each call reports once rather
    // than thousands of times; the calling test keeps running.
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());

    for (int n = 0; n < a.getNumSamples(); ++n)
        ASSERT_EQ (a.getSample (channelA, n), b.getSample (channelB, n)) << "sample " << n;
}

void expectSilent (const juce::AudioBuffer<float>& buffer, int channel)
{
    for (int n = 0; n < buffer.getNumSamples(); ++n)
        ASSERT_EQ (buffer.getSample (channel, n), 0.0f) << "channel " << channel << " sample " << n;
}

int firstNonZero (const juce::AudioBuffer<float>& buffer, int channel)
{
    for (int n = 0; n < buffer.getNumSamples(); ++n)
        if (buffer.getSample (channel, n) != 0.0f)
            return n;

    // −1 means the channel stayed all zero.
    return -1;
}

// What the large room's first tap makes of a value x entering a silent room: the
// direct paths of its two all-passes, then the weight 0.68, each step rounded to float.
float largeRoomFirstEcho (float x)
{
    // Silent lines make every delayed term 0, leaving −0.3·x per all-pass: for x = 1 that is −0.3,
    // then 0.09, then 0.68·0.09 in float.
    const auto y0 = (float) (0.0 - 0.3 * (double) x);
    const auto y1 = (float) (0.0 - 0.3 * (double) y0);
    return (float) (0.68 * (double) y1);
}

//==============================================================================
template <typename Room>
class RoomAnyTest : public ::testing::Test
{};

using AllRooms = ::testing::Types<GardnerLargeRoom, GardnerMediumRoom, GardnerSmallRoom>;
// Every TYPED_TEST below runs once for each of the three rooms.
TYPED_TEST_SUITE (RoomAnyTest, AllRooms);

TYPED_TEST (RoomAnyTest, SetParametersStoresTheTransformedSizeUnlessNothingChanged)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    // A block equal to the constructor's counts as no change and leaves the stored size at 1.0.
    // Changing one field (0.75 to 0.5), or putting a NaN in one, makes setParameters store the
    // transformed size 1.75. Spare and cutoff are stored as given in every case.
    struct Case
    {
        const char* what;
        RoomParameters given;
        float storedSize;
    };

    // clang-format off
    const Case cases[] {
        { "the engine's block",             engineParameters,                             1.75f },
        { "the constructor's own block",    { 20000.0f, 0.35f, 0.75f, 0.0f, 0.35f, 1.0f }, 1.0f },
        { "the constructor's but spare",    { 20000.0f, 0.35f, 0.5f, 0.0f, 0.35f, 1.0f },  1.75f },
        { "the constructor's but a NaN",    { 20000.0f, 0.35f, 0.75f, nan, 0.35f, 1.0f },  1.75f },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        TypeParam room;
        room.setParameters (c.given);
        const auto* stored = room.getParameters();

        EXPECT_EQ (stored->size, c.storedSize) << c.what;
        EXPECT_EQ (stored->spare, c.given.spare) << c.what;
        EXPECT_EQ (stored->cutoffHz, c.given.cutoffHz) << c.what;
    }

    // The stored size is the transformed one, so the same block again is taken again,
    // from the original size, not transformed twice.
    TypeParam room;
    room.setParameters (engineParameters);
    room.setParameters (engineParameters);
    EXPECT_EQ (room.getParameters()->size, 1.75f);
    EXPECT_EQ (room.getParameters()->modRateHz, 2.25f);
}

TYPED_TEST (RoomAnyTest, OnlyLinesOneAndFourFollowTheOscillatorInQuadrature)
{
    TypeParam room;
    prepareRoom (room, 44100.0, 1);
    // The unmodulated delays, read before any sample has moved the oscillator.
    const auto bases = baseDelays (room, 0);

    juce::AudioBuffer<float> oneSample (1, 1);
    oneSample.clear();
    juce::MidiBuffer midi;
    room.process (oneSample, midi);

    // First sample after prepare: the sine is at (nearly) 0, its quadrature at (nearly) 1.
    for (std::size_t k = 0; k < TypeParam::numLines; ++k)
    {
        const float delay = room.getDelayLine (k).getDelay();

        if (k == 1)
            EXPECT_NEAR (delay, bases[k], 1e-3f);
        else if (k == 4)
            EXPECT_NEAR (delay, bases[k] + 9.6f, 1e-3f);
        else
            EXPECT_EQ (delay, bases[k]) << "line " << k;
    }
}

TYPED_TEST (RoomAnyTest, ChannelsBeyondThePreparedOnesOrBeyondTwoAreSilenced)
{
    const auto input = noise (4, 3000);

    // Each run copies the first bufferChannels channels of the same noise, so a served channel can
    // be compared with the mono or stereo run of the same input.
    auto run = [&] (int preparedChannels, int bufferChannels)
    {
        TypeParam room;
        prepareRoom (room, 44100.0, preparedChannels);
        juce::AudioBuffer<float> buffer (bufferChannels, input.getNumSamples());

        for (int c = 0; c < bufferChannels; ++c)
            buffer.copyFrom (c, 0, input, c, 0, input.getNumSamples());

        render (room, buffer);
        return buffer;
    };

    const auto mono = run (1, 1);
    const auto stereo = run (2, 2);

    struct Case
    {
        int prepared, given, served;
    };

    // Cases are {prepared, given, served}, where served is the smaller of the prepared count and
    // 2. For example, 4 prepared and 4 given serve 2 and silence 2, and 0 prepared serves none.
    for (const auto c : { Case { 1, 2, 1 }, Case { 2, 4, 2 }, Case { 4, 4, 2 }, Case { 0, 2, 0 } })
    {
        SCOPED_TRACE (testing::Message() << "prepared " << c.prepared << ", given " << c.given);
        const auto out = run (c.prepared, c.given);

        for (int ch = 0; ch < c.served; ++ch)
            expectSameSamples (out, ch, c.served == 1 ? mono : stereo, ch);

        for (int ch = c.served; ch < c.given; ++ch)
            expectSilent (out, ch);
    }
}

TYPED_TEST (RoomAnyTest, ChannelsThatShareSamplesRunOneAfterTheOther)
{
    // Channel 0 renders its whole block first, so channel 1 takes as input whatever
    // channel 0 left in the samples they share, whichever of the two starts first.
    constexpr int length = 2048;
    const auto source = noise (1, length + 8);

    for (const int shift : { 0, 1, -1, 5 })
    {
        SCOPED_TRACE (testing::Message() << "channel 1 starts " << shift << " samples after channel 0");
        const int start0 = 4, start1 = 4 + shift;

        auto shared = source;
        // Both channel pointers point into the one noise channel, offset by shift, so the two
        // channels' samples overlap.
        float* channels[] { shared.getWritePointer (0) + start0, shared.getWritePointer (0) + start1 };
        juce::AudioBuffer<float> overlapping (channels, 2, length);
        // The whole length is one block, so channel 0 finishes before channel 1 reads any input.
        renderInFreshRoom<TypeParam> (overlapping, length);

        // The same, with separate channels: channel 0's output first, then channel 1's
        // input read from the samples as channel 0 left them.
        juce::AudioBuffer<float> left (1, length);
        // A fresh mono room gives the same channel 0 as a stereo one, so this is channel 0's
        // output in the shared run.
        left.copyFrom (0, 0, source, 0, start0, length);
        renderInFreshRoom<TypeParam> (left, length);

        auto afterLeft = source;
        afterLeft.copyFrom (0, start0, left, 0, 0, length);

        juce::AudioBuffer<float> separate (2, length);
        separate.copyFrom (0, 0, source, 0, start0, length);
        // Channel 1's input is taken at start1 from the samples after channel 0 has written over
        // them, as in the shared run.
        separate.copyFrom (1, 0, afterLeft, 0, start1, length);
        renderInFreshRoom<TypeParam> (separate, length);

        auto expected = afterLeft;
        // The expected memory has channel 0's output written in, then channel 1's written over it
        // at start1; the later write wins where they overlap.
        expected.copyFrom (0, start1, separate, 1, 0, length);
        expectSameSamples (shared, 0, expected, 0);
    }
}

TYPED_TEST (RoomAnyTest, EveryWayOfRunningAStereoBlockGivesTheSameBits)
{
    // Two channels run side by side in the lanes of one register, on the build's lanes
    // or the portable ones, or one after the other on plain floats. Each channel must
    // come out the same to the bit, and leave the same state for the next block.
    using Passes = typename TypeParam::StereoPasses;
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    auto withParameters = [] (auto change)
    {
        auto parameters = engineParameters;
        change (parameters);
        return parameters;
    };

    struct Case
    {
        const char* what;
        double rate;
        RoomParameters parameters;
        int blockSize;
        std::vector<int> blockChannels; // a block of 1 runs the left channel alone
    };

    // Long enough for every room's right channel to sound.
    const std::vector<int> stereo (12, 2);
    // The second block carries only the left channel, so the left oscillator and lines run one
    // block ahead of the right ones from then on.
    auto monoSecond = stereo;
    monoSecond[1] = 1;

    // A modDepth of 2000 samples at 40 Hz pushes the delays below 0 and past the capacity, so the
    // paths that hold a delay in range are compared across modes too.
    const Case cases[] {
        { "the engine's settings", 44100.0, engineParameters, 512, stereo },
        { "a mono block leaves the oscillators out of step", 48000.0, engineParameters, 512, monoSecond },
        { "blocks that end inside an oscillator stretch", 96000.0, engineParameters, 37, std::vector<int> (200, 2) },
        { "the feedback unfiltered above half the rate", 32000.0, engineParameters, 512, stereo },
        { "a low feedback cutoff", 44100.0, withParameters ([] (auto& p) { p.cutoffHz = 300.0f; }), 512, stereo },
        { "swings below zero and past the capacity", 44100.0,
          withParameters (
              [] (auto& p)
              {
                  p.modDepth = 2000.0f;
                  p.modRateHz = 40.0f;
              }),
          512, monoSecond },
        { "a size that is not a number", 44100.0, withParameters ([=] (auto& p) { p.size = nan; }), 512, stereo },
    };

    // Both side-by-side modes are compared with oneAfterTheOther, which runs each channel on plain
    // floats.
    const std::pair<Passes, const char*> sideBySide[] {
        { Passes::sideBySide, "side by side" },
        { Passes::sideBySideOnPortableLanes, "side by side on portable lanes" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // One block per entry of blockChannels, e.g. 12 × 512 = 6144 samples for the stereo list.
        const int length = c.blockSize * (int) c.blockChannels.size();
        const auto input = noise (2, length);

        struct Rendered
        {
            juce::AudioBuffer<float> output;
            std::vector<float> state;
        };

        auto renderWith = [&] (Passes passes)
        {
            TypeParam room;
            prepareRoom (room, c.rate, 2, c.parameters);
            room.setStereoPasses (passes);

            // The output starts as a copy of the input and is processed in place, block by block.
            Rendered rendered { input, {} };
            juce::MidiBuffer midi;

            for (std::size_t b = 0; b < c.blockChannels.size(); ++b)
            {
                // Each block is a view of the first blockChannels[b] channels at offset
                // b·blockSize, so a block of 1 leaves the right channel's samples untouched.
                juce::AudioBuffer<float> block (rendered.output.getArrayOfWritePointers(), c.blockChannels[b],
                                                (int) b * c.blockSize, c.blockSize);
                room.process (block, midi);
            }

            // Every line's delay and both fed-back values make up the state the next block would
            // start from.
            for (std::size_t k = 0; k < TypeParam::numLines; ++k)
                rendered.state.push_back (room.getDelayLine (k).getDelay());

            rendered.state.push_back (room.getFedBackValue (0));
            rendered.state.push_back (room.getFedBackValue (1));
            return rendered;
        };

        const auto reference = renderWith (Passes::oneAfterTheOther);
        // If the right channel never sounded, the comparisons below would pass on silence alone.
        EXPECT_NE (firstNonZero (reference.output, 1), -1);

        for (const auto& [passes, name] : sideBySide)
        {
            SCOPED_TRACE (name);
            const auto rendered = renderWith (passes);

            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < length; ++n)
                    ASSERT_EQ (bitsOf (rendered.output.getSample (ch, n)), bitsOf (reference.output.getSample (ch, n)))
                        << "channel " << ch << " sample " << n;

            for (std::size_t i = 0; i < reference.state.size(); ++i)
                EXPECT_EQ (bitsOf (rendered.state[i]), bitsOf (reference.state[i])) << "state " << i;
        }
    }
}

TYPED_TEST (RoomAnyTest, WithoutAUsableSampleRateTheRoomIsSilentUntilPreparedProperly)
{
    const auto input = noise (2, 2048);
    juce::MidiBuffer midi;

    {
        // Never prepared: process must still leave both channels at zero.
        TypeParam neverPrepared;
        auto buffer = input;
        neverPrepared.setParameters (engineParameters);
        neverPrepared.process (buffer, midi);
        expectSilent (buffer, 0);
        expectSilent (buffer, 1);
    }

    // Zero, below 1 Hz, negative, NaN and 1e12 all count as unusable rates here.
    for (const double badRate : { 0.0, 0.5, -44100.0, std::numeric_limits<double>::quiet_NaN(), 1e12 })
    {
        SCOPED_TRACE (testing::Message() << "rate " << badRate);
        TypeParam room;
        prepareRoom (room, badRate, 2);

        auto buffer = input;
        render (room, buffer);
        expectSilent (buffer, 0);
        expectSilent (buffer, 1);

        // Once prepared with a real rate it sounds exactly like a fresh room.
        prepareRoom (room, 44100.0, 2);
        auto after = input;
        render (room, after);

        // A fresh room on the same input; any state left over from the bad preparation would show
        // as a difference.
        auto reference = input;
        renderInFreshRoom<TypeParam> (reference);

        expectSameSamples (after, 0, reference, 0);
        expectSameSamples (after, 1, reference, 1);
    }
}

TYPED_TEST (RoomAnyTest, CutoffsAtOrAboveHalfTheRateLeaveTheFeedbackUnfiltered)
{
    // 32 kHz is one of the rates where the engine's 20 kHz lies above half the rate.
    const double rate = 32000.0;
    const auto input = noise (2, 48000);

    auto run = [&] (float cutoff)
    {
        TypeParam room;
        auto parameters = engineParameters;
        parameters.cutoffHz = cutoff;
        prepareRoom (room, rate, 2, parameters);
        auto buffer = input;
        render (room, buffer);
        return buffer;
    };

    // Exactly half the rate, 16000 Hz at 32 kHz, is the reference for an unfiltered path, and
    // every cutoff above it must match it sample for sample.
    const auto atHalf = run (16000.0f);

    for (const float cutoff : { 20000.0f, 31999.0f, 64000.0f, std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (testing::Message() << "cutoff " << cutoff);
        const auto out = run (cutoff);
        expectSameSamples (out, 0, atHalf, 0);
        expectSameSamples (out, 1, atHalf, 1);
    }

    // Even unfiltered, the feedback keeps the left channel below 4.
    for (int n = 0; n < atHalf.getNumSamples(); ++n)
        ASSERT_LT (std::abs (atHalf.getSample (0, n)), 4.0f) << "sample " << n;

    // Just below half the rate the low-pass is still in the path.
    const auto below = run (15000.0f);
    EXPECT_NE (firstNonZero (below, 0), -1);
    bool differs = false;

    for (int n = 0; n < below.getNumSamples() && ! differs; ++n)
        differs = below.getSample (0, n) != atHalf.getSample (0, n);

    EXPECT_TRUE (differs);

    // A cutoff below 0 or not a number closes the path as 0 Hz does.
    const auto closed = run (0.0f);

    for (const float cutoff : { -100.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        SCOPED_TRACE (testing::Message() << "cutoff " << cutoff);
        const auto out = run (cutoff);
        expectSameSamples (out, 0, closed, 0);
        expectSameSamples (out, 1, closed, 1);
    }
}

TYPED_TEST (RoomAnyTest, LongNoiseStaysFiniteAndBoundedAtEveryRate)
{
    for (const double rate : { 32000.0, 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (testing::Message() << "rate " << rate);
        TypeParam room;
        prepareRoom (room, rate, 2);

        // One second of samples per buffer, each second with a new seed (1 to 20), so the noise
        // never repeats.
        const int second = (int) rate;
        float firstPeak = 0.0f, lastPeak = 0.0f;

        for (int s = 0; s < 20; ++s)
        {
            auto buffer = noise (2, second, (unsigned) s + 1);
            render (room, buffer);
            float peak = 0.0f;

            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < second; ++n)
                {
                    const float v = buffer.getSample (c, n);
                    ASSERT_TRUE (std::isfinite (v)) << "second " << s << " channel " << c << " sample " << n;
                    peak = std::max (peak, std::abs (v));
                }

            // The baseline peak is taken at second 1, once a full second has already passed
            // through the lines; the last peak may exceed it by at most half.
            if (s == 1)
                firstPeak = peak;

            lastPeak = peak;
        }

        // Full-scale noise in; the taps and the 0.6 feedback keep the room within a few
        // times that, and the level does not creep upward over time.
        EXPECT_LT (lastPeak, 4.0f);
        EXPECT_LT (lastPeak, 1.5f * firstPeak);
    }
}

TYPED_TEST (RoomAnyTest, SizesOutsideAnyRoomStillReadInsideTheLines)
{
    // Every delay is held within [0, capacity]; a size that is not a number plays at 0.
    for (const float size : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), -1.0f, 1e30f })
    {
        SCOPED_TRACE (testing::Message() << "size " << size);
        TypeParam room;
        auto parameters = engineParameters;
        parameters.size = size;
        prepareRoom (room, 44100.0, 2, parameters);

        // Base delays are checked for each channel, so the right channel's offset is held against
        // the capacity too.
        for (const int channel : { 0, 1 })
            for (const float delay : baseDelays (room, channel))
            {
                EXPECT_GE (delay, 0.0f);
                EXPECT_LE (delay, (float) room.getCapacity());
            }

        auto buffer = noise (2, 4096);
        render (room, buffer);

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < buffer.getNumSamples(); ++n)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, n))) << "channel " << c << " sample " << n;
    }
}

//==============================================================================
struct BaseDelayCase
{
    // Expected base delays of the large room's 11 lines on channel 0 at one rate.
    double rate;
    std::array<float, 11> channel0;
};

// Lines sized and set at a high rate, then re-prepared at a very low one: every read
// must stay inside the lines (the sanitizer builds check the addresses).
TYPED_TEST (RoomAnyTest, AFallingRateKeepsEveryReadInsideTheLines)
{
    // The same room is re-prepared at each rate with size 3 and rendered in blocks of 300, which
    // end partway through the 2048 samples.
    TypeParam room;
    RoomParameters large = engineParameters;
    large.size = 3.0f;

    for (double rate : { 192000.0, 500.0, 192000.0, 1.0 })
    {
        prepareRoom (room, rate, 2, large);
        auto buffer = noise (2, 2048);
        render (room, buffer, 300);

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < buffer.getNumSamples(); ++n)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, n))) << rate;
    }
}

TEST (RoomLargeTest, BaseDelaysFollowTheTableTheRateAndTheChannelOffset)
{
    // clang-format off
    const BaseDelayCase cases[] {
        { 44100.0, { 616, 924, 308, 1309, 4774, 1925, 2387, 231, 5852, 2310, 1848 } },  // 44 samples per ms, not 44.1
        { 48000.0, { 672, 1008, 336, 1428, 5208, 2100, 2604, 252, 6384, 2520, 2016 } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        GardnerLargeRoom room;
        prepareRoom (room, c.rate, 2);
        const auto left = baseDelays (room, 0);
        const auto right = baseDelays (room, 1);

        // Rates are taken in whole samples per ms: 44 at 44.1 kHz and 48 at 48 kHz, so a 14 ms
        // line is 616 and 672. The right channel adds a fixed 23 samples at either rate.
        for (std::size_t k = 0; k < 11; ++k)
        {
            EXPECT_EQ (left[k], c.channel0[k]) << c.rate << " Hz, line " << k;
            EXPECT_EQ (right[k], c.channel0[k] + 23.0f) << c.rate << " Hz, line " << k;
        }
    }
}

TEST (RoomLargeTest, LinesTooLongForTheCapacityPlayAtTheCapacity)
{
    for (const double rate : { 176400.0, 192000.0 })
    {
        GardnerLargeRoom room;
        prepareRoom (room, rate, 2);
        // The capacity is 22050 at both rates, so it does not grow with them.
        ASSERT_EQ (room.getCapacity(), 22050);

        for (const int channel : { 0, 1 })
        {
            const auto delays = baseDelays (room, channel);
            EXPECT_EQ (delays[8], 22050.0f) << rate << " Hz"; // asks for 23408 or 25536

            for (std::size_t k = 0; k < 11; ++k)
            {
                // Every other line's base fits below the capacity.
                if (k != 8)
                {
                    EXPECT_LT (delays[k], 22050.0f) << rate << " Hz, line " << k;
                }
            }
        }
    }

    GardnerLargeRoom room;
    prepareRoom (room, 192000.0, 2);
    EXPECT_EQ (baseDelays (room, 0)[4], 20832.0f);
    EXPECT_EQ (baseDelays (room, 1)[4], 20855.0f);
}

TEST (RoomLargeTest, ImpulseFirstReachesTheOutputThroughTheShortDelay)
{
    GardnerLargeRoom room;
    prepareRoom (room, 44100.0, 2);
    auto buffer = impulse (2, 1024);
    render (room, buffer);

    // 0.68 x 0.09 as the room rounds it, not the float nearest 0.0612.
    const float expected = largeRoomFirstEcho (1.0f);
    EXPECT_NEAR (expected, 0.061200004071, 1e-11);

    // 308 is the 7 ms line at 44 per ms; the right channel arrives 23 samples later.
    EXPECT_EQ (firstNonZero (buffer, 0), 308);
    EXPECT_EQ (buffer.getSample (0, 308), expected);
    EXPECT_EQ (firstNonZero (buffer, 1), 331);
    EXPECT_EQ (buffer.getSample (1, 331), expected);
}

TEST (RoomLargeTest, AllPassStoresTheProductOfTheUnroundedDifference)
{
    // Without modulation, the value line 0 stored at sample 0 comes back at 616 and
    // leaves through line 1's direct path and the 308-sample line at 924. The amplitude
    // is one where rounding the difference before the product would change the result.
    constexpr float amplitude = 0.43f;
    // The difference stays in double; only the product plus the amplitude is rounded, once.
    const double difference = 0.0 - 0.3 * (double) amplitude;
    const float stored = (float) (0.3 * difference) + amplitude;
    // Guards the test itself: rounding the difference to float first must give a different stored
    // value for this amplitude.
    ASSERT_NE (stored, (float) (0.3 * (double) (float) difference) + amplitude);

    GardnerLargeRoom room;
    auto parameters = engineParameters;
    // modDepth 0 keeps every delay on its base, so the 616- and 308-sample paths are exact.
    parameters.modDepth = 0.0f;
    prepareRoom (room, 44100.0, 1, parameters);

    auto buffer = impulse (1, 1024);
    buffer.applyGain (amplitude);
    render (room, buffer);

    // Rounded step by step as in largeRoomFirstEcho, but starting from the stored value instead of
    // the input.
    const auto y1 = (float) (0.0 - 0.3 * (double) stored);
    EXPECT_EQ (buffer.getSample (0, 924), (float) (0.68 * (double) y1));
}

TEST (RoomLargeTest, ModulatedLinesSwingByNinePointSixSamplesAroundTheirBase)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        GardnerLargeRoom room;
        prepareRoom (room, rate, 1);
        const auto bases = baseDelays (room, 0);

        // Sentinels: the lows start far above any delay and the highs at 0, so the first read
        // replaces both.
        float low1 = 1e9f, high1 = 0.0f, low4 = 1e9f, high4 = 0.0f;
        juce::AudioBuffer<float> oneSample (1, 1);
        juce::MidiBuffer midi;

        // One full cycle at 2.25 Hz, a sample at a time, to see each modulated delay.
        for (int n = 0; n < (int) (rate / 2.25) + 1; ++n)
        {
            oneSample.setSample (0, 0, 0.0f);
            // Silence goes in, one sample per process call, so the delay read back is the one used
            // for that sample.
            room.process (oneSample, midi);
            const float d1 = room.getDelayLine (1).getDelay();
            const float d4 = room.getDelayLine (4).getDelay();
            low1 = std::min (low1, d1);
            high1 = std::max (high1, d1);
            low4 = std::min (low4, d4);
            high4 = std::max (high4, d4);
        }

        SCOPED_TRACE (testing::Message() << rate << " Hz");
        EXPECT_NEAR (low1, bases[1] - 9.6f, 2e-3f);
        EXPECT_NEAR (high1, bases[1] + 9.6f, 2e-3f);
        EXPECT_NEAR (low4, bases[4] - 9.6f, 2e-3f);
        EXPECT_NEAR (high4, bases[4] + 9.6f, 2e-3f);
        EXPECT_GE (low1, bases[1] - 9.6001f);
        EXPECT_LE (high4, bases[4] + 9.6001f);
    }
}

TEST (RoomLargeTest, MonoBufferIsTheLeftChannelOfAStereoRun)
{
    const auto input = noise (2, 8192);

    GardnerLargeRoom stereoRoom, monoRoom;
    prepareRoom (stereoRoom, 44100.0, 2);
    // Both rooms are prepared for two channels; the mono one is then given a one-channel buffer.
    prepareRoom (monoRoom, 44100.0, 2);

    auto stereo = input;
    render (stereoRoom, stereo);

    juce::AudioBuffer<float> mono (1, input.getNumSamples());
    mono.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
    render (monoRoom, mono);

    expectSameSamples (mono, 0, stereo, 0);
    // Its right channel never ran, so nothing was fed back there.
    EXPECT_EQ (monoRoom.getFedBackValue (1), 0.0f);
}

TEST (RoomLargeTest, TheFedBackValueSurvivesReset)
{
    GardnerLargeRoom room;
    prepareRoom (room, 44100.0, 1);

    // Long enough for the end of the chain to carry signal.
    auto history = noise (1, 8192);
    render (room, history);
    const float fedBack = room.getFedBackValue (0);
    ASSERT_NE (fedBack, 0.0f);

    // reset clears the lines but, as the next check shows, not the fed-back value.
    room.reset();
    juce::AudioBuffer<float> silence (1, 512);
    silence.clear();
    render (room, silence);

    EXPECT_EQ (firstNonZero (silence, 0), 308);
    // The fed-back value enters the chain like an input sample at 0 and takes the impulse's path
    // to 308.
    EXPECT_EQ (silence.getSample (0, 308), largeRoomFirstEcho (fedBack));
}

//==============================================================================
TEST (RoomMediumTest, ImpulseEntersBothNestedSectionsAtOnce)
{
    GardnerMediumRoom room;
    prepareRoom (room, 44100.0, 2);
    auto buffer = impulse (2, 1024);
    render (room, buffer);

    for (const int channel : { 0, 1 })
    {
        // -0.3 from each nested section's direct path.
        EXPECT_EQ (buffer.getSample (channel, 0), -0.6f);

        // Then nothing until the outer line of the first section (361.9 samples, plus 23
        // on the right) gives back its first share.
        for (int n = 1; n < 361 + 23 * channel; ++n)
            ASSERT_EQ (buffer.getSample (channel, n), 0.0f) << "channel " << channel << " sample " << n;

        // The 361.9-sample line reads between 361 and 362 samples back, so it picks up about a
        // tenth of the impulse already at 361, not 362.
        EXPECT_NE (buffer.getSample (channel, 361 + 23 * channel), 0.0f);
    }
}

TEST (RoomSmallTest, ImpulseComesOutAfterTheFirstDelayFromBothSections)
{
    GardnerSmallRoom room;
    prepareRoom (room, 44100.0, 1);
    auto buffer = impulse (1, 4096);
    render (room, buffer);

    // Rebuilt with the room's roundings: −0.3, then −0.1 × −0.3 = 0.03, then float(−0.6) + 0.06 ≈
    // −0.54.
    const auto yA = (float) (0.0 - 0.3 * 1.0);
    const auto yB = (float) (0.0 - 0.1 * (double) yA);
    const auto expected = (float) ((double) (float) (2.0 * (double) yA) + 2.0 * (double) yB);

    EXPECT_NEAR (expected, -0.54f, 1e-6f);
    // 1848 is the 42 ms line at 44 samples per ms.
    EXPECT_EQ (firstNonZero (buffer, 0), 1848);
    EXPECT_EQ (buffer.getSample (0, 1848), expected);
}

// Expected base delays at 44.1 kHz for each line of one room, left and right.
struct FractionalCase
{
    const char* room;
    std::vector<float> channel0, channel1;
};

template <typename Room>
void expectBaseDelays (const FractionalCase& c)
{
    Room room;
    prepareRoom (room, 44100.0, 2);
    const auto left = baseDelays (room, 0);
    const auto right = baseDelays (room, 1);

    for (std::size_t k = 0; k < Room::numLines; ++k)
    {
        EXPECT_EQ (left[k], c.channel0[k]) << c.room << " line " << k;
        EXPECT_EQ (right[k], c.channel1[k]) << c.room << " line " << k;
    }
}

TEST (RoomMediumSmallTest, FractionalTimesGiveFractionalBaseDelays)
{
    // 4.7, 8.3, 9.8 and 29.2 ms are formed in double and rounded once.
    expectBaseDelays<GardnerMediumRoom> ({ "medium",
                                           { 639.1f, 1694, 361.9f, 385, 2310, 5159, 1155, 754.6f, 2248.4f, 8316 },
                                           { 662.1f, 1717, 384.9f, 408, 2333, 5182, 1178, 777.6f, 2271.4f, 8339 } });

    // In both rooms every right-channel delay is the left one plus 23, fractional ones included:
    // 639.1 becomes 662.1.
    expectBaseDelays<GardnerSmallRoom> (
        { "small", { 1848, 1694, 639.1f, 361.9f, 2310, 2772 }, { 1871, 1717, 662.1f, 384.9f, 2333, 2795 } });
}
} // namespace
