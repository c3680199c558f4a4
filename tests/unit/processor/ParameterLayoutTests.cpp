#include "ExpectedParameters.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// The host tests' own list is the outside view of the parameters: their order, names,
// normalised defaults and default texts as a host sees them. Past the plug-in's
// parameters it has only the bypass the VST3 client adds.
namespace host = quorvane::expected;
static_assert (host::parameters.size() == numParameters + 1 && host::parameters.back().isBypass);

class ParameterLayoutTest : public ::testing::Test
{
protected:
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    TWQuorvaneAudioProcessor processor;
};
} // namespace

TEST_F (ParameterLayoutTest, ParametersAppearInHostOrderWithTheTablesRangesAndDefaults)
{
    const auto& list = processor.getParameters();
    ASSERT_EQ (list.size(), numParameters);

    for (int i = 0; i < list.size(); ++i)
    {
        const auto& row = parameterTable[i];
        const auto& outside = host::parameters[(size_t) i];
        SCOPED_TRACE (outside.stringId);

        // The table's order and names are the ones hosts have stored.
        EXPECT_EQ (row.id, outside.stringId);
        EXPECT_EQ (juce::String (row.name), outside.title);

        auto* p = dynamic_cast<juce::AudioParameterFloat*> (list[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_EQ (p->getName (128), row.name);
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, row.start);
        EXPECT_EQ (range.end, row.end);
        EXPECT_EQ (range.interval, row.interval);
        EXPECT_EQ (range.skew, row.skew);
        EXPECT_FALSE (range.symmetricSkew);

        EXPECT_EQ (p->get(), row.defaultValue);
        EXPECT_FLOAT_EQ (list[i]->getDefaultValue(), outside.defaultNormalised);
        EXPECT_EQ (p->getCurrentValueAsText(), outside.defaultText);
    }
}

TEST_F (ParameterLayoutTest, WidthPanTextsNeverShowNegativeZero)
{
    auto& widthPan = dynamic_cast<juce::AudioParameterFloat&> (parameter ("widthPan"));

    // Values go through the framework's snapping first, as they do for a host: 0.01
    // lands on 0.0099945 in single precision, below the first hundredth, and shows "0".
    // clang-format off
    const std::pair<float, const char*> cases[] {
        { 0.0f, "0" },          { 0.004f, "0" },        { 0.01f, "0" },       { -0.01f, "-0.01" },
        { 0.02f, "0.02" },      { -37.25f, "-37.25" },  { 100.0f, "100.00" }, { -100.0f, "-100.00" },
    };
    // clang-format on

    for (const auto& [value, text] : cases)
    {
        widthPan = value;
        EXPECT_EQ (widthPan.getCurrentValueAsText(), text) << value;
    }

    auto& asHostSees = parameter ("widthPan");
    const auto& range = asHostSees.getNormalisableRange();
    EXPECT_EQ (range.convertFrom0to1 (asHostSees.getValueForText ("0")), 0.0f);
    EXPECT_EQ (range.convertFrom0to1 (asHostSees.getValueForText ("0.00")), 0.0f);
    EXPECT_EQ (range.convertFrom0to1 (asHostSees.getValueForText ("abc")), 0.0f);
    EXPECT_NEAR (range.convertFrom0to1 (asHostSees.getValueForText ("-50.5")), -50.5f, 1.0e-4f);
}

TEST_F (ParameterLayoutTest, HostTypedTextReadsTheLeadingNumberThenSnapsAndClamps)
{
    struct Case
    {
        const char* id;
        const char* text;
        float expected;
    };
    // clang-format off
    const Case cases[] {
        { "echoFixed", "1/8", 1.0f },   { "echoFixed", "25", 19.0f },  { "echoFixed", "3.6", 4.0f },
        { "sliceTime", "12.6", 13.0f }, { "rotateFree", "", 5.0f },    { "rotateFree", "fast", 5.0f },
        { "filterFreq", "", 20.0f },    { "filterFreq", "inf", 12000.0f }, { "input", "-inf", -12.0f },
        // Not-a-number text reads like text without a number.
        { "input", "nan", 0.0f },       { "filterFreq", "NaN", 20.0f }, { "widthPan", "-nan", 0.0f },
        { "shape", "12.345 %", 12.35f },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        const float normalised = p.getValueForText (c.text);
        ASSERT_FALSE (std::isnan (normalised)) << c.id << " " << c.text;
        EXPECT_NEAR (p.convertFrom0to1 (normalised), c.expected, 1.0e-3f) << c.id << " \"" << c.text << "\"";
    }
}

TEST_F (ParameterLayoutTest, FilterFrequencyFollowsItsSkew)
{
    auto& filterFreq = parameter ("filterFreq");
    const auto& range = filterFreq.getNormalisableRange();

    EXPECT_NEAR (range.convertFrom0to1 (0.25f), 394.38f, 0.01f);
    EXPECT_NEAR (range.convertFrom0to1 (0.5f), 2137.78f, 0.01f);
    EXPECT_NEAR (range.convertFrom0to1 (0.75f), 5855.93f, 0.01f);
    EXPECT_EQ (filterFreq.getText (0.5f, 128), "2137.78");
}

TEST_F (ParameterLayoutTest, HostValuesThatAreNotNumbersAreRefused)
{
    for (auto* p : processor.getParameters())
    {
        const float before = p->getValue();
        p->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ (p->getValue(), before);
        p->setValue (std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ (p->getValue(), before);
    }

    for (const auto& id : parameterIdsInLayoutOrder())
        EXPECT_FALSE (std::isnan (processor.parameters.getRawParameterValue (id)->load())) << id;
    EXPECT_FALSE (std::isnan ((float) processor.engine.filterFreq));
}

// A host may send a NaN from one thread (its controller) while it automates the same
// parameter from another (the audio thread). The refusal comes after the framework has
// stored the NaN; a change made on the other thread in that moment must not pick it up
// and hand it to the listeners that copy the parameter into the engine.
TEST_F (ParameterLayoutTest, ANaNFromOneThreadNeverReachesAChangeFromAnother)
{
    struct NotANumberSeen final : juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String&, float value) override
        {
            if (std::isnan (value))
                seen = true;
        }

        std::atomic<bool> seen { false };
    };

    struct Case
    {
        const juce::String& id;
        RelaxedFloat EffectEngine::*engineCopy;
    };

    const Case cases[] = {
        { ParameterIds::mix, &EffectEngine::mix },
        { ParameterIds::echoFree, &EffectEngine::echoFree },
        { ParameterIds::bendRange, &EffectEngine::bendRange },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id.toStdString());
        auto& p = parameter (c.id);
        NotANumberSeen listener;
        processor.parameters.addParameterListener (c.id, &listener);

        std::atomic<bool> stop { false };
        std::thread controller ([&] {
            while (! stop)
                p.setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        });

        for (int i = 0; i < 200000 && ! listener.seen; ++i)
        {
            p.setValueNotifyingHost ((float) (i % 100) / 100.0f);

            if (std::isnan ((float) (processor.engine.*c.engineCopy)))
                listener.seen = true;
        }

        stop = true;
        controller.join();
        processor.parameters.removeParameterListener (c.id, &listener);

        EXPECT_FALSE (listener.seen);
        EXPECT_TRUE (std::isfinite (processor.parameters.getRawParameterValue (c.id)->load()));
    }
}
