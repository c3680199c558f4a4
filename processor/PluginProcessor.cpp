#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "engine/LevelHelpers.h"

#include <cmath>

namespace
{
// Hosts and the plug-ins before this one do send samples that are not numbers. One
// such sample would reach the echo line, the filters and the room, whose fed-back value
// outlives every reset and prepare, and turn all later output into NaN; it counts as
// silence instead. Infinities need nothing here: the input stage's soft clip limits them.
void silenceNotANumbers (float* samples, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        if (std::isnan (samples[i]))
            samples[i] = 0.0f;
}

// samples[i] = softClip (gains[i] * values[i]) over a stretch of samples.
void applyGainAndSoftClip (float* samples, const float* gains, const float* values, int count) noexcept
{
    using Floats = lanes::native::Floats;
    int i = 0;

    for (; i + 4 <= count; i += 4)
        softClipLanes (Floats::load (gains + i) * Floats::load (values + i)).store (samples + i);

    for (; i < count; ++i)
        samples[i] = softClip (gains[i] * values[i]);
}
} // namespace

TWQuorvaneAudioProcessor::TWQuorvaneAudioProcessor() :
    juce::AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
    parameters (*this, nullptr, juce::Identifier ("PARAMETERS"), createParameterLayout())
{
    for (size_t i = 0; i < rawParameterValues.size(); ++i)
    {
        rawParameterValues[i] = parameters.getRawParameterValue (parameterTable[i].id);
        parameters.addParameterListener (parameterTable[i].id, this);
    }
}

TWQuorvaneAudioProcessor::~TWQuorvaneAudioProcessor()
{
    // The listeners go first, so no parameter change can reach an engine being destroyed.
    for (const auto& row : parameterTable)
        parameters.removeParameterListener (row.id, this);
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
    // The storage the block's size sets comes first, and the engine reserves its own
    // before it changes anything, so a maximum too large to allocate changes nothing.
    wetCopy.reserve (std::max (getTotalNumInputChannels(), getTotalNumOutputChannels()),
                     std::max (maximumExpectedSamplesPerBlock, 0));

    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) maximumExpectedSamplesPerBlock,
                                        (juce::uint32) getTotalNumOutputChannels() };
    engine.prepare (spec);
    updateEngineParameters();
}

void TWQuorvaneAudioProcessor::releaseResources() {}

bool TWQuorvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

void TWQuorvaneAudioProcessor::parameterChanged (const juce::String&, float) { updateEngineParameters(); }

void TWQuorvaneAudioProcessor::updateEngineParameters()
{
    for (size_t i = 0; i < rawParameterValues.size(); ++i)
        (engine.*parameterTable[i].engineCopy).store (rawParameterValues[i]->load());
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
    { return cache.get (decibels, [] (float value) { return decibelGain (value); }); };

    // The parameter copies are read at every sample, since another thread may change them
    // at any sample; the arithmetic then runs over a stretch of samples at a time, where
    // it vectorises.
    constexpr int stretch = 64;
    float gains[stretch], mixes[stretch], mixed[stretch];

    // Every channel, so that none reaches the engine's copy with a NaN in it.
    if (! buffer.hasBeenCleared())
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            silenceNotANumbers (buffer.getWritePointer (channel), numSamples);

    for (int channel = 0; channel < numOutputs; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int start = 0; start < numSamples; start += stretch)
        {
            const int count = std::min (stretch, numSamples - start);
            for (int i = 0; i < count; ++i)
                gains[i] = gainOf (inputGainCache, engine.input);

            applyGainAndSoftClip (samples + start, gains, samples + start, count);
        }
    }

    // Reuses the storage sized in prepareToPlay; only a block larger than announced grows it.
    auto& wetBuffer = wetCopy.copyOf (buffer);
    engine.process (wetBuffer, (float) tempo, getPlayHead());

    for (int channel = 0; channel < numOutputs; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        const auto* wet = wetBuffer.getReadPointer (channel);

        for (int start = 0; start < numSamples; start += stretch)
        {
            const int count = std::min (stretch, numSamples - start);
            for (int i = 0; i < count; ++i)
            {
                mixes[i] = engine.mix;
                gains[i] = gainOf (outputGainCache, engine.output);
            }

            const float* dry = samples + start;
            const float* w = wet + start;
            for (int i = 0; i < count; ++i)
            {
                const float m = mixes[i] / 100.0f;
                mixed[i] = (1.0f - m) * dry[i] + m * w[i];
            }
            applyGainAndSoftClip (samples + start, gains, mixed, count);
        }
    }
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new TWQuorvaneAudioProcessor(); }
