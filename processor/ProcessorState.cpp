#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
const juce::Identifier valueProperty { "value" };

// A stored value that reads as not-a-number would pass the framework's range limiting
// unchanged. Such an entry is treated like one without a value: the parameter returns
// to its default. Infinite values are left alone; the range limiting handles them.
void dropValuesThatAreNotNumbers (juce::ValueTree& state)
{
    for (auto child : state)
        if (child.hasProperty (valueProperty) && std::isnan ((float) child.getProperty (valueProperty)))
            child.removeProperty (valueProperty, nullptr);
}
} // namespace

void TWQuorvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void TWQuorvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr)
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);
    dropValuesThatAreNotNumbers (restored);
    parameters.replaceState (restored);
}
