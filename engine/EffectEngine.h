#pragma once

#include "engine/rooms/GardnerLargeRoom.h"
#include "engine/LinearDelayLine.h"
#include "engine/RelaxedFloat.h"
#include "engine/rooms/RoomParameters.h"
#include "engine/SyncNoteTable.h"
#include "engine/ValueCache.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <limits>

// The per-sample rotation chain. The processor owns one engine, prepares it, keeps its
// 21 parameter copies current from any thread, and renders one copy of every block
// through it on the audio thread.
class EffectEngine
{
public:
    EffectEngine();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (juce::AudioBuffer<float>& block, float blockBpm, juce::AudioPlayHead* playHead);

    // Soft-clipped means over the even (left) and odd (right) channels at one sample.
    // A one-channel block has no right side: there the one channel stands for both.
    static float averageLeftChannels (const juce::AudioBuffer<float>& block, int sampleIndex);
    static float averageRightChannels (const juce::AudioBuffer<float>& block, int sampleIndex);

    // The amount (0..1) of a bipolar mix value for the current rotation state: its sign
    // picks the half cycle, its magnitude the depth at that half's centre.
    float lfoGatedAmount (float bipolarMix) const noexcept;

    void updateFilters();


    // The stages of one channel at one sample, in the order the chain runs them. Each
    // works on the current rotation state; the stateful ones advance their line,
    // smoother or filter exactly once per call.
    float panStage (int channel, float left, float right, float g12) const noexcept;
    float shapeStage (float panned) const noexcept;
    float echoStage (int channel, float shaped) noexcept;
    float spaceStage (int channel, int sampleIndex, float shaped, float echo, float g12, float g6) const noexcept;
    float colourStage (float spaced) const noexcept;
    float widthStage (int channel, float coloured, float g3) noexcept;
    float bendStage (int channel, float widened) noexcept;
    float sliceStage (float bent) noexcept;
    float filterStage (int channel, float sliced) noexcept;

    // Levels the space control sets: the echo's feedback, the echo and the room.
    float echoFeedbackGain() const noexcept;
    float echoLevel() const noexcept;
    float roomLevel() const noexcept;

    using DelayLine = LinearDelayLine;

    float sampleRate = 44100.0f;
    float bpm = 120.0f;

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

    float shapeDepthDb = -12.0f;

    double phase = 0.0;
    double triangle = 0.0;

    std::array<float, SyncNoteTable::numNotes> syncNoteBeats = SyncNoteTable::beats;

    GardnerLargeRoom reverbRoom;
    juce::AudioBuffer<float> reverbBuffer;
    juce::MidiBuffer reverbMidi;
    RoomParameters roomParameters;

    DelayLine echoDelay { 0 };
    std::array<juce::dsp::IIR::Filter<float>, 2> filters;
    DelayLine widthDelay { 0 };
    float widthDelaySeconds = 0.012f;
    DelayLine bendDelay { 0 };
    float bendMaxSeconds = 0.1f;

    int sliceCounter = 0;
    bool sliceGateClosed = false;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> sliceSmoother;

private:
    // The gain pair of the shape stage at the current rotation state.
    struct ShapeGains
    {
        bool inShapedHalf;
        float depthGain;
        double slopeGain;
    };

    // The gated weight of positive and of negative mix values at the current rotation state.
    struct GateWeights
    {
        float positive, negative;
    };

    // The levels the space control sets; they change only with it.
    struct SpaceLevels
    {
        float echoFeedback, echo, room;
    };

    // The width signal's scale on each side; the side that is not thinned keeps a scale
    // of exactly 1, which leaves its signal as it is.
    struct WidthControls
    {
        float amount;
        float leftScale, rightScale;
    };

    // What every channel of one sample shares, worked out before the chain runs. Each
    // parameter copy is read once here, so all channels of the sample see the same values.
    struct SampleFrame
    {
        bool playing;
        float left, right, mono;
        double triangle;
        float echoTarget;
        float g12, g6, g3;
        ShapeGains shape;
        SpaceLevels space;
        float colourAmount, colourDrive;
        WidthControls width;
        float bendTarget, bendAmount;
        float sliceAmount, filterAmount;
    };

    // The chain runs stage by stage over runs of this many samples: the stateless stages
    // of different samples are independent, so they overlap instead of queueing behind
    // one sample's long dependency chain.
    static constexpr int samplesPerRun = 64;

    bool isPrepared() const noexcept;
    double rotationIncrement (float blockBpm) const noexcept;
    void advanceRotation (float blockBpm) noexcept;
    float designFrequency() const noexcept;
    void followFilterFrequency();
    static float panValue (bool isLeft, double t, float left, float right, float g12) noexcept;
    void runRoom (juce::AudioBuffer<float>& block);

    GateWeights gateWeights() const noexcept;
    ShapeGains shapeGains() const noexcept;
    SpaceLevels spaceLevels() const noexcept;
    float colourDrive() const noexcept;
    struct GatedAmounts
    {
        float colour, width, slice, filter;
    };

    struct ChannelMeans
    {
        float left, right, mono;
    };

    WidthControls widthControls (float amount) const noexcept;
    static ChannelMeans channelMeans (const juce::AudioBuffer<float>& block, int sampleIndex) noexcept;
    GatedAmounts gatedAmounts (GateWeights weights) const noexcept;
    float bendTarget() const noexcept;
    void frameSamples (const juce::AudioBuffer<float>& block, int start, int count,
                       float blockBpm, juce::AudioPlayHead* playHead) noexcept;
    void spaceRun (int start, int count, int numChannels) noexcept;
    void colourRun (int count, int numChannels) noexcept;  // with the space stage's soft clip
    void finishRun (juce::AudioBuffer<float>& block, int start, int count, int numChannels) noexcept;

    float echoTarget() const noexcept;
    void setEchoDelay (float target) noexcept;
    float echoStep (int channel, float shaped, float feedback) noexcept;
    float widthStep (int channel, float coloured, float g3, const WidthControls& width) noexcept;
    float bendStep (int channel, float widened, float target, float amount) noexcept;
    float sliceStep (float bent, float amount) noexcept;
    float filterStep (int channel, float sliced, float amount) noexcept;

    juce::uint32 preparedChannels = 0;

    // The newest input of each channel's bend line, for delays shorter than one sample.
    std::vector<float> newestBendInput;

    // Results of pure functions of parameters and of the rotation state, kept while their
    // inputs stay the same (see ValueCache).
    mutable ValueCache<float, SpaceLevels> spaceLevelsCache;
    mutable ValueCache<float, float> colourDriveCache, shapeDepthGainCache;
    mutable ValueCache<double, double> shapeSlopeGainCache;
    mutable ValueCache<float, float> bendSweepCache;
    std::array<SampleFrame, samplesPerRun> frames {};

    // One run's values between the stages, sample by sample, channel by channel within a
    // sample, with the colour stage's drive and amount beside each value.
    std::vector<float> runValues, runDrives, runAmounts;
    float echoDelayTarget = -1.0f, bendDelayTarget = -1.0f;

    // The filterFreq the low-pass was last designed for; not a number forces a design.
    float designedFilterFreq = std::numeric_limits<float>::quiet_NaN();
};
