#include "processor/PluginProcessor.h"

#include "processor/FiniteParameterFloat.h"
#include "processor/NumberText.h"

#include <cmath>

namespace
{
// The framework reads typed text for its leading number and accepts "nan"; a value
// that is not a number is read like text with no number at all.
float leadingNumberOf (const juce::String& text)
{
    const auto value = (float) leadingNumber (text);
    return std::isnan (value) ? 0.0f : value;
}

juce::AudioParameterFloatAttributes defaultAttributes()
{
    return juce::AudioParameterFloatAttributes().withValueFromStringFunction (leadingNumberOf);
}

struct ParameterRow
{
    const juce::String& id;
    const juce::String& name;
    float start, end, interval, skew, defaultValue;
};
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout TWQuorvaneAudioProcessor::createParameterLayout()
{
    namespace Id = ParameterIds;
    namespace Name = ParameterNames;

    // widthPan shows a bare "0" around the centre, so it never reads -0.00.
    auto widthPanToText = [] (float value, int /*maximumStringLength*/) -> juce::String
    {
        const auto hundredths = (int) (value * 100.0f);
        return hundredths != 0 ? juce::String (value, 2) : juce::String ("0");
    };

    auto widthPanFromText = [] (const juce::String& text) -> float
    {
        return text == "0" ? 0.0f : leadingNumberOf (text);
    };

    const ParameterRow rows[] {
        { Id::rotateFixed, Name::rotateFixed,    0.0f,    19.0f, 1.0f,  1.0f,   18.0f },
        { Id::rotateFree,  Name::rotateFree,     5.0f,  5000.0f, 1.0f,  1.0f, 1200.0f },
        { Id::rotateSync,  Name::rotateSync,     0.0f,     1.0f, 1.0f,  1.0f,    1.0f },
        { Id::shape,       Name::shape,       -100.0f,   100.0f, 0.01f, 1.0f,   60.0f },
        { Id::space,       Name::space,          0.0f,   100.0f, 0.01f, 1.0f,   70.0f },
        { Id::echoFixed,   Name::echoFixed,      0.0f,    19.0f, 1.0f,  1.0f,   10.0f },
        { Id::echoFree,    Name::echoFree,       5.0f,  2000.0f, 1.0f,  1.0f,  200.0f },
        { Id::echoSync,    Name::echoSync,       0.0f,     1.0f, 1.0f,  1.0f,    1.0f },
        { Id::gainColor,   Name::gainColor,      0.0f,   100.0f, 0.01f, 1.0f,  100.0f },
        { Id::gainMix,     Name::gainMix,     -100.0f,   100.0f, 0.01f, 1.0f,    0.0f },
        { Id::filterFreq,  Name::filterFreq,    20.0f, 12000.0f, 0.01f, 0.4f,  800.0f },
        { Id::filterMix,   Name::filterMix,   -100.0f,   100.0f, 0.01f, 1.0f,    0.0f },
        { Id::widthPan,    Name::widthPan,    -100.0f,   100.0f, 0.01f, 1.0f,    0.0f },
        { Id::widthMix,    Name::widthMix,    -100.0f,   100.0f, 0.01f, 1.0f,    0.0f },
        { Id::bendRange,   Name::bendRange,      0.0f,   100.0f, 0.01f, 1.0f,   50.0f },
        { Id::bendMix,     Name::bendMix,     -100.0f,   100.0f, 0.01f, 1.0f,    0.0f },
        { Id::sliceTime,   Name::sliceTime,     10.0f,   200.0f, 1.0f,  1.0f,   50.0f },
        { Id::sliceMix,    Name::sliceMix,    -100.0f,   100.0f, 0.01f, 1.0f,    0.0f },
        { Id::input,       Name::input,        -12.0f,    12.0f, 0.01f, 1.0f,    0.0f },
        { Id::mix,         Name::mix,            0.0f,   100.0f, 0.01f, 1.0f,  100.0f },
        { Id::output,      Name::output,       -12.0f,    12.0f, 0.01f, 1.0f,    0.0f },
    };

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    for (const auto& row : rows)
    {
        auto attributes = defaultAttributes();

        if (row.id == Id::widthPan)
            attributes = attributes.withLabel ({})
                                   .withCategory (juce::AudioProcessorParameter::genericParameter)
                                   .withStringFromValueFunction (widthPanToText)
                                   .withValueFromStringFunction (widthPanFromText);

        parameters.push_back (std::make_unique<FiniteParameterFloat> (
            juce::ParameterID { row.id, 1 },
            row.name,
            juce::NormalisableRange<float> { row.start, row.end, row.interval, row.skew },
            row.defaultValue,
            attributes));
    }

    return { parameters.begin(), parameters.end() };
}
