#include "Bits.h"
#include "engine/LevelHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

// Lane code must sound exactly like its one-value twin: every lane of every operation,
// in both implementations, gives the one-value bits, for ordinary values and for the
// values where rounding and comparisons differ most (NaN, signed zeros, infinities,
// subnormals, the soft clip's bends at +-1).

namespace
{
using quorvane::testsupport::bitsOf;

std::vector<float> specialAndRandomValues()
{
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float smallestNormal = std::numeric_limits<float>::min();

    std::vector<float> values {
        0.0f,
        -0.0f,
        inf,
        -inf,
        std::numeric_limits<float>::quiet_NaN(),
        -std::numeric_limits<float>::quiet_NaN(),
        tiny,
        -tiny,
        smallestNormal,
        -smallestNormal,
        smallestNormal / 3.0f,
        -smallestNormal / 7.0f,
        1.0f,
        -1.0f,
        std::nextafter (1.0f, 2.0f),
        std::nextafter (1.0f, 0.0f),
        std::nextafter (-1.0f, -2.0f),
        std::nextafter (-1.0f, 0.0f),
        0.5f,
        -0.5f,
        100.0f,
        -100.0f,
        3.0e38f,
        -3.0e38f,
        1.0e-30f,
    };

    juce::Random random (2024);
    for (int i = 0; i < 4000; ++i)
    {
        const float scale = i % 3 == 0 ? 1.5f : (i % 3 == 1 ? 20.0f : 1.0e-3f);
        values.push_back ((random.nextFloat() * 2.0f - 1.0f) * scale);
    }

    return values;
}

// Runs `lanesFunction` over the values four at a time and checks each lane against
// `scalarFunction`, with and without denormals flushed (the audio thread flushes them).
// A bare selection (min, max, abs, select) copies an operand, and whether a flushed
// subnormal operand comes out as zero depends on how the compiler spells the one-value
// code, so those are held to it with denormals kept only.
enum class Flushing
{
    alsoFlushed,
    keptOnly
};

template <typename Floats, typename LanesFunction, typename ScalarFunction>
void expectLaneForLane (const char* name, LanesFunction lanesFunction, ScalarFunction scalarFunction,
                        Flushing flushing = Flushing::alsoFlushed)
{
    const auto values = specialAndRandomValues();

    for (bool flushDenormals : { false, true })
    {
        if (flushDenormals && flushing == Flushing::keptOnly)
            continue;

        std::unique_ptr<juce::ScopedNoDenormals> flush;
        if (flushDenormals)
            flush = std::make_unique<juce::ScopedNoDenormals>();

        for (size_t start = 0; start + 4 <= values.size(); ++start)
        {
            const auto result = lanesFunction (Floats::load (values.data() + start));
            for (int lane = 0; lane < 4; ++lane)
            {
                const float input = values[start + (size_t) lane];
                ASSERT_EQ (bitsOf (result.lane (lane)), bitsOf (scalarFunction (input)))
                    << name << " of " << input << " in lane " << lane
                    << (flushDenormals ? " with denormals flushed" : "");
            }
        }
    }
}

template <typename Floats>
void expectEveryLaneFunctionMatchesItsTwin()
{
    expectLaneForLane<Floats> (
        "softClip", [] (Floats x) { return softClipLanes (x); }, softClip);
    expectLaneForLane<Floats> (
        "saturate", [] (Floats x) { return saturateLanes (x); }, saturate);

    // The operations the lane code is built from, against the one-value operations
    // they stand for (min and max take the second operand on ties and NaN).
    const auto other = Floats::broadcast (0.75f);
    expectLaneForLane<Floats> (
        "a + b", [&] (Floats x) { return x + other; }, [] (float x) { return x + 0.75f; });
    expectLaneForLane<Floats> (
        "a - b", [&] (Floats x) { return x - other; }, [] (float x) { return x - 0.75f; });
    expectLaneForLane<Floats> (
        "a * b", [&] (Floats x) { return x * other; }, [] (float x) { return x * 0.75f; });
    expectLaneForLane<Floats> (
        "a / b", [&] (Floats x) { return x / other; }, [] (float x) { return x / 0.75f; });
    expectLaneForLane<Floats> (
        "min", [&] (Floats x) { return min (other, x); }, [] (float x) { return std::min (x, 0.75f); },
        Flushing::keptOnly);
    expectLaneForLane<Floats> (
        "max", [&] (Floats x) { return max (other, x); }, [] (float x) { return std::max (x, 0.75f); },
        Flushing::keptOnly);
    expectLaneForLane<Floats> (
        "abs", [] (Floats x) { return abs (x); }, [] (float x) { return std::copysign (x, 1.0f); }, Flushing::keptOnly);
    expectLaneForLane<Floats> (
        "select on >= 0",
        [] (Floats x)
        { return select (x >= Floats::broadcast (0.0f), Floats::broadcast (1.0f), Floats::broadcast (2.0f)); },
        [] (float x) { return x >= 0.0f ? 1.0f : 2.0f; }, Flushing::keptOnly);
    expectLaneForLane<Floats> (
        "through double",
        [] (Floats x)
        {
            using Doubles = decltype (x.lowerAsDoubles());
            const auto third = Doubles::broadcast (1.0 / 3.0);
            return Floats::fromDoubles (x.lowerAsDoubles() * third, x.upperAsDoubles() * third);
        },
        [] (float x) { return (float) ((double) x * (1.0 / 3.0)); });
}
} // namespace

TEST (Lanes, PortableLanesMatchTheOneValueCode) { expectEveryLaneFunctionMatchesItsTwin<lanes::portable::Floats>(); }

#if defined(__SSE2__)
TEST (Lanes, VectorLanesMatchTheOneValueCode) { expectEveryLaneFunctionMatchesItsTwin<lanes::sse::Floats>(); }
#endif

namespace
{
// Two channels in lanes 0 and 1, each step rounded to float and widened again for the
// next, as the rooms' sections run them. Kept out of line so the steps are compiled
// on their own, as in a room's per-sample loop, where the compiler vectorises them.
template <typename Floats>
[[gnu::noinline]] Floats roundedSteps (Floats x)
{
    using Doubles = decltype (x.lowerAsDoubles());

    for (const double gain : { 0.3, 0.1, 0.7 })
        x = Floats::fromDoubles (Doubles::broadcast (0.0) - Doubles::broadcast (gain) * x.lowerAsDoubles());

    return x;
}

float roundedSteps (float x)
{
    for (const double gain : { 0.3, 0.1, 0.7 })
        x = (float) (0.0 - gain * (double) x);

    return x;
}

template <typename Floats>
void expectEveryRoundingBetweenStepsKept()
{
    const auto values = specialAndRandomValues();

    for (size_t i = 0; i + 2 <= values.size(); i += 2)
    {
        const auto result = roundedSteps (Floats::make (values[i], values[i + 1], 0.0f, 0.0f));

        for (int lane = 0; lane < 2; ++lane)
        {
            const float input = values[i + (size_t) lane];
            ASSERT_EQ (bitsOf (result.lane (lane)), bitsOf (roundedSteps (input))) << input << " in lane " << lane;
        }
    }
}
} // namespace

TEST (Lanes, EveryRoundingBetweenStepsIsKept)
{
    expectEveryRoundingBetweenStepsKept<lanes::portable::Floats>();
#if defined(__SSE2__)
    expectEveryRoundingBetweenStepsKept<lanes::sse::Floats>();
#endif
}

TEST (Lanes, PairsTruncationAndHalvesKeepTheirLanes)
{
    const float a[] { 1.5f, -2.25f };
    const float b[] { 7.75f, 100.125f };

    const auto check = [&] (auto tag)
    {
        using Floats = decltype (tag);
        const auto pairs = Floats::interleavePairs (a, b);
        EXPECT_EQ (pairs.lane (0), 1.5f);
        EXPECT_EQ (pairs.lane (1), 7.75f);
        EXPECT_EQ (pairs.lane (2), -2.25f);
        EXPECT_EQ (pairs.lane (3), 100.125f);

        const auto upper = pairs.upperHalf();
        EXPECT_EQ (upper.lane (0), -2.25f);
        EXPECT_EQ (upper.lane (1), 100.125f);

        const auto whole = pairs.truncated();
        EXPECT_EQ (whole.lane (0), 1);
        EXPECT_EQ (whole.lane (2), -2);
        EXPECT_EQ (Floats::fromInts (whole).lane (3), 100.0f);

        const auto mask = pairs >= Floats::broadcast (2.0f);
        EXPECT_FALSE (mask.lane (0));
        EXPECT_TRUE (mask.lane (1));
        EXPECT_FALSE (mask.lane (2));
        EXPECT_TRUE (mask.lane (3));

        EXPECT_EQ (Floats::fromDoubles (pairs.lowerAsDoubles()).lane (2), 0.0f);

        const auto two = Floats::pair (-0.0f, 7.75f);
        EXPECT_EQ (bitsOf (two.lane (0)), bitsOf (-0.0f));
        EXPECT_EQ (two.lane (1), 7.75f);
        EXPECT_EQ (bitsOf (two.lane (2)), bitsOf (0.0f));
        EXPECT_EQ (bitsOf (two.lane (3)), bitsOf (0.0f));
    };

    check (lanes::portable::Floats {});
#if defined(__SSE2__)
    check (lanes::sse::Floats {});
#endif
}
