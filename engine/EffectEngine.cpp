#include "engine/EffectEngine.h"

#include "engine/LevelHelpers.h"

#include <cmath>

namespace
{
// The highest rate the engine sizes its ten-second lines for; far above any host's
// rate, it only keeps the capacity arithmetic inside an int.
constexpr float highestUsableSampleRate = 1.0e6f;

// The low-pass is only defined below half the sample rate; the design is held just
// under it so that rates below 24 kHz stay stable at the top of the range.
constexpr float highestDesignFractionOfRate = 0.49f;

bool isPlaying (juce::AudioPlayHead* playHead)
{
    if (playHead == nullptr)
        return false;

    const auto position = playHead->getPosition();
    return position.hasValue() && position->getIsPlaying();
}

// Host tempos outside this range are not tempos; they fall back to the tempo used
// when the host gives none. The top keeps the hundredths arithmetic inside an int.
constexpr float highestUsableTempo = 100000.0f;
constexpr float fallbackTempo = 120.0f;

float usableTempo (float bpm)
{
    return bpm > 0.0f && bpm <= highestUsableTempo ? bpm : fallbackTempo;
}

bool isUsableRate (float sampleRate)
{
    return sampleRate > 0.0f && sampleRate <= highestUsableSampleRate;
}
} // namespace

EffectEngine::EffectEngine()
{
    sliceSmoother.setCurrentAndTargetValue (0.0f);
}

bool EffectEngine::isPrepared() const noexcept
{
    return isUsableRate (sampleRate) && preparedChannels > 0;
}

void EffectEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    preparedChannels = spec.numChannels;

    // A rate no host uses (zero, negative, not a number) leaves the engine passing
    // blocks through untouched instead of sizing lines from it.
    const bool usable = isUsableRate (sampleRate);
    const int capacity = usable ? (int) (sampleRate * 10.0f) : 0;

    echoDelay.prepare (spec);
    echoDelay.setMaximumDelayInSamples (capacity);

    for (auto& filter : filters)
        filter.reset();
    updateFilters();

    widthDelay.prepare (spec);
    widthDelay.setMaximumDelayInSamples (capacity);
    widthDelay.setDelay (usable ? widthDelaySeconds * sampleRate : 0.0f);

    bendDelay.prepare (spec);
    bendDelay.setMaximumDelayInSamples (capacity);

    sliceSmoother.reset (usable ? (double) sampleRate : 0.0, 0.001);
    sliceSmoother.setTargetValue (0.0f);

    if (sampleRate > 0.0f)
    {
        phase = 0.0;
        triangle = 0.0;
        echoDelay.reset();
        for (auto& filter : filters)
            filter.reset();
        widthDelay.reset();
        bendDelay.reset();
        sliceCounter = 0;
        sliceGateClosed = false;
    }
}

float EffectEngine::averageLeftChannels (const juce::AudioBuffer<float>& block, int sampleIndex)
{
    float sum = 0.0f;
    int count = 0;

    for (int channel = 0; channel < block.getNumChannels(); channel += 2, ++count)
        sum += block.getSample (channel, sampleIndex);

    return count > 0 ? softClip (sum / (float) count) : 0.0f;
}

float EffectEngine::averageRightChannels (const juce::AudioBuffer<float>& block, int sampleIndex)
{
    if (block.getNumChannels() == 1)
        return averageLeftChannels (block, sampleIndex);

    float sum = 0.0f;
    int count = 0;

    for (int channel = 1; channel < block.getNumChannels(); channel += 2, ++count)
        sum += block.getSample (channel, sampleIndex);

    return count > 0 ? softClip (sum / (float) count) : 0.0f;
}

float EffectEngine::lfoGatedAmount (float bipolarMix) const noexcept
{
    const bool middle = 0.25 < phase && phase < 0.75;
    const bool active = bipolarMix >= 0.0f ? middle : ! middle;
    const float weight = active ? (float) (1.0 - std::abs (triangle)) : 0.0f;
    return softClip (std::abs (bipolarMix) / 100.0f * weight);
}

float EffectEngine::designFrequency() const noexcept
{
    return std::min ((float) filterFreq, sampleRate * highestDesignFractionOfRate);
}

void EffectEngine::updateFilters()
{
    if (! isUsableRate (sampleRate))
        return;

    const auto frequency = designFrequency();
    const auto first = juce::dsp::IIR::Coefficients<float>::makeLowPass ((double) sampleRate, frequency, 0.7f);
    const auto second = juce::dsp::IIR::Coefficients<float>::makeLowPass ((double) sampleRate, frequency, 0.7f);
    *filters[0].coefficients = *first;
    *filters[1].coefficients = *second;
}

double EffectEngine::rotationIncrement (float blockBpm) const noexcept
{
    if (rotateSync > 0.5f)
    {
        const float period = (60.0f / blockBpm) * syncNoteBeats[(size_t) SyncNoteTable::indexFor (rotateFixed)];
        return 1.0 / ((double) period * (double) sampleRate);
    }

    return 1.0 / (((double) rotateFree / 1000.0) * (double) sampleRate);
}

void EffectEngine::advanceRotation (float blockBpm) noexcept
{
    phase += rotationIncrement (blockBpm);

    while (phase >= 1.0)
        phase -= 1.0;

    triangle = std::asin (std::sin ((phase + 0.5) * (double) juce::MathConstants<float>::twoPi))
             * (double) (2.0f / juce::MathConstants<float>::pi);
}

float EffectEngine::panStage (int channel, float left, float right, float g12) const noexcept
{
    const double t = triangle;
    const double l = left;
    const double r = right;
    const bool isLeft = (channel % 2) == 0;
    double panned;

    if (t < 0.0)
        panned = isLeft ? std::abs (t) * r + l : (1.0 - std::abs (t)) * r;
    else
        panned = isLeft ? (1.0 - t) * l : t * l + r;

    return (float) panned * g12;
}

float EffectEngine::shapeStage (float panned) const noexcept
{
    const float depth = std::abs ((float) shape) / 100.0f * shapeDepthDb;
    const bool middle = 0.25 < phase && phase < 0.75;
    const bool inShapedHalf = shape >= 0.0f ? middle : ! middle;
    const double t = std::abs (triangle);

    if (inShapedHalf)
    {
        const float g1 = decibelGain (depth);
        const double g2 = decibelGainDouble ((1.0 - t) * (double) depth);
        return softClip ((float) ((double) (panned * g1) * g2));
    }

    const double g2 = decibelGainDouble (t * (double) depth);
    return softClip ((float) ((double) panned * g2));
}

void EffectEngine::process (juce::AudioBuffer<float>& block, float blockBpm, juce::AudioPlayHead* playHead)
{
    const int numSamples = block.getNumSamples();
    const int numChannels = std::min (block.getNumChannels(), (int) preparedChannels);

    if (numSamples == 0 || ! isPrepared())
        return;

    blockBpm = usableTempo (blockBpm);

    for (int j = 0; j < numSamples; ++j)
    {
        if (! isPlaying (playHead))
        {
            phase = 0.0;
            sliceCounter = 0;
            sliceGateClosed = false;
            continue;
        }

        if ((int) (bpm * 100.0f) != (int) (blockBpm * 100.0f))
            bpm = blockBpm;

        const float left = averageLeftChannels (block, j);
        const float right = averageRightChannels (block, j);

        float sum = 0.0f;
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            sum += block.getSample (channel, j);
        const float mono = block.getNumChannels() > 0 ? softClip (sum / (float) block.getNumChannels()) : 0.0f;

        advanceRotation (blockBpm);
        updateFilters();

        if (sliceCounter > (int) (sliceTime / 1000.0f * sampleRate))
        {
            sliceCounter = 0;
            sliceGateClosed = ! sliceGateClosed;
        }

        for (int channel = 0; channel < numChannels; ++channel)
            widthDelay.pushSample (channel, mono);

        if (numChannels > 0)
        {
            const float g12 = std::pow (10.0f, -0.6f);

            for (int channel = 0; channel < numChannels; ++channel)
            {
                const float panned = panStage (channel, left, right, g12);
                const float shaped = shapeStage (panned);
                block.setSample (channel, j, shaped);
            }
        }

        ++sliceCounter;
    }
}
