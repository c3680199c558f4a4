/*
 * Turns one input file into one rendered WAV file. It reads the audio, resamples it when a rate
 * other than the file's is asked for, and appends any tail silence. It then loads the plug-in,
 * sets the given parameter values and runs the whole buffer through it in blocks under a
 * ManualPlayHead before writing the result. Every failing step puts its message in the report's
 * error and returns at once, so ok is true only once the file has been written.
 */
#include "Render.h"

#include "HostedPlugin.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace quorvane::host
{

juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& source, double sourceRate, double targetRate)
{
    // Input samples per output sample. From 48000 to 44100 Hz this is about 1.088, so 48000 input
    // samples give ceil(48000 / 1.088...) = 44100 output samples.
    const auto ratio = sourceRate / targetRate;
    const auto outputLength = (int) std::ceil (source.getNumSamples() / ratio);

    // The interpolator answers for a point `latency` input samples behind the newest one
    // it read; starting that far into the source lines the output up with the input.
    const auto latency = (int) juce::LagrangeInterpolator::getBaseLatency();
    // Zeros past the end let the interpolator read ahead of the last source sample. At a ratio of
    // 1.088 the margin is ceil(1.088) * 4 + 16 = 24 samples.
    const auto paddedLength = source.getNumSamples() + (int) std::ceil (ratio) * 4 + 16;

    juce::AudioBuffer<float> result (source.getNumChannels(), outputLength);
    std::vector<float> padded ((size_t) paddedLength, 0.0f);

    for (int channel = 0; channel < source.getNumChannels(); ++channel)
    {
        // Cleared for each channel so the previous channel's samples never show through the
        // padding.
        std::fill (padded.begin(), padded.end(), 0.0f);

        for (int i = latency; i < source.getNumSamples(); ++i)
            padded[(size_t) (i - latency)] = source.getSample (channel, i);

        // A fresh interpolator for each channel, so no channel starts with another's history.
        juce::LagrangeInterpolator interpolator;
        interpolator.process (ratio, padded.data(), result.getWritePointer (channel), outputLength);
    }

    return result;
}

namespace
{
bool readAudioFile (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        error = "Cannot read audio from " + file.getFullPathName();
        return false;
    }

    // AudioBuffer sizes are int, so longer files are refused before the casts below.
    if (reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = "The input is too long";
        return false;
    }

    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    sampleRate = reader->sampleRate;
    return true;
}

bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample,
                   juce::String& error)
{
    // A FileOutputStream on an existing file writes after its old contents, so the old file is
    // removed first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
    {
        error = "Cannot write " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, 0));

    if (writer == nullptr)
    {
        error =
            "Cannot write a " + juce::String (bitsPerSample) + "-bit WAV file at " + juce::String (sampleRate) + " Hz";
        return false;
    }

    // Released only once the writer exists; if creation failed, the unique_ptr still deletes the
    // stream. The writer is destroyed on return, which finishes the file.
    stream.release(); // the writer owns it now

    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
    {
        error = "Writing " + file.getFullPathName() + " failed";
        return false;
    }

    return true;
}
} // namespace

RenderReport renderFile (const juce::File& bundle, const juce::File& input, const juce::File& output,
                         const RenderOptions& options)
{
    RenderReport report;

    // Checked before any file is read, so a bad block size costs no work.
    if (options.blockSize < 1)
    {
        report.error = "The block size must be at least 1";
        return report;
    }

    juce::AudioBuffer<float> audio;
    double fileRate = 0.0;

    if (! readAudioFile (input, audio, fileRate, report.error))
        return report;

    // Any rate of zero or below falls back to the file's own rate.
    const auto rate = options.sampleRate > 0.0 ? options.sampleRate : fileRate;

    if (! juce::exactlyEqual (rate, fileRate))
        audio = resample (audio, fileRate, rate);

    // Example: 2.5 seconds at 48000 Hz appends lround(120000) samples of silence after the
    // content, and the plug-in processes them like any other input.
    if (options.tailSeconds > 0.0)
    {
        const auto contentLength = audio.getNumSamples();
        audio.setSize (audio.getNumChannels(), contentLength + (int) std::lround (options.tailSeconds * rate), true,
                       true);
        audio.clear (contentLength, audio.getNumSamples() - contentLength);
    }

    auto loaded = loadPlugin (bundle, rate, options.blockSize);

    if (! loaded)
    {
        report.error = loaded.error;
        return report;
    }

    auto& plugin = *loaded.instance;
    ManualPlayHead playHead;
    playHead.playing = options.playing;
    playHead.bpm = options.bpm;

    // Set before prepare, so the plug-in already knows it renders offline when it is prepared.
    plugin.setNonRealtime (true);

    if (! prepare (plugin, playHead, rate, options.blockSize, audio.getNumChannels(), report.error))
        return report;

    const auto describeApplied = [&plugin] (const juce::String& key)
    {
        auto* parameter = findParameter (plugin, key);
        return parameter->getName (128) + " = " + parameter->getCurrentValueAsText();
    };

    // All plain values are set before any normalised one, each list in its given order, so a later
    // entry for the same key wins. The report records what the parameter then shows as text, which
    // need not match the text asked for.
    for (const auto& [key, value] : options.plainValues)
    {
        if (! setPlainValue (plugin, key, value, report.error))
            return report;

        report.appliedValues.add (describeApplied (key));
    }

    for (const auto& [key, value] : options.normalisedValues)
    {
        if (! setNormalisedValue (plugin, key, value, report.error))
            return report;

        report.appliedValues.add (describeApplied (key));
    }

    // The buffer written below is the one handed to the plug-in here, and resources are released
    // before the file is written.
    processInBlocks (plugin, audio, options.blockSize, playHead, options.bypassed);
    plugin.releaseResources();

    if (! writeWavFile (output, audio, rate, options.bitsPerSample, report.error))
        return report;

    report.ok = true;
    report.sampleRate = rate;
    report.numSamples = audio.getNumSamples();
    report.numChannels = audio.getNumChannels();
    return report;
}

} // namespace quorvane::host
