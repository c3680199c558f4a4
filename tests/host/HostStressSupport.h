#pragma once

// Stress of the kind plug-in validators apply, through the built bundle: audio at every
// rate and block size under automation that never rests (HostAudioStressTests.cpp), the
// state saved and restored while audio runs (HostStateStressTests.cpp), and the editor
// coming and going while the parameters move (HostEditorStressTests.cpp). Every output
// sample must be a normal number or zero: a NaN or an infinity reaches the speakers and
// poisons whatever the host mixes it into, and subnormals make some CPUs run many times
// slower.

#include "HostTestSupport.h"

#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace quorvane::hosttest
{

//==============================================================================
// Counts output samples that are neither normal nor zero, and keeps the first of them
// with the circumstances under which it came out.
class OutputScan
{
public:
    // `context` describes the circumstances; it is asked only for the first fault.
    template <typename Context>
    void scan (const juce::AudioBuffer<float>& audio, int numSamples, juce::int64 position, Context&& context)
    {
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        {
            const auto* samples = audio.getReadPointer (channel);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto kind = std::fpclassify (samples[i]);

                if (kind == FP_NORMAL || kind == FP_ZERO)
                    continue;

                (kind == FP_SUBNORMAL ? subnormal : nonFinite)++;

                if (first.empty())
                {
                    std::ostringstream text;
                    text << std::setprecision (9) << samples[i] << " at sample " << (position + i) << ", channel "
                         << channel << ", " << context();
                    first = text.str();
                }
            }
        }

        checked += numSamples;
    }

    bool clean() const noexcept { return nonFinite == 0 && subnormal == 0; }
    juce::int64 samplesChecked() const noexcept { return checked; }

    std::string report() const;

private:
    juce::int64 nonFinite = 0, subnormal = 0, checked = 0;
    std::string first;
};

//==============================================================================
// Input that keeps changing character: full-scale noise, a square wave slamming between
// the rails, lone clicks, quiet and very quiet noise (whose products inside filters and
// rooms fall below the smallest normal float) and silence, in stretches of random length.
// Every value is normal or zero, so whatever else comes out was made by the plug-in.
class StressSignal
{
public:
    StressSignal (double sampleRate, juce::int64 seed) : rate (sampleRate), random (seed) {}

    void fill (juce::AudioBuffer<float>& block, int numSamples);

private:
    enum Kind
    {
        loudNoise,
        square,
        clicks,
        quietNoise,
        tinyNoise,
        silence,
        numKinds
    };

    void startSegment();
    float noise (float level) { return level * (2.0f * random.nextFloat() - 1.0f); }
    float next (int channel);

    double rate;
    juce::Random random;
    Kind kind = silence;
    int remaining = 0;
    juce::int64 phase = 0;
};

//==============================================================================
// Every parameter a host shows but its own bypass switch.
std::vector<juce::AudioProcessorParameter*> controlsOf (juce::AudioPluginInstance& plugin);

// A host's automation: a change to a random parameter falls due every 32 samples of
// audio; occasionally the host's bypass switch flips or the tempo moves. Through JUCE's
// VST3 hosting a change reaches the plug-in at the start of the next block, so the
// changes due within a block are made just before it: for blocks under 32 samples that
// is one change every few blocks, for longer ones several parameters move at once.
// Blocks are not split for it, since the block size is what is under test.
class RandomAutomation
{
public:
    RandomAutomation (juce::AudioPluginInstance& plugin, host::ManualPlayHead& head, juce::int64 seed);

    size_t numControls() const noexcept { return controls.size(); }
    bool hasBypass() const noexcept { return bypass != nullptr; }

    void beforeBlock (int numSamples);

    // So that what follows is the plug-in's own processing, not the bypass.
    void releaseBypass();

    void change();

private:
    static constexpr int interval = 32;

    host::ManualPlayHead& playHead;
    juce::AudioProcessorParameter* bypass;
    std::vector<juce::AudioProcessorParameter*> controls;
    juce::Random random;
    int dueIn = 0;
};

//==============================================================================
// Plays `numSamples` of stress signal through the plug-in in blocks whose sizes
// `nextBlockSize` chooses, automating as it goes, and scans everything that comes out.
template <typename BlockSizes>
void playStress (Session& session, RandomAutomation& automation, StressSignal& signal, juce::int64 numSamples,
                 int maximumBlockSize, BlockSizes&& nextBlockSize, OutputScan& scan, const juce::String& context)
{
    auto& plugin = session.plugin();
    juce::AudioBuffer<float> block (plugin.getTotalNumOutputChannels(), maximumBlockSize);
    juce::MidiBuffer midi;

    for (juce::int64 played = 0; played < numSamples;)
    {
        const auto length = (int) std::min<juce::int64> (nextBlockSize(), numSamples - played);
        automation.beforeBlock (length);
        signal.fill (block, length);

        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), 0, length);
        plugin.processBlock (view, midi);
        midi.clear();

        scan.scan (view, length, played,
                   [&]
                   {
                       auto* bypass = plugin.getBypassParameter();
                       return context + ", block of " + juce::String (length) + ", bypass "
                              + (bypass != nullptr && bypass->getValue() >= 0.5f ? "on" : "off") + ", "
                              + juce::String (session.playHead.bpm.value_or (0.0), 1) + " bpm";
                   });
        session.playHead.advance (length);
        played += length;
    }
}

// The same in blocks of one size.
inline void playStress (Session& session, RandomAutomation& automation, StressSignal& signal, juce::int64 numSamples,
                        int blockSize, OutputScan& scan, const juce::String& context)
{
    playStress (
        session, automation, signal, numSamples, blockSize, [blockSize] { return blockSize; }, scan, context);
}

} // namespace quorvane::hosttest
