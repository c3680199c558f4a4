#include "processor/PluginProcessor.h"

#include "processor/NumberText.h"
#include "processor/StateTextCheck.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

// The framework refuses blocks without its header itself; the text of a block that has
// one must be a document its XML reader can take safely.
bool textIsSafeToRead (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return true;

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return true;

    return isWellFormedStateText (static_cast<const char*> (data) + 8, std::min (sizeInBytes - 8, length));
}

// Stored values are read once here, safely (see NumberText.h), and handed on as the
// number they read as. A value that reads as not-a-number would pass the framework's
// range limiting unchanged, so such an entry is treated like one without a value: the
// parameter returns to its default. Infinite values are left to the range limiting.
// Entries that name no parameter are kept as they came.
void readStoredValues (juce::ValueTree& state)
{
    const auto& ids = parameterIdsInLayoutOrder();

    for (auto child : state)
    {
        const auto id = child.getProperty (idProperty).toString();
        if (! child.hasProperty (valueProperty) || std::find (ids.begin(), ids.end(), id) == ids.end())
            continue;

        const auto value = leadingNumber (child.getProperty (valueProperty).toString());

        if (std::isnan ((float) value))
            child.removeProperty (valueProperty, nullptr);
        else
            child.setProperty (valueProperty, value, nullptr);
    }
}

// The framework gives a parameter that the document does not name its default value.
// A partial document must leave such parameters where they are, so each one is named
// at the end of the document with the value it has now, in the code-point order of
// the ids, as the framework itself would append them.
void keepParametersTheDocumentDoesNotName (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    auto ids = parameterIdsInLayoutOrder();
    std::sort (ids.begin(), ids.end());

    for (const auto& id : ids)
    {
        bool named = false;
        for (const auto& child : state)
            named = named || child.getProperty (idProperty).toString() == id;

        if (! named)
        {
            juce::ValueTree child ("PARAM");
            child.setProperty (idProperty, id, nullptr);
            child.setProperty (valueProperty, (double) parameters.getRawParameterValue (id)->load(), nullptr);
            state.appendChild (child, nullptr);
        }
    }
}
} // namespace

void TWQuorvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();

    // The framework writes a parameter back into its tree only when it sees the value
    // change, and only into the first entry that names it. A restored value that the range
    // limited to where the parameter already stood can stay in the tree as it came (a
    // switch at 2 that holds 1), and so can a second entry for the same parameter. Every
    // entry that names a parameter is given the value the parameter holds; for the one
    // entry of a well-formed state that is the value already there.
    for (auto entry : state)
    {
        const auto id = entry.getProperty (idProperty).toString();

        for (size_t i = 0; i < rawParameterValues.size(); ++i)
            if (id == parameterTable[i].id)
                entry.setProperty (valueProperty, (double) rawParameterValues[i]->load(), nullptr);
    }

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void TWQuorvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || ! textIsSafeToRead (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);
    readStoredValues (restored);
    keepParametersTheDocumentDoesNotName (restored, parameters);
    parameters.replaceState (restored);
}
