#pragma once

#include "engine/EffectEngine.h"
#include "processor/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

class TWQuorvaneAudioProcessor : public juce::AudioProcessor, public juce::AudioProcessorValueTreeState::Listener
{
public:
    TWQuorvaneAudioProcessor();
    ~TWQuorvaneAudioProcessor() override;

    const juce::String getName() const override;

    // Storage that cannot be allocated (a host may announce blocks of billions of
    // samples) throws std::bad_alloc, which the plug-in's wrapper answers to the host; the
    // processor then keeps working as it was prepared before. A block larger than any
    // before does the same in processBlock.
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Copies the current value of every parameter into the engine, in layout order.
    void updateEngineParameters();

    juce::AudioProcessorValueTreeState parameters;
    EffectEngine engine;

private:
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // The parameters' current values, in layout order, looked up once at construction
    // so that copying them into the engine on the audio thread searches no ids.
    std::array<const std::atomic<float>*, numParameters> rawParameterValues {};

    // The engine renders a copy of every block into storage sized in prepareToPlay, so
    // the audio thread does not allocate.
    BlockCopy wetCopy;
    ValueCache<float, float> inputGainCache, outputGainCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TWQuorvaneAudioProcessor)
};
