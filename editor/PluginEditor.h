#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TWQuorvaneAudioProcessor;

// Placeholder window until the real editor lands.
class TWQuorvaneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    TWQuorvaneAudioProcessorEditor (TWQuorvaneAudioProcessor& processor, juce::AudioProcessorValueTreeState& state);
    ~TWQuorvaneAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

private:
    juce::AudioProcessorValueTreeState& parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TWQuorvaneAudioProcessorEditor)
};
