/*
 * Pins the room oscillator's output through its public calls. setParameters picks the shape and
 * frequency, and reset(sampleRate) sets the rate and puts the phase at 0. Each renderOutput
 * returns the value at the current phase, the value a quarter cycle on, and both negated, then
 * moves the phase by frequency over rate. The expected numbers are traced by hand: the saw reads
 * 2·phase − 1 and the triangle |2·phase − 1|·2 − 1, so phase 0 gives −1 and 1, and a quarter gives
 * −0.5 and 0. Tests cover changes of shape, frequency and rate mid-run, copies, and frequencies or
 * rates that are zero, negative, NaN or a cycle or more per call.
 */
#include "engine/rooms/LFO.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Parameters go in before reset, so the first render of the returned oscillator reads phase 0 with
// a step of frequencyHz / sampleRate; e.g. 4410 Hz at 44100 Hz is a tenth of a cycle per call.
LFO makeOscillator (LfoWaveform waveform, double frequencyHz, double sampleRate = 44100.0)
{
    LFO lfo;
    lfo.setParameters ({ waveform, frequencyHz });
    lfo.reset (sampleRate);
    return lfo;
}

// The two chosen outputs may differ by a few ulps (EXPECT_DOUBLE_EQ), but the inverted outputs
// must be their exact negations.
void expectOutput (const LfoOutput& out, double normal, double quadrature)
{
    EXPECT_DOUBLE_EQ (out.normal, normal);
    EXPECT_DOUBLE_EQ (out.quadrature, quadrature);
    EXPECT_EQ (out.inverted, -out.normal);
    EXPECT_EQ (out.quadratureInverted, -out.quadrature);
}

// Expected normal and quadrature values of the very first render for one waveform.
struct FirstOutputCase
{
    LfoWaveform waveform;
    double normal, quadrature;
};

class LfoFirstOutput : public ::testing::TestWithParam<FirstOutputCase>
{};

TEST_P (LfoFirstOutput, StartsAtPhaseZeroWithQuadratureAQuarterLater)
{
    const auto& c = GetParam();
    // At 0.25 Hz the first call still reads phase 0 exactly; the step only shows on later calls.
    auto lfo = makeOscillator (c.waveform, 0.25);
    expectOutput (lfo.renderOutput(), c.normal, c.quadrature);
}

// Triangle: 1 at phase 0 and |−0.5|·2 − 1 = 0 at a quarter. Saw: −1 at phase 0 and 2·0.25 − 1 =
// −0.5 at a quarter.
INSTANTIATE_TEST_SUITE_P (LfoWaveforms, LfoFirstOutput,
                          ::testing::Values (
                              // The sine is taken of the float-rounded pi, so it is a hair off 0 and 1.
                              FirstOutputCase { LfoWaveform::sine, -8.742278000372475e-08, 0.999999999999999 },
                              FirstOutputCase { LfoWaveform::triangle, 1.0, 0.0 },
                              FirstOutputCase { LfoWaveform::saw, -1.0, -0.5 }));

TEST (LfoTest, SineStartsExactlyAtTheFloatPiValue)
{
    auto lfo = makeOscillator (LfoWaveform::sine, 0.25);
    // EXPECT_EQ rather than the four-ulp EXPECT_DOUBLE_EQ used in the suite above, so the sine's
    // first value is pinned to the bit.
    EXPECT_EQ (lfo.renderOutput().normal, -8.742278000372475e-08);
}

TEST (LfoTest, AdvancesByFrequencyOverSampleRatePerCall)
{
    auto lfo = makeOscillator (LfoWaveform::saw, 0.25);
    const double increment = 0.25 / 44100.0;
    EXPECT_EQ (increment, 5.668934240362812e-06);

    // The phase is tracked here by adding the same double step each call, so exact equality holds
    // only if the oscillator accumulates its phase the same way; after 1000 calls it is about
    // 0.0057, far from any wrap.
    double phase = 0.0;

    for (int i = 0; i < 1000; ++i)
    {
        EXPECT_EQ (lfo.renderOutput().normal, 2.0 * phase - 1.0) << "call " << i;
        phase += increment;
    }
}

// Each code outside the three shapes renders four zeros, yet the phase still advances 0.1 per
// call. After three calls it is 0.3, so switching to saw reads 2·0.3 − 1 = −0.4, and getParameters
// hands back the code as given.
TEST (LfoTest, UnknownWaveformCodesRenderZerosButKeepThePhaseMoving)
{
    for (const int code : { 3, -1, 1000 })
    {
        auto lfo = makeOscillator (static_cast<LfoWaveform> (code), 4410.0); // a tenth of a cycle per call

        for (int i = 0; i < 3; ++i)
        {
            const auto out = lfo.renderOutput();
            EXPECT_EQ (out.normal, 0.0);
            EXPECT_EQ (out.inverted, 0.0);
            EXPECT_EQ (out.quadrature, 0.0);
            EXPECT_EQ (out.quadratureInverted, 0.0);
        }

        EXPECT_EQ (static_cast<int> (lfo.getParameters().waveform), code);

        lfo.setParameters ({ LfoWaveform::saw, 4410.0 });
        EXPECT_NEAR (lfo.renderOutput().normal, 2.0 * 0.3 - 1.0, 1e-12) << "code " << code;
    }
}

TEST (LfoTest, ZeroHertzHoldsThePhaseZeroValues)
{
    // A zero step leaves the phase at 0 forever: triangle 1, with its quarter-cycle value 0.
    auto lfo = makeOscillator (LfoWaveform::triangle, 0.0);

    for (int i = 0; i < 100; ++i)
        expectOutput (lfo.renderOutput(), 1.0, 0.0);
}

TEST (LfoTest, NegativeFrequencyRunsDownwardFromTheTopOfTheCycle)
{
    auto lfo = makeOscillator (LfoWaveform::saw, -4410.0);

    // Phase 0 wraps up to 1 on the first call, then falls a tenth per call.
    expectOutput (lfo.renderOutput(), 1.0, -0.5);
    EXPECT_NEAR (lfo.renderOutput().normal, 2.0 * 0.9 - 1.0, 1e-12);
    EXPECT_NEAR (lfo.renderOutput().normal, 2.0 * 0.8 - 1.0, 1e-12);

    // At phase 1 the triangle reads |2 − 1|·2 − 1 = 1, the same as at phase 0, whatever the step.
    auto triangle = makeOscillator (LfoWaveform::triangle, -1.0);
    EXPECT_EQ (triangle.renderOutput().normal, 1.0);
}

TEST (LfoTest, ParameterChangesKeepThePhase)
{
    const double rate = 1000.0;
    auto lfo = makeOscillator (LfoWaveform::saw, 100.0, rate); // 0.1 cycle per call

    for (int i = 0; i < 3; ++i)
        lfo.renderOutput();

    // Shape only: the phase (0.3) and the step carry on.
    lfo.setParameters ({ LfoWaveform::triangle, 100.0 });
    // Triangle at phase 0.3: |−0.4|·2 − 1 = −0.2.
    EXPECT_NEAR (lfo.renderOutput().normal, std::abs (2.0 * 0.3 - 1.0) * 2.0 - 1.0, 1e-12);

    // Frequency: the phase carries on from 0.4 with the new step over the reset rate.
    lfo.setParameters ({ LfoWaveform::saw, 250.0 });
    EXPECT_NEAR (lfo.renderOutput().normal, 2.0 * 0.4 - 1.0, 1e-12);
    // 250 / 1000 = 0.25 per call: 0.4 → 0.65 → 0.9 → 1.15, which wraps to 0.15.
    EXPECT_NEAR (lfo.renderOutput().normal, 2.0 * 0.65 - 1.0, 1e-12);
    EXPECT_NEAR (lfo.renderOutput().normal, 2.0 * 0.9 - 1.0, 1e-12);
    EXPECT_NEAR (lfo.renderOutput().normal, 2.0 * 0.15 - 1.0, 1e-12); // wrapped
}

TEST (LfoTest, ResetRestartsAtPhaseZeroWithTheNewRate)
{
    // Seven calls at 0.1 leave the phase at 0.7. reset(500) drops it, and the new step is 100 /
    // 500 = 0.2, so the outputs are −1, then 2·0.2 − 1 = −0.6.
    auto lfo = makeOscillator (LfoWaveform::saw, 100.0, 1000.0);

    for (int i = 0; i < 7; ++i)
        lfo.renderOutput();

    lfo.reset (500.0);
    EXPECT_EQ (lfo.renderOutput().normal, -1.0);
    EXPECT_NEAR (lfo.renderOutput().normal, 2.0 * 0.2 - 1.0, 1e-12);
}

TEST (LfoTest, CopiesCarryTheirPhase)
{
    auto lfo = makeOscillator (LfoWaveform::saw, 100.0, 1000.0);
    lfo.renderOutput();
    lfo.renderOutput();

    // Two calls put the phase at 0.2; the copy keeps it, so both read phase 0.2 (−0.6) on their
    // next call.
    auto copy = lfo;
    EXPECT_EQ (copy.renderOutput().normal, lfo.renderOutput().normal);
}

TEST (LfoTest, WithoutAUsableSampleRateThePhaseStandsStill)
{
    // Never reset: the rate is still 0.
    LFO neverReset;
    neverReset.setParameters ({ LfoWaveform::saw, 0.25 });

    // Reset with 0 Hz, or a frequency that is not a number.
    auto zeroRate = makeOscillator (LfoWaveform::saw, 0.25, 0.0);
    auto nanFrequency = makeOscillator (LfoWaveform::saw, std::nan (""), 44100.0);

    // All three read phase 0 (saw −1) on every call: with no usable rate, or a NaN frequency, the
    // phase neither moves nor turns into NaN.
    for (auto* lfo : { &neverReset, &zeroRate, &nanFrequency })
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (lfo->renderOutput().normal, -1.0);
}

TEST (LfoTest, StepsOfACycleOrMoreStillStayWithinOneCycle)
{
    // 2.3 and -2.3 cycles per call: a single wrap per call would let the phase creep away.
    for (const double cyclesPerCall : { 1.0, 2.3, -2.3, -1.0, 1e6 + 0.5 })
    {
        // Frequency equals cyclesPerCall × the 1000 Hz rate, so the step is exactly cyclesPerCall;
        // 1e6 + 0.5 checks that even a step of a million cycles keeps every output within [−1, 1].
        auto triangle = makeOscillator (LfoWaveform::triangle, cyclesPerCall * 1000.0, 1000.0);
        auto saw = makeOscillator (LfoWaveform::saw, cyclesPerCall * 1000.0, 1000.0);

        for (int i = 0; i < 1000; ++i)
        {
            const auto t = triangle.renderOutput();
            const auto s = saw.renderOutput();

            for (const double v : { t.normal, t.quadrature, s.normal, s.quadrature })
            {
                ASSERT_GE (v, -1.0) << cyclesPerCall << " at call " << i;
                ASSERT_LE (v, 1.0) << cyclesPerCall << " at call " << i;
            }
        }
    }

    // A whole cycle per call lands on phase 0 every time.
    auto saw = makeOscillator (LfoWaveform::saw, 1000.0, 1000.0);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (saw.renderOutput().normal, -1.0);
}
} // namespace
