/*
 * Builds the host's parameter list from the parameter table, in row order: one
 * FiniteParameterFloat per row, with a version 1 id, the row's range and default, and text
 * conversion picked by the row's text kind. Typed text is read through the bounded leading-number
 * reader, and a NaN result becomes 0.
 */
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

juce::String textWithBareZero (float value, int /*maximumStringLength*/)
{
    // The cast truncates towards zero, so -0.005 gives 0 hundredths and shows "0", while -0.5
    // gives -50 and shows "-0.50".
    const auto hundredths = (int) (value * 100.0f);
    return hundredths != 0 ? juce::String (value, 2) : juce::String ("0");
}

// The bare "0" reads back as exactly zero; any other text goes through the plain reader.
float valueOfTextWithBareZero (const juce::String& text) { return text == "0" ? 0.0f : leadingNumberOf (text); }

juce::AudioParameterFloatAttributes attributesFor (ParameterText text)
{
    const auto plain = juce::AudioParameterFloatAttributes().withValueFromStringFunction (leadingNumberOf);

    if (text == ParameterText::bareZero)
        return plain.withStringFromValueFunction (textWithBareZero)
            .withValueFromStringFunction (valueOfTextWithBareZero);

    return plain;
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout TWQuorvaneAudioProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    for (const auto& row : parameterTable)
        parameters.push_back (std::make_unique<FiniteParameterFloat> (
            juce::ParameterID { row.id, 1 }, row.name,
            juce::NormalisableRange<float> { row.start, row.end, row.interval, row.skew }, row.defaultValue,
            attributesFor (row.text)));

    return { parameters.begin(), parameters.end() };
}
