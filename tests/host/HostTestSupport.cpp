/*
 * Provides helpers for host tests that load the built VST3 bundle and drive it. openSession loads
 * the bundle through host::loadPlugin, then prepares it with the session's own play head. The
 * other helpers make seeded noise, write and read WAV files, and compare buffers sample by sample.
 * balanceCurve turns a stereo result into per-window balance values, and risingZeroCrossings finds
 * where that balance swings from left to right.
 */
#include "HostTestSupport.h"

#include "Noise.h"

#include <cmath>

namespace quorvane::hosttest
{

juce::File bundleUnderTest()
{
    const auto overridden = juce::SystemStats::getEnvironmentVariable ("QUORVANE_VST3_BUNDLE", {});

    // An unset or empty variable falls back to the bundle the build produced.
    if (overridden.isNotEmpty())
        return juce::File (overridden);

    // The module sits in Bundle.vst3/Contents/<arch>-linux/.
    return juce::File (QUORVANE_VST3_MODULE).getParentDirectory().getParentDirectory().getParentDirectory();
}

// The path is fixed when the test is compiled, so nothing here checks that the file exists.
juce::File hostProgram() { return juce::File (QUORVANE_HOST_PROGRAM); }

std::unique_ptr<Session> openSession (double sampleRate, int blockSize, int numChannels)
{
    auto session = std::make_unique<Session>();
    session->loaded = host::loadPlugin (bundleUnderTest(), sampleRate, blockSize);

    // Both failure paths record a non-fatal failure and return nullptr, so callers must check for
    // null before going on.
    if (! session->loaded)
    {
        ADD_FAILURE() << session->loaded.error << " (" << bundleUnderTest().getFullPathName() << ")";
        return nullptr;
    }

    juce::String error;

    if (! host::prepare (session->plugin(), session->playHead, sampleRate, blockSize, numChannels, error))
    {
        ADD_FAILURE() << error;
        return nullptr;
    }

    return session;
}

juce::AudioBuffer<float> noise (int numChannels, int numSamples, float level, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> audio (numChannels, numSamples);
    // The same seed always gives the same samples, so a run can be repeated exactly.
    testsupport::fillNoise (audio, random, level);
    return audio;
}

juce::AudioBuffer<float> centredNoise (int numChannels, int numSamples, float level, juce::int64 seed)
{
    auto audio = noise (1, numSamples, level, seed);
    // Passing true keeps channel 0's noise while adding channels, which are then filled as copies
    // of it.
    audio.setSize (numChannels, numSamples, true);

    for (int channel = 1; channel < numChannels; ++channel)
        audio.copyFrom (channel, 0, audio, 0, 0, numSamples);

    return audio;
}

bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // Any old file is removed first so the stream writes a fresh file and does not append to old
    // data.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));

    if (writer == nullptr)
        return false;

    // The writer now owns the stream and deletes it, and deleting the writer finishes the file. If
    // creation failed, the unique_ptr still owns the stream and frees it.
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate)
{
    juce::WavAudioFormat wav;
    // The reader takes ownership of the released stream, and with true it also deletes the stream
    // if opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return false;

    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    sampleRate = reader->sampleRate;
    return reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
}

int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Buffers of different shapes report 0, the same result as buffers that differ at their first
    // sample.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return 0;

    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            if (std::memcmp (a.getReadPointer (channel, i), b.getReadPointer (channel, i), sizeof (float)) != 0)
                return i;

    return -1;
}

std::vector<double> balanceCurve (const juce::AudioBuffer<float>& stereo, int windowSize)
{
    std::vector<double> curve;

    // A trailing partial window is dropped, so 1000 samples in windows of 256 give 3 values. The
    // buffer needs at least two channels.
    for (int start = 0; start + windowSize <= stereo.getNumSamples(); start += windowSize)
    {
        const auto left = (double) stereo.getRMSLevel (0, start, windowSize);
        const auto right = (double) stereo.getRMSLevel (1, start, windowSize);
        // For example, left RMS 0.1 and right RMS 0.3 give (0.3 - 0.1) / 0.4 = 0.5.
        curve.push_back (left + right > 1.0e-6 ? (right - left) / (right + left) : 0.0);
    }

    return curve;
}

std::vector<double> risingZeroCrossings (const std::vector<double>& curve, double hysteresis)
{
    std::vector<double> crossings;
    bool armed = false;

    for (size_t i = 1; i < curve.size(); ++i)
    {
        // A crossing counts only after the curve has dipped below -hysteresis since the last
        // crossing was recorded.
        if (curve[i] < -hysteresis)
            armed = true;

        if (armed && curve[i - 1] < 0.0 && curve[i] >= 0.0)
        {
            // Only a rise that goes on to clear the hysteresis counts.
            size_t ahead = i;

            while (ahead < curve.size() && curve[ahead] >= 0.0 && curve[ahead] <= hysteresis)
                ++ahead;

            if (ahead < curve.size() && curve[ahead] > hysteresis)
            {
                // Linear interpolation between the two samples: -0.2 then 0.2 gives a fraction of
                // 0.5, so the crossing is recorded at i - 0.5.
                const auto fraction = -curve[i - 1] / (curve[i] - curve[i - 1]);
                crossings.push_back ((double) (i - 1) + fraction);
                armed = false;
            }
        }
    }

    return crossings;
}

Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    };

    Visitor visitor;
    // Only a VST3 instance calls visitVST3Client, so any other format leaves the result nullptr.
    plugin.getExtensions (visitor);
    return visitor.component;
}

} // namespace quorvane::hosttest
