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

    reverbRoom.prepare (spec);
    reverbBuffer.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, false, true);
    roomParameters = { 20000.0f, 0.6f, 0.3f, 0.4f, 2.25f, 1.0f };
    reverbRoom.setParameters (roomParameters);

    echoDelay.prepare (spec);
    echoDelay.setMaximumDelayInSamples (capacity);

    for (auto& filter : filters)
        filter.reset();
    updateFilters();
    filterDesignCache.invalidate();
    echoDelayTarget = bendDelayTarget = -1.0f;

    widthDelay.prepare (spec);
    widthDelay.setMaximumDelayInSamples (capacity);
    widthDelay.setDelay (usable ? widthDelaySeconds * sampleRate : 0.0f);

    bendDelay.prepare (spec);
    bendDelay.setMaximumDelayInSamples (capacity);
    newestBendInput.assign (spec.numChannels, 0.0f);

    sliceSmoother.reset (usable ? (double) sampleRate : 0.0, 0.001);
    sliceSmoother.setTargetValue (0.0f);

    if (sampleRate > 0.0f)
    {
        phase = 0.0;
        triangle = 0.0;
        reverbRoom.reset();
        echoDelay.reset();
        for (auto& filter : filters)
            filter.reset();
        widthDelay.reset();
        bendDelay.reset();
        std::fill (newestBendInput.begin(), newestBendInput.end(), 0.0f);
        sliceCounter = 0;
        sliceGateClosed = false;
    }
}

namespace
{
// The soft-clipped mean of every second channel from the first one given.
float averageEverySecondChannel (const juce::AudioBuffer<float>& block, int sampleIndex, int firstChannel)
{
    float sum = 0.0f;
    int count = 0;

    for (int channel = firstChannel; channel < block.getNumChannels(); channel += 2, ++count)
        sum += block.getSample (channel, sampleIndex);

    return count > 0 ? softClip (sum / (float) count) : 0.0f;
}
} // namespace

float EffectEngine::averageLeftChannels (const juce::AudioBuffer<float>& block, int sampleIndex)
{
    return averageEverySecondChannel (block, sampleIndex, 0);
}

float EffectEngine::averageRightChannels (const juce::AudioBuffer<float>& block, int sampleIndex)
{
    return averageEverySecondChannel (block, sampleIndex, block.getNumChannels() == 1 ? 0 : 1);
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

    // The design is a pure function of the rate and the frequency; both filters get the
    // same values, assigned into their existing storage so nothing is allocated.
    const auto coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass ((double) sampleRate, designFrequency(), 0.7f);
    for (auto& filter : filters)
        *filter.coefficients = coefficients;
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

    // Every channel of a sample shares the rotation state, so the slope gain is worked
    // out once per sample.
    const auto slopeGain = [this] (double decibels)
    {
        return shapeSlopeGainCache.get (decibels, [] (double value) { return decibelGainDouble (value); });
    };

    if (inShapedHalf)
    {
        const float g1 = shapeDepthGainCache.get (depth, [] (float value) { return decibelGain (value); });
        const double g2 = slopeGain ((1.0 - t) * (double) depth);
        return softClip ((float) ((double) (panned * g1) * g2));
    }

    const double g2 = slopeGain (t * (double) depth);
    return softClip ((float) ((double) panned * g2));
}

void EffectEngine::runRoom (juce::AudioBuffer<float>& block)
{
    reverbBuffer.makeCopyOf (block, true);
    reverbRoom.process (reverbBuffer, reverbMidi);
}

float EffectEngine::echoStage (int channel, float shaped) noexcept
{
    const float seconds = echoSync > 0.5f
                            ? (60.0f / bpm) * syncNoteBeats[(size_t) SyncNoteTable::indexFor (echoFixed)]
                            : echoFree / 1000.0f;
    const float target = seconds * sampleRate;
    if (target != echoDelayTarget)
    {
        echoDelay.setDelay (target);
        echoDelayTarget = target;
    }

    const float echo = echoDelay.popSample (channel);
    echoDelay.pushSample (channel, echoFeedbackGain() * (echo + shaped));
    return echo;
}

float EffectEngine::echoFeedbackGain() const noexcept
{
    return echoFeedbackCache.get (space, [] (float value) { return decibelGain ((1.0f - value / 100.0f) * -24.0f - 6.0f); });
}

float EffectEngine::echoLevel() const noexcept
{
    return echoLevelCache.get (space, [] (float value) { return decibelGain ((1.0f - value / 100.0f) * -24.0f); });
}

float EffectEngine::roomLevel() const noexcept
{
    return roomLevelCache.get (space, [] (float value) { return decibelGain ((1.0f - value / 100.0f) * -18.0f); });
}

float EffectEngine::spaceStage (int channel, int sampleIndex, float shaped, float echo, float g12, float g6) const noexcept
{
    const float room = reverbBuffer.getSample (channel, sampleIndex);
    const float mixed = (g6 * room * roomLevel()) + ((g12 * (echo + shaped) * echoLevel()) + shaped);
    return softClip (mixed);
}

float EffectEngine::colourStage (float spaced) const noexcept
{
    using juce::dsp::FastMathApproximations;

    const float amount = lfoGatedAmount (gainMix);
    const float drive = colourDriveCache.get (gainColor, [] (float value) { return decibelGain (value / 100.0f * 12.0f); });
    const float driven = FastMathApproximations::tanh (drive * spaced) * amount + spaced;
    return FastMathApproximations::tanh (driven);
}

float EffectEngine::widthStage (int channel, float coloured, float g3) noexcept
{
    const float amount = lfoGatedAmount (widthMix);
    const bool isLeft = (channel % 2) == 0;

    float side = widthDelay.popSample (channel);
    if (! isLeft)
        side = -side;
    side = side * g3;

    const float pan = widthPan;
    if ((pan > 0.0f && isLeft) || (pan <= 0.0f && ! isLeft))
        side = side * (1.0f - std::abs (pan) / 100.0f);

    return coloured + side * amount;
}

float EffectEngine::bendStage (int channel, float widened) noexcept
{
    const float lineValue = bendDelay.popSample (channel);
    const float delayRead = bendDelay.getDelay();

    // The line is read before it is written, so below one sample it would reach back to
    // its oldest content. There the delay runs between this input and the newest one
    // instead, which makes a zero delay (and a zero range) a clean pass-through.
    const float delayed = delayRead >= 1.0f
                            ? lineValue
                            : widened + delayRead * (newestBendInput[(size_t) channel] - widened);

    const float p = juce::jlimit (0.0f, 1.0f, (float) phase);
    const float sweep = bendSweepCache.get (p, [] (float position)
    {
        return 0.5f * std::sin ((2.0f * position - 0.5f) * juce::MathConstants<float>::pi) + 0.5f;
    });

    const float target = sweep * ((sampleRate * bendMaxSeconds) * (bendRange / 100.0f));
    if (target != bendDelayTarget)
    {
        bendDelay.setDelay (target);
        bendDelayTarget = target;
    }

    bendDelay.pushSample (channel, widened);
    newestBendInput[(size_t) channel] = widened;

    const float b = std::abs ((float) bendMix) / 100.0f;
    return (1.0f - b) * widened + delayed * b;
}

float EffectEngine::sliceStage (float bent) noexcept
{
    const float amount = lfoGatedAmount (sliceMix);
    sliceSmoother.setTargetValue (sliceGateClosed ? 0.0f : bent);
    const float smoothed = sliceSmoother.getNextValue();
    return (1.0f - amount) * bent + smoothed * amount;
}

float EffectEngine::filterStage (int channel, float sliced) noexcept
{
    const float amount = lfoGatedAmount (filterMix);
    const float filtered = filters[(size_t) (channel % 2)].processSample (sliced);
    return filtered * amount + (1.0f - amount) * sliced;
}

void EffectEngine::process (juce::AudioBuffer<float>& block, float blockBpm, juce::AudioPlayHead* playHead)
{
    const int numSamples = block.getNumSamples();
    const int numChannels = std::min (block.getNumChannels(), (int) preparedChannels);

    if (! isPrepared())
        return;

    // The room hears every block as it arrives, whether the transport plays or not.
    runRoom (block);

    if (numSamples == 0)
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
        filterDesignCache.get (filterFreq, [this] (float) { updateFilters(); return true; });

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
            const float g6 = std::pow (10.0f, -0.3f);
            const float g3 = std::pow (10.0f, -0.15f);

            for (int channel = 0; channel < numChannels; ++channel)
            {
                const float panned = panStage (channel, left, right, g12);
                const float shaped = shapeStage (panned);
                const float echo = echoStage (channel, shaped);
                const float spaced = spaceStage (channel, j, shaped, echo, g12, g6);
                const float coloured = colourStage (spaced);
                const float widened = widthStage (channel, coloured, g3);
                const float bent = bendStage (channel, widened);
                const float sliced = sliceStage (bent);
                block.setSample (channel, j, filterStage (channel, sliced));
            }
        }

        ++sliceCounter;
    }
}
