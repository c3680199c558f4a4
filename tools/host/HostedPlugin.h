#pragma once

#include "ManualPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

// Hosting through JUCE's own VST3 client code, so that what these helpers see is what a
// JUCE-based DAW sees. Everything here must be called on the message thread, which in a
// console program is the main thread once a juce::ScopedJuceInitialiser_GUI exists.
namespace quorvane::host
{

struct LoadedPlugin
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription description;
    juce::String error;

    explicit operator bool() const noexcept { return instance != nullptr; }
};

// Loads the first audio-module class of a .vst3 bundle.
LoadedPlugin loadPlugin (const juce::File& bundle, double sampleRate = 48000.0, int blockSize = 512);

// The parameter identifier JUCE's VST3 client derives from a string id (h = 31h + c,
// top bit cleared). Lets a user name a parameter by the id the plug-in's code uses.
juce::uint32 vst3IdForStringId (const juce::String& stringId);

// The VST3 parameter id a hosted parameter carries, if it is a hosted one.
std::optional<juce::uint32> vst3IdOf (const juce::AudioProcessorParameter& parameter);

// Finds a parameter by VST3 id (decimal or 0x-prefixed hex), display name (any case) or
// the plug-in's string id. Returns nullptr when nothing matches.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& key);

struct ParameterReport
{
    int index = 0;
    juce::String name;
    juce::uint32 vst3Id = 0;
    float defaultNormalised = 0.0f;
    juce::String defaultText;
    float normalised = 0.0f;
    juce::String text;
    juce::String units;
    int stepCount = 0; // as VST3 counts them: 0 for continuous, 1 for a switch
    bool automatable = false;
    bool bypass = false;
};

std::vector<ParameterReport> reportParameters (juce::AudioPluginInstance& plugin);

// The text `quorvane-host info` prints.
juce::String describePlugin (const LoadedPlugin& loaded);

// Sets a parameter from a value in its own units ("1200" for a 1200 ms period), read by
// the plug-in's own text conversion, as a host does with typed text.
bool setPlainValue (juce::AudioPluginInstance& plugin, const juce::String& key, const juce::String& value,
                    juce::String& error);
bool setNormalisedValue (juce::AudioPluginInstance& plugin, const juce::String& key, float value, juce::String& error);

// Chooses mono or stereo on both sides, attaches the play head and prepares for playback.
bool prepare (juce::AudioPluginInstance& plugin, ManualPlayHead& playHead, double sampleRate, int blockSize,
              int numChannels, juce::String& error);

// Runs a buffer through the plug-in in place, blockSize samples at a time (the last block
// may be shorter), moving the play head on after each block.
void processInBlocks (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, int blockSize,
                      ManualPlayHead& playHead, bool bypassed = false);

} // namespace quorvane::host
