#pragma once

#include "HostedPlugin.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstcomponent.h>

#include <vector>

namespace quorvane::hosttest
{

// The bundle under test: the build's own, unless QUORVANE_VST3_BUNDLE names another one
// (an installed copy, say).
juce::File bundleUnderTest();

// The built quorvane-host program.
juce::File hostProgram();

// A loaded, prepared plug-in with a transport of the test's own.
struct Session
{
    host::LoadedPlugin loaded;
    host::ManualPlayHead playHead;

    juce::AudioPluginInstance& plugin() { return *loaded.instance; }

    ~Session()
    {
        if (loaded.instance != nullptr)
            loaded.instance->releaseResources();
    }
};

// Loads the bundle and prepares it; fails the test (and returns nullptr) if that fails.
std::unique_ptr<Session> openSession (double sampleRate = 48000.0, int blockSize = 512, int numChannels = 2);

// Reproducible test material: independent noise on each channel, well inside [-1, 1].
juce::AudioBuffer<float> noise (int numChannels, int numSamples, float level, juce::int64 seed);

// The same noise on every channel, so the channels differ only by what the plug-in does.
// Noise rather than a tone: a room's response to a steady tone stands still and leans
// the image to one side for seconds, where its response to noise averages out.
juce::AudioBuffer<float> centredNoise (int numChannels, int numSamples, float level, juce::int64 seed);

bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate);

// Index of the first sample where two buffers differ, or -1 when they are identical.
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

// Left/right balance over windows: (R - L) / (R + L) of the windows' RMS levels, from -1
// (all left) to 1 (all right). Windows too quiet to judge read as 0.
std::vector<double> balanceCurve (const juce::AudioBuffer<float>& stereo, int windowSize);

// Times (in windows, interpolated) at which a curve rises through zero; a swing must
// reach beyond +/- hysteresis on each side to count, so noise near zero adds nothing.
std::vector<double> risingZeroCrossings (const std::vector<double>& curve, double hysteresis);

// The VST3 component behind a hosted instance, for calls JUCE's hosting does not offer.
Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin);

} // namespace quorvane::hosttest
