#include "engine/EffectEngine.h"

#include "engine/BipolarMix.h"
#include "engine/LevelHelpers.h"
#include "engine/stages/PanStage.h"

#include <cmath>

namespace
{
// The highest rate the engine sizes its ten-second lines for; far above any host's
// rate, it only keeps the capacity arithmetic inside an int.
constexpr float highestUsableSampleRate = 1.0e6f;

bool isUsableRate (float sampleRate) { return sampleRate > 0.0f && sampleRate <= highestUsableSampleRate; }

// Host tempos outside this range are not tempos; they fall back to the tempo used
// when the host gives none. The top keeps the hundredths arithmetic inside an int.
constexpr float highestUsableTempo = 100000.0f;
constexpr float fallbackTempo = 120.0f;

float usableTempo (float bpm) { return bpm > 0.0f && bpm <= highestUsableTempo ? bpm : fallbackTempo; }

bool isPlaying (juce::AudioPlayHead* playHead)
{
    if (playHead == nullptr)
        return false;

    const auto position = playHead->getPosition();
    return position.hasValue() && position->getIsPlaying();
}

bool isOn (float switchValue) { return switchValue > 0.5f; }

// The soft-clipped means of the channels from `first` on, every `step`-th one, at each
// sample of a stretch; 0 where there are none. The sums run in ascending channel order.
void averageChannels (const juce::AudioBuffer<float>& block, int start, int count, int first, int step,
                      float* means) noexcept
{
    std::fill (means, means + count, 0.0f);
    int numAdded = 0;

    for (int channel = first; channel < block.getNumChannels(); channel += step, ++numAdded)
    {
        const float* samples = block.getReadPointer (channel, start);
        for (int i = 0; i < count; ++i)
            means[i] += samples[i];
    }

    if (numAdded == 0)
        return;

    using Floats = lanes::native::Floats;
    const float divisor = (float) numAdded;
    int i = 0;

    for (; i + 4 <= count; i += 4)
        softClipLanes (Floats::load (means + i) / Floats::broadcast (divisor)).store (means + i);

    for (; i < count; ++i)
        means[i] = softClip (means[i] / divisor);
}

int firstRightChannel (const juce::AudioBuffer<float>& block) noexcept { return block.getNumChannels() == 1 ? 0 : 1; }
} // namespace

EffectEngine::EffectEngine() = default;

bool EffectEngine::isPrepared() const noexcept { return isUsableRate (sampleRate) && preparedChannels > 0; }

void EffectEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    // The storage the block's size sets, before anything else, so that a host's maximum
    // too large to allocate leaves the engine as it was prepared.
    reverbCopy.reserve ((int) spec.numChannels, (int) spec.maximumBlockSize);

    try
    {
        prepareStages (spec);
    }
    catch (const std::bad_alloc&)
    {
        // Some lines may be sized for the new rate and some not; none of them is used
        // until a prepare succeeds.
        preparedChannels = 0;
        throw;
    }
}

void EffectEngine::prepareStages (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    preparedChannels = spec.numChannels;

    // A rate no host uses (zero, negative, not a number) leaves the engine passing
    // blocks through untouched instead of sizing lines from it.
    const bool usable = isUsableRate (sampleRate);
    const int capacity = usable ? (int) (sampleRate * 10.0f) : 0;

    reverbRoom.prepare (spec);
    roomParameters = { 20000.0f, 0.6f, 0.3f, 0.4f, 2.25f, 1.0f };
    reverbRoom.setParameters (roomParameters);

    echoStage.prepare (spec, capacity);

    filterStage.reset();
    updateFilters();

    widthStage.prepare (spec, capacity, sampleRate, usable);
    bendStage.prepare (spec, capacity);

    for (auto* run : { &runValues, &runDrives, &runAmounts })
        run->assign ((size_t) samplesPerRun * spec.numChannels, 0.0f);

    sliceStage.prepare (usable ? (double) sampleRate : 0.0);

    if (sampleRate > 0.0f)
    {
        rotation.placeAt (0.0, 0.0);
        reverbRoom.reset();
        echoStage.reset();
        filterStage.reset();
        widthStage.reset();
        bendStage.reset();
        sliceStage.restart();
    }
}

void EffectEngine::averageLeftChannels (const juce::AudioBuffer<float>& block, int start, int count,
                                        float* means) noexcept
{
    averageChannels (block, start, count, 0, 2, means);
}

void EffectEngine::averageRightChannels (const juce::AudioBuffer<float>& block, int start, int count,
                                         float* means) noexcept
{
    averageChannels (block, start, count, firstRightChannel (block), 2, means);
}

void EffectEngine::averageAllChannels (const juce::AudioBuffer<float>& block, int start, int count,
                                       float* means) noexcept
{
    averageChannels (block, start, count, 0, 1, means);
}

float EffectEngine::averageLeftChannels (const juce::AudioBuffer<float>& block, int sampleIndex) noexcept
{
    float mean;
    averageLeftChannels (block, sampleIndex, 1, &mean);
    return mean;
}

float EffectEngine::averageRightChannels (const juce::AudioBuffer<float>& block, int sampleIndex) noexcept
{
    float mean;
    averageRightChannels (block, sampleIndex, 1, &mean);
    return mean;
}

float EffectEngine::lfoGatedAmount (float bipolarMix) const noexcept
{
    return gatedAmount (bipolarMix, rotation.gateWeights());
}

// The four mixes' amounts in the lanes of one register.
forcedinline EffectEngine::GatedAmounts EffectEngine::lfoGatedAmounts() const noexcept
{
    using Floats = lanes::native::Floats;
    const auto amounts =
        gatedAmountLanes (Floats::make (gainMix, widthMix, sliceMix, filterMix), rotation.gateWeights());
    return { amounts.lane (0), amounts.lane (1), amounts.lane (2), amounts.lane (3) };
}

void EffectEngine::updateFilters()
{
    if (isUsableRate (sampleRate))
        filterStage.design (sampleRate, filterFreq);
}

forcedinline double EffectEngine::rotationIncrement (float blockBpm) const noexcept
{
    if (isOn (rotateSync))
        return Rotation::syncedIncrement (blockBpm, syncNoteBeats[(size_t) SyncNoteTable::indexFor (rotateFixed)],
                                          sampleRate);

    return Rotation::freeIncrement (rotateFree, sampleRate);
}

forcedinline float EffectEngine::echoDelayInSamples() const noexcept
{
    return EchoStage::delayInSamples (isOn (echoSync), syncNoteBeats[(size_t) SyncNoteTable::indexFor (echoFixed)], bpm,
                                      echoFree, sampleRate);
}

void EffectEngine::runRoom (juce::AudioBuffer<float>& block)
{
    reverbRoom.process (reverbCopy.copyOf (block), reverbMidi);
}

// The transport, the tempo, the channel means, the rotation and every value that the
// channels of a sample share.
void EffectEngine::frameSamples (const juce::AudioBuffer<float>& block, int start, int count, float blockBpm,
                                 juce::AudioPlayHead* playHead) noexcept
{
    // Read before the chain overwrites any sample of the run.
    averageLeftChannels (block, start, count, runLeft.data());
    averageRightChannels (block, start, count, runRight.data());
    averageAllChannels (block, start, count, runMono.data());

    for (int i = 0; i < count; ++i)
    {
        auto& frame = frames[(size_t) i];
        frame.playing = isPlaying (playHead);
        if (! frame.playing)
        {
            rotation.restartCycle();
            continue;
        }

        if ((int) (bpm * 100.0f) != (int) (blockBpm * 100.0f))
            bpm = blockBpm;

        frame.left = runLeft[(size_t) i];
        frame.right = runRight[(size_t) i];
        frame.mono = runMono[(size_t) i];

        rotation.advance (rotationIncrement (blockBpm));

        const auto amounts = lfoGatedAmounts();
        frame.triangle = rotation.getTriangle();
        frame.echoDelay = echoDelayInSamples();
        frame.shape = shapeStage.gainsFor (shape, rotation);
        frame.space = spaceStage.levelsFor (space);
        frame.colourAmount = amounts.colour;
        frame.colourDrive = colourStage.driveFor (gainColor);
        frame.width = WidthStage::controlsFor (widthPan, amounts.width);
        frame.bendDelay = bendStage.delayFor (rotation.getPhase(), sampleRate, bendRange);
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

        echoStage.setDelay (frame.echoDelay);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const float panned = panStage ((channel % 2) == 0, frame.triangle, frame.left, frame.right);
            const float shaped = ShapeStage::apply (panned, frame.shape);
            const float echo = echoStage.process (channel, shaped, frame.space.echoFeedback);
            values[channel] = SpaceStage::sum (reverbCopy.get().getSample (channel, start + i), shaped, echo, frame.space);
            drives[channel] = frame.colourDrive;
            amounts[channel] = frame.colourAmount;
        }
    }
}

// The space stage's soft clip and the colour stage over the whole run, four values at a
// time: the saturation pairs are the longest chain of a sample, and side by side they
// overlap.
void EffectEngine::colourRun (int count, int numChannels) noexcept
{
    using Floats = lanes::native::Floats;
    float* values = runValues.data();
    const float* drives = runDrives.data();
    const float* amounts = runAmounts.data();
    const int total = count * numChannels;
    int i = 0;

    for (; i + 4 <= total; i += 4)
        ColourStage::applyLanes (SpaceStage::clipLanes (Floats::load (values + i)), Floats::load (amounts + i),
                                 Floats::load (drives + i))
            .store (values + i);

    for (; i < total; ++i)
        values[i] = ColourStage::apply (SpaceStage::clip (values[i]), amounts[i], drives[i]);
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
            sliceStage.restart();
            continue;
        }

        filterStage.follow (sampleRate, filterFreq);

        sliceStage.clock (sliceTime, sampleRate);
        widthStage.feed (numChannels, frame.mono);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            float value = widthStage.apply (channel, values[channel], frame.width);
            value = bendStage.apply (channel, value, frame.bendDelay, frame.bendAmount);
            value = sliceStage.apply (value, frame.sliceAmount);
            block.setSample (channel, j, filterStage.apply (channel, value, frame.filterAmount));
        }

        sliceStage.count();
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
