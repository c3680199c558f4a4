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

// The fractional part of a phase, as repeated subtraction of 1 leaves it: exact below
// 2^53, where every such subtraction is exact. Beyond that no fraction is left, and an
// infinite phase has none to keep, so both start the cycle again.
double wholeCyclesRemoved (double phase) noexcept
{
    return std::isfinite (phase) ? phase - std::floor (phase) : 0.0;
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
    designedFilterFreq = std::numeric_limits<float>::quiet_NaN();
    echoDelayTarget = bendDelayTarget = -1.0f;

    widthDelay.prepare (spec);
    widthDelay.setMaximumDelayInSamples (capacity);
    widthDelay.setDelay (usable ? widthDelaySeconds * sampleRate : 0.0f);

    bendDelay.prepare (spec);
    bendDelay.setMaximumDelayInSamples (capacity);
    newestBendInput.assign (spec.numChannels, 0.0f);

    for (auto* run : { &runValues, &runDrives, &runAmounts })
        run->assign ((size_t) samplesPerRun * spec.numChannels, 0.0f);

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

// The small helpers of the per-sample work are forced inline: called, they would spill
// and reload the run's state, and their packed result structs would pass through memory,
// on every sample.
forcedinline EffectEngine::GateWeights EffectEngine::gateWeights() const noexcept
{
    const bool middle = 0.25 < phase && phase < 0.75;
    const float weight = (float) (1.0 - std::abs (triangle));
    return { middle ? weight : 0.0f, middle ? 0.0f : weight };
}

namespace
{
float gatedAmount (float bipolarMix, float positiveWeight, float negativeWeight) noexcept
{
    const float weight = bipolarMix >= 0.0f ? positiveWeight : negativeWeight;
    return softClip (std::abs (bipolarMix) / 100.0f * weight);
}
} // namespace

float EffectEngine::lfoGatedAmount (float bipolarMix) const noexcept
{
    const auto weights = gateWeights();
    return gatedAmount (bipolarMix, weights.positive, weights.negative);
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

// The design is a pure function of the rate and filterFreq, so designing only when
// filterFreq moves gives the coefficients a design at every sample would give.
void EffectEngine::followFilterFrequency()
{
    const float frequency = filterFreq;
    if (frequency != designedFilterFreq)
    {
        updateFilters();
        designedFilterFreq = frequency;
    }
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

    if (phase >= 1.0)
    {
        phase -= 1.0;

        // Only an absurd rate steps more than a whole cycle per sample. Subtracting one
        // at a time would take as many steps as the increment is large (forever, once
        // one no longer changes the phase); the fraction is what those steps leave.
        if (phase >= 1.0)
            phase = wholeCyclesRemoved (phase);
    }

    triangle = std::asin (std::sin ((phase + 0.5) * (double) juce::MathConstants<float>::twoPi))
             * (double) (2.0f / juce::MathConstants<float>::pi);
}

float EffectEngine::panValue (bool isLeft, double t, float left, float right, float g12) noexcept
{
    const double l = left;
    const double r = right;
    double panned;

    if (t < 0.0)
        panned = isLeft ? std::abs (t) * r + l : (1.0 - std::abs (t)) * r;
    else
        panned = isLeft ? (1.0 - t) * l : t * l + r;

    return (float) panned * g12;
}

float EffectEngine::panStage (int channel, float left, float right, float g12) const noexcept
{
    return panValue ((channel % 2) == 0, triangle, left, right, g12);
}

forcedinline EffectEngine::ShapeGains EffectEngine::shapeGains() const noexcept
{
    const float shapeValue = shape;
    const float depth = std::abs (shapeValue) / 100.0f * shapeDepthDb;
    const bool middle = 0.25 < phase && phase < 0.75;
    const bool inShapedHalf = shapeValue >= 0.0f ? middle : ! middle;
    const double t = std::abs (triangle);

    const auto slopeGain = [this] (double decibels)
    {
        return shapeSlopeGainCache.get (decibels, [] (double value) { return decibelGainDouble (value); });
    };

    if (inShapedHalf)
        return { true,
                 shapeDepthGainCache.get (depth, [] (float value) { return decibelGain (value); }),
                 slopeGain ((1.0 - t) * (double) depth) };

    return { false, 1.0f, slopeGain (t * (double) depth) };
}

namespace
{
float shapeOf (float panned, bool inShapedHalf, float depthGain, double slopeGain) noexcept
{
    if (inShapedHalf)
        return softClip ((float) ((double) (panned * depthGain) * slopeGain));

    return softClip ((float) ((double) panned * slopeGain));
}
} // namespace

float EffectEngine::shapeStage (float panned) const noexcept
{
    const auto gains = shapeGains();
    return shapeOf (panned, gains.inShapedHalf, gains.depthGain, gains.slopeGain);
}

void EffectEngine::runRoom (juce::AudioBuffer<float>& block)
{
    reverbBuffer.makeCopyOf (block, true);
    reverbRoom.process (reverbBuffer, reverbMidi);
}

float EffectEngine::echoTarget() const noexcept
{
    const float seconds = echoSync > 0.5f
                            ? (60.0f / bpm) * syncNoteBeats[(size_t) SyncNoteTable::indexFor (echoFixed)]
                            : echoFree / 1000.0f;
    return seconds * sampleRate;
}

void EffectEngine::setEchoDelay (float target) noexcept
{
    if (target != echoDelayTarget)
    {
        echoDelay.setDelay (target);
        echoDelayTarget = target;
    }
}

forcedinline float EffectEngine::echoStep (int channel, float shaped, float feedback) noexcept
{
    const float echo = echoDelay.popSample (channel);
    echoDelay.pushSample (channel, feedback * (echo + shaped));
    return echo;
}

float EffectEngine::echoStage (int channel, float shaped) noexcept
{
    setEchoDelay (echoTarget());
    return echoStep (channel, shaped, echoFeedbackGain());
}

forcedinline EffectEngine::SpaceLevels EffectEngine::spaceLevels() const noexcept
{
    return spaceLevelsCache.get (space, [] (float value) -> SpaceLevels
    {
        const float s = 1.0f - value / 100.0f;
        return { decibelGain (s * -24.0f - 6.0f), decibelGain (s * -24.0f), decibelGain (s * -18.0f) };
    });
}

float EffectEngine::echoFeedbackGain() const noexcept { return spaceLevels().echoFeedback; }
float EffectEngine::echoLevel() const noexcept { return spaceLevels().echo; }
float EffectEngine::roomLevel() const noexcept { return spaceLevels().room; }

namespace
{
// The space stage's sum before its soft clip.
float spaceSum (float room, float shaped, float echo, float g12, float g6, float echoLevel, float roomLevel) noexcept
{
    return (g6 * room * roomLevel) + ((g12 * (echo + shaped) * echoLevel) + shaped);
}
} // namespace

float EffectEngine::spaceStage (int channel, int sampleIndex, float shaped, float echo, float g12, float g6) const noexcept
{
    const auto levels = spaceLevels();
    return softClip (spaceSum (reverbBuffer.getSample (channel, sampleIndex), shaped, echo, g12, g6, levels.echo, levels.room));
}

float EffectEngine::colourDrive() const noexcept
{
    return colourDriveCache.get (gainColor, [] (float value) { return decibelGain (value / 100.0f * 12.0f); });
}

namespace
{
float colourOf (float spaced, float amount, float drive) noexcept
{
    const float driven = saturate (drive * spaced) * amount + spaced;
    return saturate (driven);
}


// The space stage's soft clip and the colour stage over a run of space sums, four at a
// time where the processor allows. The tanh pairs are the longest chain of a sample;
// side by side they overlap.
void clipAndColourRun (float* values, const float* drives, const float* amounts, int count) noexcept
{
    using Floats = lanes::native::Floats;
    int i = 0;

    for (; i + 4 <= count; i += 4)
    {
        const auto spaced = softClipLanes (Floats::load (values + i));
        const auto shaped = saturateLanes (Floats::load (drives + i) * spaced);
        saturateLanes (shaped * Floats::load (amounts + i) + spaced).store (values + i);
    }

    for (; i < count; ++i)
        values[i] = colourOf (softClip (values[i]), amounts[i], drives[i]);
}
} // namespace

float EffectEngine::colourStage (float spaced) const noexcept
{
    return colourOf (spaced, lfoGatedAmount (gainMix), colourDrive());
}

forcedinline EffectEngine::WidthControls EffectEngine::widthControls (float amount) const noexcept
{
    // A positive pan thins the left side, any other the right; a pan that is not a
    // number thins neither.
    const float pan = widthPan;
    const float thinning = 1.0f - std::abs (pan) / 100.0f;
    return { amount,
             pan > 0.0f ? thinning : 1.0f,
             pan <= 0.0f ? thinning : 1.0f };
}

forcedinline float EffectEngine::widthStep (int channel, float coloured, float g3, const WidthControls& width) noexcept
{
    const bool isLeft = (channel % 2) == 0;

    float side = widthDelay.popSample (channel);
    if (! isLeft)
        side = -side;
    side = side * g3;
    side = side * (isLeft ? width.leftScale : width.rightScale);
    return coloured + side * width.amount;
}

float EffectEngine::widthStage (int channel, float coloured, float g3) noexcept
{
    return widthStep (channel, coloured, g3, widthControls (lfoGatedAmount (widthMix)));
}

forcedinline float EffectEngine::bendTarget() const noexcept
{
    const float p = juce::jlimit (0.0f, 1.0f, (float) phase);
    const float sweep = bendSweepCache.get (p, [] (float position)
    {
        return 0.5f * std::sin ((2.0f * position - 0.5f) * juce::MathConstants<float>::pi) + 0.5f;
    });

    return sweep * ((sampleRate * bendMaxSeconds) * (bendRange / 100.0f));
}

forcedinline float EffectEngine::bendStep (int channel, float widened, float target, float amount) noexcept
{
    const float lineValue = bendDelay.popSample (channel);
    const float delayRead = bendDelay.getDelay();

    // The line is read before it is written, so below one sample it would reach back to
    // its oldest content. There the delay runs between this input and the newest one
    // instead, which makes a zero delay (and a zero range) a clean pass-through.
    const float delayed = delayRead >= 1.0f
                            ? lineValue
                            : widened + delayRead * (newestBendInput[(size_t) channel] - widened);

    if (target != bendDelayTarget)
    {
        bendDelay.setDelay (target);
        bendDelayTarget = target;
    }

    bendDelay.pushSample (channel, widened);
    newestBendInput[(size_t) channel] = widened;

    return (1.0f - amount) * widened + delayed * amount;
}

float EffectEngine::bendStage (int channel, float widened) noexcept
{
    const float target = bendTarget();
    return bendStep (channel, widened, target, std::abs ((float) bendMix) / 100.0f);
}

forcedinline float EffectEngine::sliceStep (float bent, float amount) noexcept
{
    sliceSmoother.setTargetValue (sliceGateClosed ? 0.0f : bent);
    const float smoothed = sliceSmoother.getNextValue();
    return (1.0f - amount) * bent + smoothed * amount;
}

float EffectEngine::sliceStage (float bent) noexcept
{
    return sliceStep (bent, lfoGatedAmount (sliceMix));
}

float EffectEngine::filterStep (int channel, float sliced, float amount) noexcept
{
    const float filtered = filters[(size_t) (channel % 2)].processSample (sliced);
    return filtered * amount + (1.0f - amount) * sliced;
}

float EffectEngine::filterStage (int channel, float sliced) noexcept
{
    return filterStep (channel, sliced, lfoGatedAmount (filterMix));
}

// The four gated amounts of a sample, as lfoGatedAmount gives them, lane by lane where
// the processor has lanes.
forcedinline EffectEngine::GatedAmounts EffectEngine::gatedAmounts (GateWeights weights) const noexcept
{
    using Floats = lanes::native::Floats;
    const auto mixes = Floats::make (gainMix, widthMix, sliceMix, filterMix);
    const auto weight = select (mixes >= Floats::broadcast (0.0f), Floats::broadcast (weights.positive), Floats::broadcast (weights.negative));
    const auto amounts = softClipLanes (abs (mixes) / Floats::broadcast (100.0f) * weight);
    return { amounts.lane (0), amounts.lane (1), amounts.lane (2), amounts.lane (3) };
}

// The means that averageLeftChannels, averageRightChannels and the width stage's mono
// signal take of one sample, soft-clipped together where the processor has lanes. A
// side without channels has the mean 0, which the soft clip leaves at 0.
forcedinline EffectEngine::ChannelMeans EffectEngine::channelMeans (const juce::AudioBuffer<float>& block, int sampleIndex) noexcept
{
    const int numChannels = block.getNumChannels();

    const auto meanOf = [&] (int first, int step)
    {
        float sum = 0.0f;
        int count = 0;
        for (int channel = first; channel < numChannels; channel += step, ++count)
            sum += block.getSample (channel, sampleIndex);
        return count > 0 ? sum / (float) count : 0.0f;
    };

    const float left = meanOf (0, 2);
    const float right = meanOf (numChannels == 1 ? 0 : 1, 2);
    const float mono = meanOf (0, 1);

    const auto clipped = softClipLanes (lanes::native::Floats::make (left, right, mono, 0.0f));
    return { clipped.lane (0), clipped.lane (1), clipped.lane (2) };
}

void EffectEngine::frameSamples (const juce::AudioBuffer<float>& block, int start, int count,
                                 float blockBpm, juce::AudioPlayHead* playHead) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        auto& frame = frames[(size_t) i];
        const int j = start + i;

        frame.playing = isPlaying (playHead);
        if (! frame.playing)
        {
            phase = 0.0;
            continue;
        }

        if ((int) (bpm * 100.0f) != (int) (blockBpm * 100.0f))
            bpm = blockBpm;

        // Read before the chain overwrites any sample of this index.
        const auto means = channelMeans (block, j);
        frame.left = means.left;
        frame.right = means.right;
        frame.mono = means.mono;

        advanceRotation (blockBpm);

        const auto weights = gateWeights();
        const auto amounts = gatedAmounts (weights);
        frame.triangle = triangle;
        frame.echoTarget = echoTarget();
        frame.g12 = std::pow (10.0f, -0.6f);
        frame.g6 = std::pow (10.0f, -0.3f);
        frame.g3 = std::pow (10.0f, -0.15f);
        frame.shape = shapeGains();
        frame.space = spaceLevels();
        frame.colourAmount = amounts.colour;
        frame.colourDrive = colourDrive();
        frame.width = widthControls (amounts.width);
        frame.bendTarget = bendTarget();
        frame.bendAmount = std::abs ((float) bendMix) / 100.0f;
        frame.sliceAmount = amounts.slice;
        frame.filterAmount = amounts.filter;
    }
}

// Pan, shape, echo and space (up to its soft clip) of every channel, sample by sample.
// Only the echo line carries state here, and it sees its channels and samples in the
// chain's order.
void EffectEngine::spaceRun (int start, int count, int numChannels) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const auto& frame = frames[(size_t) i];
        float* values = runValues.data() + (size_t) (i * numChannels);
        float* drives = runDrives.data() + (size_t) (i * numChannels);
        float* amounts = runAmounts.data() + (size_t) (i * numChannels);

        if (! frame.playing)
        {
            // Never used; set only so that the colour stage works on plain numbers.
            std::fill (values, values + numChannels, 0.0f);
            std::fill (drives, drives + numChannels, 0.0f);
            std::fill (amounts, amounts + numChannels, 0.0f);
            continue;
        }

        setEchoDelay (frame.echoTarget);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const float panned = panValue ((channel % 2) == 0, frame.triangle, frame.left, frame.right, frame.g12);
            const float shaped = shapeOf (panned, frame.shape.inShapedHalf, frame.shape.depthGain, frame.shape.slopeGain);
            const float echo = echoStep (channel, shaped, frame.space.echoFeedback);
            values[channel] = spaceSum (reverbBuffer.getSample (channel, start + i), shaped, echo,
                                        frame.g12, frame.g6, frame.space.echo, frame.space.room);
            drives[channel] = frame.colourDrive;
            amounts[channel] = frame.colourAmount;
        }
    }
}

void EffectEngine::colourRun (int count, int numChannels) noexcept
{
    clipAndColourRun (runValues.data(), runDrives.data(), runAmounts.data(), count * numChannels);
}

// Width, bend, slice and filter, sample by sample, channel by channel: the bend line's
// delay and the slice smoother are shared by the channels, so their order matters here.
void EffectEngine::finishRun (juce::AudioBuffer<float>& block, int start, int count, int numChannels) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const auto& frame = frames[(size_t) i];
        const float* values = runValues.data() + (size_t) (i * numChannels);
        const int j = start + i;

        if (! frame.playing)
        {
            sliceCounter = 0;
            sliceGateClosed = false;
            continue;
        }

        followFilterFrequency();

        if (sliceCounter > (int) (sliceTime / 1000.0f * sampleRate))
        {
            sliceCounter = 0;
            sliceGateClosed = ! sliceGateClosed;
        }

        for (int channel = 0; channel < numChannels; ++channel)
            widthDelay.pushSample (channel, frame.mono);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            float value = widthStep (channel, values[channel], frame.g3, frame.width);
            value = bendStep (channel, value, frame.bendTarget, frame.bendAmount);
            value = sliceStep (value, frame.sliceAmount);
            block.setSample (channel, j, filterStep (channel, value, frame.filterAmount));
        }

        ++sliceCounter;
    }
}

void EffectEngine::process (juce::AudioBuffer<float>& block, float blockBpm, juce::AudioPlayHead* playHead)
{
    const int numSamples = block.getNumSamples();
    const int numChannels = std::min (block.getNumChannels(), (int) preparedChannels);

    if (! isPrepared())
        return;

    // The room hears every block as it arrives, whether the transport plays or not.
    runRoom (block);

    blockBpm = usableTempo (blockBpm);

    // Every stateful piece (rotation, echo line, width line, bend line, smoother, filters)
    // sees its samples and channels in the same order as a sample-by-sample chain would,
    // and each sample's values are read before the last stage writes over them.
    for (int start = 0; start < numSamples; start += samplesPerRun)
    {
        const int count = std::min (samplesPerRun, numSamples - start);
        frameSamples (block, start, count, blockBpm, playHead);
        spaceRun (start, count, numChannels);
        colourRun (count, numChannels);
        finishRun (block, start, count, numChannels);
    }
}
