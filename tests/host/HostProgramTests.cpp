// quorvane-host as a user runs it: a separate process, files in and out.

#include "ExpectedParameters.h"
#include "HostTestSupport.h"

namespace
{
using namespace quorvane;

struct ProgramRun
{
    // Stays at -1 when the process could not be started, so a test expecting 0 still fails.
    int exitCode = -1;
    juce::String output;
};

ProgramRun runHost (const juce::StringArray& arguments)
{
    juce::StringArray command { hosttest::hostProgram().getFullPathName() };
    command.addArray (arguments);

    juce::ChildProcess process;
    ProgramRun run;

    // On failure the output holds the command line, which the tests print as their failure
    // message.
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        run.output = "could not start " + command.joinIntoString (" ");
        return run;
    }

    // Standard error is merged with standard output; the wait is limited to 120 000 ms before the
    // exit code is read.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

class HostProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (hosttest::hostProgram().existsAsFile()) << hosttest::hostProgram().getFullPathName();
        // ctest runs these in parallel processes, so the name must be unique across them.
        directory = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile ("quorvane-host-test-" + juce::Uuid().toDashedString());
        ASSERT_TRUE (directory.createDirectory());
    }

    // Removes the per-test directory with in.wav and out.wav in it, including when the test
    // failed.
    void TearDown() override { directory.deleteRecursively(); }

    // Writes `input`, renders it with `options` and reads the result back.
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, double inputRate,
                                     const juce::StringArray& options, double& outputRate)
    {
        // Fixed names inside the test's own directory: a second render in the same test overwrites
        // the first one's files.
        const auto in = directory.getChildFile ("in.wav");
        const auto out = directory.getChildFile ("out.wav");
        // EXPECT rather than ASSERT, since this helper returns a value; a failed write still shows
        // up as a non-zero exit or an output that cannot be read.
        EXPECT_TRUE (hosttest::writeFloatWav (in, input, inputRate));

        juce::StringArray arguments { "render", hosttest::bundleUnderTest().getFullPathName(), in.getFullPathName(),
                                      out.getFullPathName(), "--quiet" };
        // The case's options come after the fixed arguments.
        arguments.addArray (options);

        const auto run = runHost (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.output;

        juce::AudioBuffer<float> result;
        // The program's output rate comes back through outputRate, which may differ from inputRate
        // when the command line asks for another one.
        EXPECT_TRUE (hosttest::readWav (out, result, outputRate)) << run.output;
        return result;
    }

    juce::File directory;
};

TEST_F (HostProgram, InfoListsWhatAHostSees)
{
    const auto run = runHost ({ "info", hosttest::bundleUnderTest().getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    auto lines = juce::StringArray::fromLines (run.output);
    EXPECT_TRUE (lines.contains ("Name:         Quorvane")) << run.output;
    EXPECT_TRUE (lines.contains ("Vendor:       Tarnwick")) << run.output;
    EXPECT_TRUE (lines.contains ("Version:      1.3.0")) << run.output;
    EXPECT_TRUE (lines.contains ("Category:     Fx")) << run.output;
    EXPECT_TRUE (lines.contains ("Parameters:   22")) << run.output;

    // One row per parameter, in host order: index, VST3 id, name, ..., steps, automatable, bypass.
    const auto firstRow = lines.indexOf ("Parameters:   22") + 2;
    ASSERT_GE (firstRow, 2);
    ASSERT_GE (lines.size(), firstRow + (int) expected::parameters.size());

    for (size_t index = 0; index < expected::parameters.size(); ++index)
    {
        const auto& expected = expected::parameters[index];
        const auto row = lines[firstRow + (int) index];
        SCOPED_TRACE (row.toStdString());

        juce::StringArray fields;
        // Runs of padding spaces would leave empty tokens, so they are removed before the fields
        // are counted.
        fields.addTokens (row, " ", "");
        fields.removeEmptyStrings();
        ASSERT_GE (fields.size(), 6);

        EXPECT_EQ (fields[0], juce::String ((int) index));
        // The id is expected in upper-case hexadecimal, padded with zeros to eight digits.
        EXPECT_EQ (fields[1],
                   juce::String::toHexString ((juce::int64) expected.vst3Id).toUpperCase().paddedLeft ('0', 8));
        // Titles can hold spaces and so span several fields; the title is matched inside the row,
        // with a space on either side, and the last three columns are counted from the end.
        EXPECT_TRUE (row.contains (juce::String (" ") + expected.title + " "));
        EXPECT_EQ (fields[fields.size() - 3], juce::String (expected.stepCount));
        EXPECT_EQ (fields[fields.size() - 2], "yes");
        EXPECT_EQ (fields[fields.size() - 1], expected.isBypass ? "yes" : "no");
    }
}

struct RotationCase
{
    const char* name;
    juce::StringArray options;
    double inputRate;
    double expectedPeriodSeconds;
};

// Lets gtest print a case by its name instead of by its raw bytes.
void PrintTo (const RotationCase& testCase, std::ostream* stream) { *stream << testCase.name; }

class HostProgramRotation : public HostProgram, public ::testing::WithParamInterface<RotationCase>
{};

// With the same signal on both sides, the pan stage alone decides the balance between
// them, and it swings once per rotation period. Echo and room are turned down and the
// shape stage off so that only the panning moves the balance.
TEST_P (HostProgramRotation, BalanceSwingsOncePerRotation)
{
    const auto& testCase = GetParam();
    // Three and a half periods plus a margin, enough for at least three rising crossings; a 1.2 s
    // period gives 1.2 × 3.6 + 0.2 = 4.52 s of input.
    const auto seconds = testCase.expectedPeriodSeconds * 3.6 + 0.2;
    const auto input = hosttest::centredNoise (2, (int) (seconds * testCase.inputRate), 0.1f, 7);

    juce::StringArray options { "--set", "space=0", "--set", "shape=0" };
    options.addArray (testCase.options);

    double outputRate = 0.0;
    const auto output = render (input, testCase.inputRate, options, outputRate);
    ASSERT_EQ (output.getNumChannels(), 2);

    // 5 ms windows: 240 samples at 48 kHz, 480 at 96 kHz.
    const auto window = juce::roundToInt (outputRate * 0.005);
    const auto balance = hosttest::balanceCurve (output, window);
    const auto swing = std::minmax_element (balance.begin(), balance.end());
    EXPECT_LT (*swing.first, -0.8);
    EXPECT_GT (*swing.second, 0.8);

    const auto crossings = hosttest::risingZeroCrossings (balance, 0.3);
    ASSERT_GE (crossings.size(), 3u);

    for (size_t i = 1; i < crossings.size(); ++i)
    {
        // Crossings are counted in windows; for example 240 windows × 240 samples / 48 000 Hz =
        // 1.2 s.
        const auto period = (crossings[i] - crossings[i - 1]) * window / outputRate;
        // A tolerance of 1% of the expected period.
        EXPECT_NEAR (period, testCase.expectedPeriodSeconds, testCase.expectedPeriodSeconds * 0.01) << "swing " << i;
    }
}

// The cases name parameters by id, by displayed name with a space, and by a hexadecimal number;
// the expected periods follow from the tempo, for example one bar of four beats at 120 BPM is 2 s
// and a quarter note at 90 BPM is 60 / 90 s.
INSTANTIATE_TEST_SUITE_P (
    Rates, HostProgramRotation,
    ::testing::Values (
        RotationCase { "Free1200ms", { "--set", "rotateSync=0", "--set", "rotateFree=1200" }, 48000.0, 1.2 },
        RotationCase { "OneBarAt120Bpm",
                       { "--set", "rotateSync=1", "--set", "rotateFixed=18", "--bpm", "120" },
                       48000.0,
                       2.0 },
        RotationCase { "QuarterAt90BpmIn64SampleBlocks",
                       { "--set", "Rotate Sync=1", "--set", "Rotate Fixed=13", "--bpm", "90", "--block", "64" },
                       44100.0,
                       60.0 / 90.0 },
        RotationCase { "Free500msRunAt96kHz",
                       { "--set", "0x7B4E4696=0", "--set", "rotateFree=500", "--rate", "96000" },
                       48000.0,
                       0.5 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (HostProgram, StoppedTransportKeepsTheImageStill)
{
    const auto input = hosttest::centredNoise (2, 48000, 0.1f, 8);
    double rate = 0.0;

    // Only the samples are compared, so rate is filled in but not checked.
    const auto stopped = render (input, 48000.0, { "--stopped" }, rate);
    ASSERT_EQ (stopped.getNumSamples(), input.getNumSamples());

    // With the transport stopped, the two channels must match exactly, sample for sample.
    for (int i = 0; i < stopped.getNumSamples(); ++i)
        ASSERT_EQ (stopped.getSample (0, i), stopped.getSample (1, i)) << "sample " << i;

    const auto playing = render (input, 48000.0, { "--playing" }, rate);
    // 240 samples is 5 ms at 48 kHz.
    const auto balance = hosttest::balanceCurve (playing, 240);
    EXPECT_GT (*std::max_element (balance.begin(), balance.end()) - *std::min_element (balance.begin(), balance.end()),
               0.5)
        << "the image should move while the transport plays";
}

TEST_F (HostProgram, BypassReturnsTheInputAndMonoWorks)
{
    for (const auto channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        // The seed equals the channel count, so the mono and stereo runs get different noise.
        const auto input = hosttest::noise (channels, 30000, 0.5f, channels);
        double rate = 0.0;

        const auto bypassed = render (input, 44100.0, { "--bypass" }, rate);
        EXPECT_EQ (hosttest::firstDifference (bypassed, input), -1);

        const auto processed = render (input, 44100.0, { "--tail", "0.5" }, rate);
        ASSERT_EQ (processed.getNumChannels(), channels);
        // --tail 0.5 at 44 100 Hz adds 22 050 samples after the input.
        EXPECT_EQ (processed.getNumSamples(), input.getNumSamples() + 22050);
        EXPECT_GT (processed.getMagnitude (0, processed.getNumSamples()), 0.01f);
    }
}

TEST_F (HostProgram, RefusesWhatItCannotDo)
{
    const auto in = directory.getChildFile ("in.wav");
    ASSERT_TRUE (hosttest::writeFloatWav (in, hosttest::noise (2, 1000, 0.1f, 1), 48000.0));
    const auto out = directory.getChildFile ("out.wav").getFullPathName();
    const auto bundle = hosttest::bundleUnderTest().getFullPathName();

    // Each case is meant to fail on a single thing: an unknown parameter, a zero block size, a
    // tempo that is not a number, a normalised value above 1, an unknown option, a missing input
    // file or bundle, or a command with nothing to act on.
    const juce::StringArray cases[] = {
        { "render", bundle, in.getFullPathName(), out, "--set", "noSuchParameter=1" },
        { "render", bundle, in.getFullPathName(), out, "--block", "0" },
        { "render", bundle, in.getFullPathName(), out, "--bpm", "fast" },
        { "render", bundle, in.getFullPathName(), out, "--set-normalised", "mix=2" },
        { "render", bundle, in.getFullPathName(), out, "--frobnicate" },
        { "render", bundle, directory.getChildFile ("missing.wav").getFullPathName(), out },
        { "render", directory.getChildFile ("Missing.vst3").getFullPathName(), in.getFullPathName(), out },
        { "info" },
        { "play" },
    };

    for (const auto& arguments : cases)
    {
        const auto run = runHost (arguments);
        EXPECT_NE (run.exitCode, 0) << arguments.joinIntoString (" ");
        // Every refusal must carry the program's prefix, so a crash with a non-zero exit and no
        // message does not count as a refusal.
        EXPECT_TRUE (run.output.contains ("quorvane-host:")) << run.output;
    }

    // No failed run may leave an output file behind.
    EXPECT_FALSE (juce::File (out).exists());
}

} // namespace
