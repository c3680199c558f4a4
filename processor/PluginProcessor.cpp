#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "engine/LevelHelpers.h"

TWQuorvaneAudioProcessor::TWQuorvaneAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("PARAMETERS"), createParameterLayout())
{
    for (const auto& id : parameterIdsInLayoutOrder())
        parameters.addParameterListener (id, this);
}

TWQuorvaneAudioProcessor::~TWQuorvaneAudioProcessor()
{
    // The listeners go first, so no parameter change can reach an engine being destroyed.
    for (const auto& id : parameterIdsInLayoutOrder())
        parameters.removeParameterListener (id, this);
}

const juce::String TWQuorvaneAudioProcessor::getName() const { return "Quorvane"; }

bool TWQuorvaneAudioProcessor::acceptsMidi() const { return false; }
bool TWQuorvaneAudioProcessor::producesMidi() const { return false; }
bool TWQuorvaneAudioProcessor::isMidiEffect() const { return false; }
double TWQuorvaneAudioProcessor::getTailLengthSeconds() const { return 0.0; }

int TWQuorvaneAudioProcessor::getNumPrograms() { return 1; }
int TWQuorvaneAudioProcessor::getCurrentProgram() { return 0; }
void TWQuorvaneAudioProcessor::setCurrentProgram (int) {}
const juce::String TWQuorvaneAudioProcessor::getProgramName (int) { return {}; }
void TWQuorvaneAudioProcessor::changeProgramName (int, const juce::String&) {}

bool TWQuorvaneAudioProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* TWQuorvaneAudioProcessor::createEditor()
{
    return new TWQuorvaneAudioProcessorEditor (*this, parameters);
}

void TWQuorvaneAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const juce::dsp::ProcessSpec spec { sampleRate,
                                        (juce::uint32) maximumExpectedSamplesPerBlock,
                                        (juce::uint32) getTotalNumOutputChannels() };
    engine.prepare (spec);
    updateEngineParameters();

    wetBuffer.setSize (std::max (getTotalNumInputChannels(), getTotalNumOutputChannels()),
                       std::max (maximumExpectedSamplesPerBlock, 0), false, false, true);
}

void TWQuorvaneAudioProcessor::releaseResources() {}

bool TWQuorvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

void TWQuorvaneAudioProcessor::parameterChanged (const juce::String&, float)
{
    updateEngineParameters();
}

void TWQuorvaneAudioProcessor::updateEngineParameters()
{
    RelaxedFloat* const copies[] {
        &engine.rotateFixed, &engine.rotateFree, &engine.rotateSync, &engine.shape,
        &engine.space, &engine.echoFixed, &engine.echoFree, &engine.echoSync,
        &engine.gainColor, &engine.gainMix, &engine.filterFreq, &engine.filterMix,
        &engine.widthPan, &engine.widthMix, &engine.bendRange, &engine.bendMix,
        &engine.sliceTime, &engine.sliceMix, &engine.input, &engine.mix, &engine.output
    };
    static_assert (std::size (copies) == numParameters);

    const auto& ids = parameterIdsInLayoutOrder();

    for (size_t i = 0; i < ids.size(); ++i)
        copies[i]->store (parameters.getRawParameterValue (ids[i])->load());
}

void TWQuorvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numInputs = getTotalNumInputChannels();
    const int numOutputs = std::min (getTotalNumOutputChannels(), buffer.getNumChannels());
    const int numSamples = buffer.getNumSamples();

    for (int channel = numInputs; channel < numOutputs; ++channel)
        buffer.clear (channel, 0, numSamples);

    double tempo = 120.0;

    if (auto* playHead = getPlayHead())
        if (const auto position = playHead->getPosition())
            if (const auto bpm = position->getBpm())
                tempo = *bpm;

    const auto gainOf = [] (ValueCache<float, float>& cache, float decibels)
    {
        return cache.get (decibels, [] (float value) { return decibelGain (value); });
    };

    for (int channel = 0; channel < numOutputs; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = softClip (gainOf (inputGainCache, engine.input) * samples[i]);
    }

    // Reuses the storage sized in prepareToPlay; only a block larger than announced grows it.
    wetBuffer.makeCopyOf (buffer, true);
    engine.process (wetBuffer, (float) tempo, getPlayHead());

    for (int channel = 0; channel < numOutputs; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        const auto* wet = wetBuffer.getReadPointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            const float m = engine.mix / 100.0f;
            const float s = (1.0f - m) * samples[i] + m * wet[i];
            samples[i] = softClip (gainOf (outputGainCache, engine.output) * s);
        }
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TWQuorvaneAudioProcessor();
}
