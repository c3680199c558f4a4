#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <utility>
#include <vector>

namespace quorvane::host
{

struct RenderOptions
{
    double sampleRate = 0.0; // 0: the input file's own rate
    int blockSize = 512;
    bool playing = true;
    std::optional<double> bpm = 120.0; // no value: the play head reports no tempo
    bool bypassed = false;
    double tailSeconds = 0.0; // silence appended so echoes and rooms can ring out
    int bitsPerSample = 32;   // 32 writes floats, so nothing is lost

    // Applied in order before the first block; the key is anything findParameter accepts.
    std::vector<std::pair<juce::String, juce::String>> plainValues;
    std::vector<std::pair<juce::String, float>> normalisedValues;
};

struct RenderReport
{
    bool ok = false;
    juce::String error;
    double sampleRate = 0.0;
    juce::int64 numSamples = 0;
    int numChannels = 0;
    juce::StringArray appliedValues; // "Rotate Free = 1200", one per value set
};

// Plays a WAV (or AIFF) file through the plug-in and writes a WAV file.
RenderReport renderFile (const juce::File& bundle, const juce::File& input, const juce::File& output,
                         const RenderOptions& options);

// Lagrange resampling for runs at a rate other than the file's; latency compensated so
// the result lines up with the original.
juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& source, double sourceRate, double targetRate);

} // namespace quorvane::host
