/*
 * Helpers for a command-line VST3 host: loading a bundle's first audio module, finding and setting
 * its parameters, describing it as text, and running audio through it block by block.
 * findParameter accepts a numeric VST3 id, a display name or a string id, and both setters use it,
 * so the same keys work wherever the tool names a parameter. Callers load, then prepare with a
 * play head, then call processInBlocks. prepare must come first because it fixes the bus layout
 * and attaches the play head that processInBlocks advances.
 */
#include "HostedPlugin.h"

namespace quorvane::host
{

// Only the first type the bundle lists is instantiated. A null instance always comes back with a
// non-empty error, because every failing path below writes one.
LoadedPlugin loadPlugin (const juce::File& bundle, double sampleRate, int blockSize)
{
    LoadedPlugin loaded;

    if (! bundle.exists())
    {
        loaded.error = "No such bundle: " + bundle.getFullPathName();
        return loaded;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        loaded.error = "No VST3 audio module found in " + bundle.getFullPathName();
        return loaded;
    }

    loaded.description = *types.getFirst();
    loaded.instance = format.createInstanceFromDescription (loaded.description, sampleRate, blockSize, loaded.error);

    // If instantiation fails and leaves the error empty, a generic message keeps the failure
    // visible to callers that print error.
    if (loaded.instance == nullptr && loaded.error.isEmpty())
        loaded.error = "The plug-in could not be instantiated";

    return loaded;
}

// Folds each character into a base-31 hash with unsigned wraparound, then clears the top bit. For
// example, "ab" gives 97 * 31 + 98 = 3105.
juce::uint32 vst3IdForStringId (const juce::String& stringId)
{
    juce::uint32 hash = 0;

    for (auto character : stringId)
        hash = hash * 31u + (juce::uint32) character;

    return hash & 0x7fffffffu;
}

std::optional<juce::uint32> vst3IdOf (const juce::AudioProcessorParameter& parameter)
{
    // Only hosted parameters yield an id, and only when their parameter id text is all decimal
    // digits. Anything else yields no id.
    if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter))
    {
        const auto text = hosted->getParameterID();

        if (text.isNotEmpty() && text.containsOnly ("0123456789"))
            return (juce::uint32) text.getLargeIntValue();
    }

    return std::nullopt;
}

namespace
{
// Linear search that returns the first parameter whose VST3 id matches, or nullptr.
juce::AudioProcessorParameter* findByVst3Id (juce::AudioPluginInstance& plugin, juce::uint32 id)
{
    for (auto* parameter : plugin.getParameters())
        if (vst3IdOf (*parameter) == id)
            return parameter;

    return nullptr;
}

// Accepts 0x-prefixed hex (either case) or plain decimal, so "0x1F" and "31" both give 31. A bare
// "0x", a sign or any other character yields no id.
std::optional<juce::uint32> parseNumericId (const juce::String& key)
{
    if (key.startsWithIgnoreCase ("0x") && key.length() > 2
        && key.substring (2).containsOnly ("0123456789abcdefABCDEF"))
        return (juce::uint32) key.substring (2).getHexValue64();

    if (key.isNotEmpty() && key.containsOnly ("0123456789"))
        return (juce::uint32) key.getLargeIntValue();

    return std::nullopt;
}

juce::String yesNo (bool value) { return value ? "yes" : "no"; }

juce::String describeLayout (const juce::AudioChannelSet& set)
{
    if (set.isDisabled())
        return "disabled";

    return set.getDescription() + " (" + juce::String (set.size()) + " ch)";
}
} // namespace

// Order matters here. A key of digits is tried as a VST3 id before it is tried as a name, and the
// string-id hash comes last, so a matching display name wins over a hash that points at another
// parameter.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& key)
{
    const auto trimmed = key.trim();

    if (const auto numeric = parseNumericId (trimmed))
        if (auto* parameter = findByVst3Id (plugin, *numeric))
            return parameter;

    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (1024).equalsIgnoreCase (trimmed))
            return parameter;

    // Any key can be hashed, so this last lookup returns nullptr only when no parameter carries
    // the hashed id.
    return findByVst3Id (plugin, vst3IdForStringId (trimmed));
}

std::vector<ParameterReport> reportParameters (juce::AudioPluginInstance& plugin)
{
    std::vector<ParameterReport> reports;
    const auto* bypass = plugin.getBypassParameter();

    for (auto* parameter : plugin.getParameters())
    {
        ParameterReport report;
        report.index = parameter->getParameterIndex();
        report.name = parameter->getName (128);
        // Parameters without a VST3 id report 0.
        report.vst3Id = vst3IdOf (*parameter).value_or (0u);
        report.defaultNormalised = parameter->getDefaultValue();
        report.defaultText = parameter->getText (report.defaultNormalised, 128);
        report.normalised = parameter->getValue();
        report.text = parameter->getText (report.normalised, 128);
        report.units = parameter->getLabel();

        // JUCE reports a continuous VST3 parameter with its default step count and a
        // stepped one with stepCount + 1 positions.
        const auto numSteps = parameter->getNumSteps();
        // For example, a parameter reporting 3 steps gives stepCount 2, and one reporting the
        // default count gives 0.
        report.stepCount = numSteps == juce::AudioProcessor::getDefaultNumParameterSteps() ? 0 : numSteps - 1;

        report.automatable = parameter->isAutomatable();
        // Compared by pointer with the plug-in's bypass parameter; when the plug-in has none, no
        // row is marked.
        report.bypass = parameter == bypass;
        reports.push_back (report);
    }

    return reports;
}

// Requires a loaded instance, since loaded.instance is dereferenced directly; runInfo calls this
// only after testing the LoadedPlugin.
juce::String describePlugin (const LoadedPlugin& loaded)
{
    const auto& description = loaded.description;
    auto& plugin = *loaded.instance;

    juce::String text;
    text << "Name:         " << description.name << "\n"
         << "Vendor:       " << description.manufacturerName << "\n"
         << "Version:      " << description.version << "\n"
         << "Category:     " << description.category << "\n"
         << "Format:       " << description.pluginFormatName << (description.isInstrument ? " instrument" : " effect")
         << "\n"
         << "File:         " << description.fileOrIdentifier << "\n"
         << "MIDI:         in " << yesNo (plugin.acceptsMidi()) << ", out " << yesNo (plugin.producesMidi()) << "\n"
         << "Latency:      " << plugin.getLatencySamples() << " samples\n"
         << "Tail:         " << plugin.getTailLengthSeconds() << " s\n"
         << "Editor:       " << yesNo (plugin.hasEditor()) << "\n";

    // Inputs come first, then outputs. Each bus gets one line with its name, its current layout
    // and whether it starts disabled.
    for (const auto isInput : { true, false })
    {
        for (int busIndex = 0; busIndex < plugin.getBusCount (isInput); ++busIndex)
        {
            const auto* bus = plugin.getBus (isInput, busIndex);
            const auto label = (isInput ? "Input bus " : "Output bus ") + juce::String (busIndex) + ":";
            text << label.paddedRight (' ', 14) << "\"" << bus->getName() << "\" "
                 << describeLayout (bus->getCurrentLayout()) << (bus->isEnabledByDefault() ? "" : ", off by default")
                 << "\n";
        }
    }

    const auto reports = reportParameters (plugin);
    text << "Parameters:   " << (int) reports.size() << "\n";

    // Pads each cell to a fixed width and adds one space, so header and rows line up as long as
    // the values fit.
    const auto column = [] (const juce::String& value, int width) { return value.paddedRight (' ', width) + " "; };

    text << column ("index", 5) << column ("VST3 id", 10) << column ("name", 14) << column ("default", 11)
         << column ("default text", 12) << column ("text", 10) << column ("units", 5) << column ("steps", 5)
         << column ("automatable", 11) << "bypass\n";

    for (const auto& report : reports)
    {
        text << juce::String (report.index).paddedLeft (' ', 5) << " "
             << column (juce::String::toHexString ((juce::int64) report.vst3Id).toUpperCase().paddedLeft ('0', 8), 10)
             << column (report.name, 14) << column (juce::String (report.defaultNormalised, 8), 11)
             << column (report.defaultText, 12) << column (report.text, 10) << column (report.units, 5)
             << column (juce::String (report.stepCount), 5) << column (yesNo (report.automatable), 11)
             << yesNo (report.bypass) << "\n";
    }

    return text;
}

bool setNormalisedValue (juce::AudioPluginInstance& plugin, const juce::String& key, float value, juce::String& error)
{
    auto* parameter = findParameter (plugin, key);

    if (parameter == nullptr)
    {
        error = "No parameter \"" + key + "\"";
        return false;
    }

    // The range is inclusive, and NaN or infinity fails isfinite. Values produced by
    // setPlainValue's text conversion are checked here too.
    if (! std::isfinite (value) || value < 0.0f || value > 1.0f)
    {
        error = "A normalised value lies between 0 and 1: " + juce::String (value);
        return false;
    }

    // The hosted parameter queues the value; the plug-in receives it with the next block.
    parameter->setValue (value);
    return true;
}

bool setPlainValue (juce::AudioPluginInstance& plugin, const juce::String& key, const juce::String& value,
                    juce::String& error)
{
    // Looked up only to reach getValueForText. setNormalisedValue resolves the same key again and
    // does the range check.
    auto* parameter = findParameter (plugin, key);

    if (parameter == nullptr)
    {
        error = "No parameter \"" + key + "\"";
        return false;
    }

    return setNormalisedValue (plugin, key, parameter->getValueForText (value.trim()), error);
}

bool prepare (juce::AudioPluginInstance& plugin, ManualPlayHead& playHead, double sampleRate, int blockSize,
              int numChannels, juce::String& error)
{
    // Anything other than one or two channels fails before the plug-in is touched.
    if (numChannels != 1 && numChannels != 2)
    {
        error = "Only mono and stereo are supported, not " + juce::String (numChannels) + " channels";
        return false;
    }

    // The same set goes to a single input bus and a single output bus, so the plug-in must accept
    // equal channel counts in and out.
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    if (! plugin.setBusesLayout (layout))
    {
        error = "The plug-in refuses the " + set.getDescription() + " layout";
        return false;
    }

    // The play head gets the rate before it is attached, and the layout is settled before
    // prepareToPlay, so the plug-in prepares with its final channel count.
    playHead.setSampleRate (sampleRate);
    plugin.setPlayHead (&playHead);
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
    return true;
}

void processInBlocks (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, int blockSize,
                      ManualPlayHead& playHead, bool bypassed)
{
    juce::MidiBuffer midi;

    // blockSize must be positive for the loop to advance. For example, 1000 samples with blockSize
    // 512 run as blocks of 512 and 488.
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto length = std::min (blockSize, audio.getNumSamples() - start);
        // This buffer refers to the caller's channel data from start onward without copying it,
        // which is how processing happens in place.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);

        if (bypassed)
            plugin.processBlockBypassed (block, midi);
        else
            plugin.processBlock (block, midi);

        // Clearing keeps whatever the plug-in wrote into the MIDI buffer from being fed back as
        // input to the next block.
        midi.clear();
        // Moves the play head by the samples just processed, so the next block sees a position
        // length samples later.
        playHead.advance (length);
    }
}

} // namespace quorvane::host
