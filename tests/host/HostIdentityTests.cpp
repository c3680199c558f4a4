// The plug-in as a JUCE-based host lists it: identity, buses and the parameter list.

#include "ExpectedParameters.h"
#include "HostTestSupport.h"

namespace
{
using namespace quorvane;

// Loads the bundle with host::loadPlugin rather than openSession, so these checks see what a host
// lists for the instance: its description, its MIDI flags, its editor, its latency and its buses.
TEST (HostedIdentity, DescriptionAndBuses)
{
    const auto loaded = host::loadPlugin (hosttest::bundleUnderTest());
    // loaded converts to false when loading failed; its error text then becomes the failure
    // message, and the test stops before dereferencing an instance that may not exist.
    ASSERT_TRUE (loaded) << loaded.error;

    const auto& description = loaded.description;
    EXPECT_EQ (description.name, "Quorvane");
    EXPECT_EQ (description.manufacturerName, "Tarnwick");
    EXPECT_EQ (description.version, "1.3.0");
    EXPECT_EQ (description.category, "Fx");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);

    auto& plugin = *loaded.instance;
    EXPECT_FALSE (plugin.acceptsMidi());
    EXPECT_FALSE (plugin.producesMidi());
    EXPECT_TRUE (plugin.hasEditor());
    EXPECT_EQ (plugin.getLatencySamples(), 0);

    // ASSERT and not EXPECT, so that getBus (…, 0) below is never reached on a plug-in that
    // reports no bus on a side.
    ASSERT_EQ (plugin.getBusCount (true), 1);
    ASSERT_EQ (plugin.getBusCount (false), 1);
    EXPECT_EQ (plugin.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

// What a prepared instance tells its host about time: no latency and no tail.
TEST (HostedIdentity, ReportsNoLatencyAndNoTail)
{
    // Called with its default arguments, since only the fact that the instance has been prepared
    // matters here, not a particular rate or block size.
    auto session = hosttest::openSession();
    ASSERT_NE (session, nullptr);
    EXPECT_EQ (session->plugin().getLatencySamples(), 0);
    // Exact equality on a double: the tail must be reported as 0.0 itself, not as some small value
    // near it.
    EXPECT_EQ (session->plugin().getTailLengthSeconds(), 0.0);
}

// Only asks checkBusesLayoutSupported about each pair and never applies a layout, so the cases do
// not affect one another; only matching mono or stereo pairs are expected to pass.
TEST (HostedIdentity, LayoutsTheHostMayChoose)
{
    const auto loaded = host::loadPlugin (hosttest::bundleUnderTest());
    ASSERT_TRUE (loaded) << loaded.error;

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    struct Case
    {
        juce::AudioChannelSet input, output;
        bool supported;
    };

    const Case cases[] = {
        { stereo, stereo, true },
        { mono, mono, true },
        { mono, stereo, false },
        { stereo, mono, false },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false },
    };

    for (const auto& testCase : cases)
    {
        // A fresh layout for each case, with exactly one bus on each side, like the single input
        // and output bus checked above.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (testCase.input);
        layout.outputBuses.add (testCase.output);

        EXPECT_EQ (loaded.instance->checkBusesLayoutSupported (layout), testCase.supported)
            << testCase.input.getDescription() << " in, " << testCase.output.getDescription() << " out";
    }
}

// Walks the parameter list by host index against expected::parameters, so order counts as much as
// contents: a parameter added or moved anywhere fails either the size check or every row from that
// point on.
TEST (HostedIdentity, ParameterList)
{
    const auto loaded = host::loadPlugin (hosttest::bundleUnderTest());
    ASSERT_TRUE (loaded) << loaded.error;
    auto& plugin = *loaded.instance;

    const auto& parameters = plugin.getParameters();
    // ASSERT, so the loop below never reads past the end of expected::parameters.
    ASSERT_EQ (parameters.size(), (int) expected::parameters.size());

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& expected = expected::parameters[(size_t) index];
        const auto& parameter = *parameters[index];
        SCOPED_TRACE (expected.title);

        EXPECT_EQ (parameter.getName (128), expected.title);
        EXPECT_EQ (host::vst3IdOf (parameter), expected.vst3Id);
        EXPECT_EQ (parameter.getLabel(), "");
        EXPECT_FLOAT_EQ (parameter.getDefaultValue(), expected.defaultNormalised);
        EXPECT_TRUE (parameter.isAutomatable());
        // Compares pointers, so the one entry flagged isBypass must be the very parameter the host
        // treats as bypass, and every other entry must not be.
        EXPECT_EQ (plugin.getBypassParameter() == &parameter, expected.isBypass);

        // A null defaultText means no shown text is expected for that parameter, and only the
        // checks on either side of this block apply to it.
        if (expected.defaultText != nullptr)
        {
            EXPECT_EQ (parameter.getText (parameter.getDefaultValue(), 128), expected.defaultText);
        }

        // JUCE exposes a VST3 step count of n as n + 1 positions, and 0 as its default.
        const auto expectedSteps =
            expected.stepCount == 0 ? juce::AudioProcessor::getDefaultNumParameterSteps() : expected.stepCount + 1;
        // For example, a two-position switch has a VST3 step count of 1 and is expected here as 2,
        // and a continuous parameter with 0 as getDefaultNumParameterSteps().
        EXPECT_EQ (parameter.getNumSteps(), expectedSteps);
    }
}

// Typed text and displayed values go through the plug-in's own conversions on the far
// side of the VST3 controller, which is where a host's edit field ends up.
TEST (HostedIdentity, TextsThroughTheController)
{
    const auto loaded = host::loadPlugin (hosttest::bundleUnderTest());
    ASSERT_TRUE (loaded) << loaded.error;
    auto& plugin = *loaded.instance;

    struct Typed
    {
        const char* parameter;
        const char* typed;
        const char* shown;
    };

    // clang-format off
    const Typed typedCases[] = {
        { "echoFixed", "1/8", "1" },       // a leading number, not a note name
        { "echoFixed", "25", "19" },
        { "echoFixed", "3.6", "4" },
        { "sliceTime", "12.6", "13" },
        { "rotateFree", "", "5" },
        { "filterFreq", "abc", "20.00" },
        { "input", "500", "12.00" },
        { "widthPan", "-50.5", "-50.50" },
        { "widthPan", "0.001", "0" },
        { "widthPan", "-0.01", "-0.01" },
    };
    // clang-format on

    for (const auto& testCase : typedCases)
    {
        auto* parameter = host::findParameter (plugin, testCase.parameter);
        // Stops on the first id the host cannot find, instead of calling through a null pointer
        // below.
        ASSERT_NE (parameter, nullptr) << testCase.parameter;

        // A round trip: the text goes to a normalised value and back to text, so each case covers
        // parsing, limiting and rounding together; input that does not parse, such as "abc" or the
        // empty string, still has to show a defined value.
        const auto normalised = parameter->getValueForText (testCase.typed);
        EXPECT_EQ (parameter->getText (normalised, 128), testCase.shown)
            << testCase.parameter << " <- \"" << testCase.typed << "\"";
    }

    struct Shown
    {
        const char* parameter;
        float normalised;
        const char* shown;
    };

    // The three filterFreq points are not evenly spaced in Hz (394.38, 2137.78, 5855.93), so they
    // pin the shape of its mapping and not only its ends.
    const Shown shownCases[] = {
        { "filterFreq", 0.25f, "394.38" }, { "filterFreq", 0.5f, "2137.78" }, { "filterFreq", 0.75f, "5855.93" },
        { "widthPan", 1.0f, "100.00" },    { "widthPan", 0.0f, "-100.00" },   { "rotateFixed", 1.0f, "19" },
    };

    for (const auto& testCase : shownCases)
    {
        auto* parameter = host::findParameter (plugin, testCase.parameter);
        ASSERT_NE (parameter, nullptr) << testCase.parameter;
        EXPECT_EQ (parameter->getText (testCase.normalised, 128), testCase.shown)
            << testCase.parameter << " at " << testCase.normalised;
    }
}

} // namespace
