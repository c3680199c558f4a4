#include "editor/PluginEditor.h"

#include "processor/PluginProcessor.h"

TWQuorvaneAudioProcessorEditor::TWQuorvaneAudioProcessorEditor (TWQuorvaneAudioProcessor& processor,
                                                                juce::AudioProcessorValueTreeState& state)
    : juce::AudioProcessorEditor (processor), parameters (state)
{
    setSize (800, 500);
    setResizable (false, false);
}

TWQuorvaneAudioProcessorEditor::~TWQuorvaneAudioProcessorEditor() = default;

void TWQuorvaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}
