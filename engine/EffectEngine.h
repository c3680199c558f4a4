#pragma once

#include "engine/BlockCopy.h"
#include "engine/RelaxedFloat.h"
#include "engine/Rotation.h"
#include "engine/SyncNoteTable.h"
#include "engine/rooms/GardnerLargeRoom.h"
#include "engine/rooms/RoomParameters.h"
#include "engine/stages/BendStage.h"
#include "engine/stages/ColourStage.h"
#include "engine/stages/EchoStage.h"
#include "engine/stages/FilterStage.h"
#include "engine/stages/ShapeStage.h"
#include "engine/stages/SliceStage.h"
#include "engine/stages/SpaceStage.h"
#include "engine/stages/WidthStage.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// The per-sample rotation chain. The processor owns one engine, prepares it, keeps its
// 21 parameter copies current from any thread, and renders one copy of every block
// through it on the audio thread.
//
// Each stage's arithmetic lives in its own class under stages/ (pan and shape, echo,
// space, colour, width, bend, slice, filter); process runs them in that order for every
// channel of every playing sample.
class EffectEngine
{
public:
    EffectEngine();

    // A maximum block whose storage cannot be allocated throws std::bad_alloc before
    // anything changes; should any later allocation fail, the engine is left unprepared
    // (it passes blocks through) until a prepare succeeds.
    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (juce::AudioBuffer<float>& block, float blockBpm, juce::AudioPlayHead* playHead);

    // Soft-clipped means over the even (left), the odd (right) and all channels at one
    // sample. A one-channel block has no right side: there the one channel stands for both.
    static float averageLeftChannels (const juce::AudioBuffer<float>& block, int sampleIndex) noexcept;
    static float averageRightChannels (const juce::AudioBuffer<float>& block, int sampleIndex) noexcept;

    // The same at each of `count` samples from `start`, into `means`; the soft clips then
    // run four samples at a time.
    static void averageLeftChannels (const juce::AudioBuffer<float>& block, int start, int count,
                                     float* means) noexcept;
    static void averageRightChannels (const juce::AudioBuffer<float>& block, int start, int count,
                                      float* means) noexcept;
    static void averageAllChannels (const juce::AudioBuffer<float>& block, int start, int count, float* means) noexcept;

    // The amount (0..1) of a bipolar mix value for the current rotation state: its sign
    // picks the half cycle, its magnitude the depth at that half's centre.
    float lfoGatedAmount (float bipolarMix) const noexcept;

    // Designs the low-pass for the current filterFreq.
    void updateFilters();

    // What the engine has come to, for tools and tests.
    const Rotation& getRotation() const noexcept { return rotation; }
    float getTempo() const noexcept { return bpm; }
    float getSampleRate() const noexcept { return sampleRate; }
    const EchoStage& getEchoStage() const noexcept { return echoStage; }
    const WidthStage& getWidthStage() const noexcept { return widthStage; }
    const BendStage& getBendStage() const noexcept { return bendStage; }
    const SliceStage& getSliceStage() const noexcept { return sliceStage; }

    // The room's fully wet response to the last block.
    const juce::AudioBuffer<float>& getRoomOutput() const noexcept { return reverbCopy.get(); }

    // Copies of the parameters, in layout order, written by the processor from any thread.
    RelaxedFloat rotateFixed { 18.0f };
    RelaxedFloat rotateFree { 1200.0f };
    RelaxedFloat rotateSync { 1.0f };
    RelaxedFloat shape { 60.0f };
    RelaxedFloat space { 70.0f };
    RelaxedFloat echoFixed { 10.0f };
    RelaxedFloat echoFree { 200.0f };
    RelaxedFloat echoSync { 1.0f };
    RelaxedFloat gainColor { 100.0f };
    RelaxedFloat gainMix { 0.0f };
    RelaxedFloat filterFreq { 800.0f };
    RelaxedFloat filterMix { 0.0f };
    RelaxedFloat widthPan { 0.0f };
    RelaxedFloat widthMix { 0.0f };
    RelaxedFloat bendRange { 50.0f };
    RelaxedFloat bendMix { 0.0f };
    RelaxedFloat sliceTime { 50.0f };
    RelaxedFloat sliceMix { 0.0f };
    RelaxedFloat input { 0.0f };
    RelaxedFloat mix { 100.0f };
    RelaxedFloat output { 0.0f };

private:
    // What every channel of one sample shares, worked out before the chain runs. Each
    // parameter copy is read once here, so all channels of the sample see the same values.
    struct SampleFrame
    {
        bool playing;
        float left, right, mono;
        double triangle;
        float echoDelay;
        ShapeStage::Gains shape;
        SpaceStage::Levels space;
        float colourAmount, colourDrive;
        WidthStage::Controls width;
        float bendDelay, bendAmount;
        float sliceAmount, filterAmount;
    };

    // The four gated amounts of a sample, as lfoGatedAmount gives them.
    struct GatedAmounts
    {
        float colour, width, slice, filter;
    };

    // The chain runs stage by stage over runs of this many samples: the stateless stages
    // of different samples are independent, so they overlap instead of queueing behind
    // one sample's long dependency chain.
    static constexpr int samplesPerRun = 64;

    void prepareStages (const juce::dsp::ProcessSpec& spec);
    bool isPrepared() const noexcept;
    double rotationIncrement (float blockBpm) const noexcept;
    float echoDelayInSamples() const noexcept;
    GatedAmounts lfoGatedAmounts() const noexcept;
    void runRoom (juce::AudioBuffer<float>& block);

    void frameSamples (const juce::AudioBuffer<float>& block, int start, int count, float blockBpm,
                       juce::AudioPlayHead* playHead) noexcept;
    void spaceRun (int start, int count, int numChannels) noexcept;
    void colourRun (int count, int numChannels) noexcept;
    void finishRun (juce::AudioBuffer<float>& block, int start, int count, int numChannels) noexcept;

    float sampleRate = 44100.0f;
    float bpm = 120.0f; // the echo's tempo: follows the block's tempo by hundredths
    juce::uint32 preparedChannels = 0;

    Rotation rotation;
    std::array<float, SyncNoteTable::numNotes> syncNoteBeats = SyncNoteTable::beats;

    GardnerLargeRoom reverbRoom;
    BlockCopy reverbCopy;
    juce::MidiBuffer reverbMidi;
    RoomParameters roomParameters;

    ShapeStage shapeStage;
    EchoStage echoStage;
    SpaceStage spaceStage;
    ColourStage colourStage;
    WidthStage widthStage;
    BendStage bendStage;
    SliceStage sliceStage;
    FilterStage filterStage;

    std::array<SampleFrame, samplesPerRun> frames {};
    std::array<float, samplesPerRun> runLeft {}, runRight {}, runMono {};

    // One run's values between the stages, sample by sample, channel by channel within a
    // sample, with the colour stage's drive and amount beside each value.
    std::vector<float> runValues, runDrives, runAmounts;
};
