#include "Bits.h"
#include "ManualPlayHead.h"
#include "ParameterValues.h"

#include <gtest/gtest.h>

#include <cinttypes>

using namespace quorvane::testsupport;
using quorvane::host::ManualPlayHead;

// Long renders through the processor, compared bit for bit with renders recorded from
// the first, plainly written version of the audio path. Any change in how values are
// obtained (caching, preallocation) must leave every output bit as it was.
//
// Two files hold each render: one hash of all output bits per second, which decides
// whether the sound is unchanged, and a short hash per channel per stretch of samples,
// which lets a failure say where the output first differs.
//
// To record the stretch data again, for example after adding a scenario:
//     QUORVANE_RECORD_REFERENCE_RENDERS=1 ./quorvane_unit_tests --gtest_filter='ReferenceRenders*'
// This writes nothing unless every render still matches its recorded per-second hashes.
// Only when the sound is meant to change:
//     QUORVANE_RECORD_REFERENCE_RENDERS=changed-sound ./quorvane_unit_tests --gtest_filter='ReferenceRenders*'

namespace
{
struct Scenario
{
    const char* name;
    double rate;
    int channels;
    std::function<int (juce::Random&)> nextBlockSize;
    std::function<void (TWQuorvaneAudioProcessor&, ManualPlayHead&, juce::Random&, int blockIndex)> beforeBlock;
};

void everyStageFull (TWQuorvaneAudioProcessor& p, float sign)
{
    for (const auto* id : { "gainMix", "filterMix", "widthMix", "bendMix", "sliceMix" })
        setRaw (p, id, sign * 100.0f);
    setRaw (p, "shape", sign * 100.0f);
    setRaw (p, "space", 100.0f);
    setRaw (p, "widthPan", sign * 40.0f);
}

const Scenario scenarios[] {
    { "defaults-44k1-512", 44100.0, 2, [] (auto&) { return 512; }, [] (auto&, auto&, auto&, int) {} },
    { "every-stage-48k-64", 48000.0, 2, [] (auto&) { return 64; },
      [] (auto& p, auto&, auto&, int block)
      {
          if (block == 0)
              everyStageFull (p, 1.0f);
      } },
    { "every-stage-negative-free-96k-333", 96000.0, 2, [] (auto&) { return 333; },
      [] (auto& p, auto&, auto&, int block)
      {
          if (block == 0)
          {
              everyStageFull (p, -1.0f);
              setRaw (p, "rotateSync", 0.0f);
              setRaw (p, "echoSync", 0.0f);
              setRaw (p, "rotateFree", 700.0f);
              setRaw (p, "echoFree", 37.0f);
          }
      } },
    { "filter-sweep-22k05-128", 22050.0, 2, [] (auto&) { return 128; },
      [] (auto& p, auto&, auto&, int block)
      {
          if (block == 0)
              setRaw (p, "filterMix", 100.0f);
          setRaw (p, "filterFreq", 20.0f + (float) ((block * 97) % 12000));
      } },
    { "automation-48k-varied-blocks", 48000.0, 2, [] (auto& r) { return 1 + r.nextInt (1024); },
      [] (auto& p, auto& head, auto& r, int)
      {
          for (auto* parameter : p.getParameters())
              if (r.nextInt (4) == 0)
                  parameter->setValueNotifyingHost (r.nextFloat());
          head.playing = r.nextInt (12) != 0;
          head.bpm =
              r.nextInt (5) == 0 ? std::optional<double> {} : std::optional<double> (60.0 + 120.0 * r.nextDouble());
      } },
    { "mono-44k1-256", 44100.0, 1, [] (auto&) { return 256; },
      [] (auto& p, auto&, auto&, int block)
      {
          if (block == 0)
              everyStageFull (p, 1.0f);
      } },
};

constexpr double secondsPerScenario = 6.0;

// The stretch hashes only point at where a render changed; the 64-bit per-second hashes
// decide whether it did. So 16 bits per stretch are enough: a changed stretch passes for
// unchanged once in 65,536 times, and the report then names a later stretch. At 64
// samples per stretch all renders' stretch data stays near 140 KB.
constexpr int samplesPerStretch = 64;

constexpr std::uint64_t fnvOffset = 1469598103934665603ull;

// FNV-1a over the raw bits of a sample.
void addToHash (std::uint64_t& hash, float sample)
{
    const auto bits = bitsOf (sample);
    for (int byte = 0; byte < 4; ++byte)
    {
        hash ^= (bits >> (8 * byte)) & 0xffu;
        hash *= 1099511628211ull;
    }
}

// The last multiply of FNV-1a leaves its low bits depending on low bits only, so all
// 64 bits are folded into the short hash.
std::uint16_t folded (std::uint64_t hash)
{
    return (std::uint16_t) (hash ^ (hash >> 16) ^ (hash >> 32) ^ (hash >> 48));
}

struct Recording
{
    std::vector<std::uint64_t> seconds;                // all channels, one hash per second
    std::vector<std::vector<std::uint16_t>> stretches; // [channel][stretch]
};

struct Render : Recording
{
    std::vector<int> blockStarts;
    int length = 0;
};

Render render (const Scenario& scenario)
{
    TWQuorvaneAudioProcessor processor;
    const auto set = scenario.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
    processor.prepareToPlay (scenario.rate, 1024);

    ManualPlayHead head (true, 120.0);
    processor.setPlayHead (&head);
    juce::Random random (4242);
    juce::MidiBuffer midi;

    Render result;
    result.length = (int) (secondsPerScenario * scenario.rate);
    result.stretches.resize ((size_t) scenario.channels);
    const int samplesPerHash = (int) scenario.rate;
    std::uint64_t hash = fnvOffset;
    std::vector<std::uint64_t> stretchHashes ((size_t) scenario.channels, fnvOffset);
    int hashed = 0, stretched = 0;
    double oscillator = 0.0;

    const auto endStretch = [&]
    {
        for (size_t c = 0; c < stretchHashes.size(); ++c)
        {
            result.stretches[c].push_back (folded (stretchHashes[c]));
            stretchHashes[c] = fnvOffset;
        }
        stretched = 0;
    };

    for (int done = 0, block = 0; done < result.length; ++block)
    {
        const int size = std::min (scenario.nextBlockSize (random), result.length - done);
        scenario.beforeBlock (processor, head, random, block);
        result.blockStarts.push_back (done);

        juce::AudioBuffer<float> buffer (scenario.channels, size);
        for (int i = 0; i < size; ++i)
        {
            oscillator += 2.0 * juce::MathConstants<double>::pi * 220.0 / scenario.rate;
            const float tone = 0.6f * (float) std::sin (oscillator);
            for (int c = 0; c < scenario.channels; ++c)
                buffer.setSample (c, i, tone * (c == 0 ? 1.0f : 0.5f) + 0.2f * (random.nextFloat() - 0.5f));
        }

        processor.processBlock (buffer, midi);

        for (int i = 0; i < size; ++i)
        {
            for (int c = 0; c < scenario.channels; ++c)
            {
                const float sample = buffer.getSample (c, i);
                addToHash (hash, sample);
                addToHash (stretchHashes[(size_t) c], sample);
            }
            if (++hashed == samplesPerHash)
            {
                result.seconds.push_back (hash);
                hash = fnvOffset;
                hashed = 0;
            }
            if (++stretched == samplesPerStretch)
                endStretch();
        }
        done += size;
    }
    if (stretched > 0)
        endStretch();

    processor.setPlayHead (nullptr);
    return result;
}

juce::File secondsFile() { return juce::File (QUORVANE_TEST_DATA_DIR).getChildFile ("reference-renders.txt"); }
juce::File stretchesFile()
{
    return juce::File (QUORVANE_TEST_DATA_DIR).getChildFile ("reference-render-stretches.txt");
}

juce::StringArray dataLines (const juce::File& file)
{
    juce::StringArray lines;
    file.readLines (lines);
    lines.removeEmptyStrings();
    for (int i = lines.size(); --i >= 0;)
        if (lines[i].startsWith ("#"))
            lines.remove (i);
    return lines;
}

std::map<juce::String, Recording> readRecordings()
{
    std::map<juce::String, Recording> recordings;

    for (const auto& line : dataLines (secondsFile()))
    {
        const auto tokens = juce::StringArray::fromTokens (line, " ", "");
        auto& seconds = recordings[tokens[0]].seconds;
        for (int i = 1; i < tokens.size(); ++i)
            seconds.push_back ((std::uint64_t) tokens[i].getHexValue64());
    }

    // scenario, channel, then the channel's stretch hashes as base64, high byte first
    for (const auto& line : dataLines (stretchesFile()))
    {
        const auto tokens = juce::StringArray::fromTokens (line, " ", "");
        juce::MemoryOutputStream bytes;
        if (tokens.size() != 3 || ! juce::Base64::convertFromBase64 (bytes, tokens[2]))
            continue;

        auto& stretches = recordings[tokens[0]].stretches;
        const auto channel = (size_t) tokens[1].getIntValue();
        stretches.resize (std::max (stretches.size(), channel + 1));
        const auto* data = static_cast<const std::uint8_t*> (bytes.getData());
        for (size_t i = 0; i + 1 < bytes.getDataSize(); i += 2)
            stretches[channel].push_back ((std::uint16_t) ((data[i] << 8) | data[i + 1]));
    }
    return recordings;
}

juce::String encoded (const std::vector<std::uint16_t>& hashes)
{
    std::vector<std::uint8_t> bytes;
    for (auto hash : hashes)
    {
        bytes.push_back ((std::uint8_t) (hash >> 8));
        bytes.push_back ((std::uint8_t) (hash & 0xff));
    }
    return juce::Base64::toBase64 (bytes.data(), bytes.size());
}

bool sameShape (const Recording& a, const Recording& b)
{
    if (a.seconds.size() != b.seconds.size() || a.stretches.size() != b.stretches.size())
        return false;
    for (size_t c = 0; c < a.stretches.size(); ++c)
        if (a.stretches[c].size() != b.stretches[c].size())
            return false;
    return true;
}

juce::String channelName (const Scenario& scenario, size_t channel)
{
    const char* name = scenario.channels == 1 ? "mono" : (channel == 0 ? "left" : "right");
    return "channel " + juce::String ((int) channel) + " (" + name + ")";
}

juce::String timeOf (const Scenario& scenario, int sample) { return juce::String (sample / scenario.rate, 5) + " s"; }

// The blocks a stretch of samples was rendered in, as the scenarios change parameters per block.
juce::String blocksAround (const Render& render, int first, int last)
{
    const auto blockOf = [&] (int sample)
    {
        return (size_t) (std::upper_bound (render.blockStarts.begin(), render.blockStarts.end(), sample)
                         - render.blockStarts.begin() - 1);
    };
    const auto describe = [&] (size_t block)
    { return juce::String ((int) block) + " from sample " + juce::String (render.blockStarts[block]); };
    const auto firstBlock = blockOf (first), lastBlock = blockOf (last);
    return firstBlock == lastBlock ? "block " + describe (firstBlock)
                                   : "blocks " + describe (firstBlock) + " to " + describe (lastBlock);
}

// Where a fresh render first departs from the recorded one, or nothing when it doesn't.
// Both must have the shape the scenario gives them.
std::optional<juce::String> firstDifference (const Scenario& scenario, const Render& fresh, const Recording& recorded)
{
    juce::StringArray differingSeconds;
    for (size_t second = 0; second < fresh.seconds.size(); ++second)
        if (fresh.seconds[second] != recorded.seconds[second])
            differingSeconds.add (juce::String ((int) second));

    for (size_t stretch = 0; stretch < fresh.stretches[0].size(); ++stretch)
    {
        juce::StringArray channels;
        for (size_t c = 0; c < fresh.stretches.size(); ++c)
            if (fresh.stretches[c][stretch] != recorded.stretches[c][stretch])
                channels.add (channelName (scenario, c));

        if (channels.isEmpty())
            continue;

        const int first = (int) stretch * samplesPerStretch;
        const int last = std::min (first + samplesPerStretch, fresh.length) - 1;
        if (differingSeconds.isEmpty())
            return juce::String (scenario.name) + ": the per-second hashes match but the stretch hashes of "
                   + channels.joinIntoString (" and ") + " differ from sample " + juce::String (first)
                   + "; the two data files no longer describe the same render, record them again";

        return juce::String (scenario.name) + ": the output first differs in " + channels.joinIntoString (" and ")
               + " within samples " + juce::String (first) + " to " + juce::String (last)
               + " (t = " + timeOf (scenario, first) + " to " + timeOf (scenario, last) + "; "
               + blocksAround (fresh, first, last) + "); seconds that differ: " + differingSeconds.joinIntoString (" ");
    }

    if (differingSeconds.isEmpty())
        return {};

    // Every changed stretch passed for unchanged, which only happens when very few changed.
    return juce::String (scenario.name) + ": the output differs in second " + differingSeconds[0]
           + " (no stretch hash tells where within it); seconds that differ: " + differingSeconds.joinIntoString (" ");
}

void record (bool soundMayChange)
{
    const auto recordings = readRecordings();
    juce::String secondsText ("# scenario, then one FNV-1a hash of the output bits per second\n");
    juce::String stretchesText ("# scenario, channel, then base64 of one 16-bit hash (FNV-1a, folded) per "
                                + juce::String (samplesPerStretch)
                                + " output samples of that channel, high byte first\n");
    juce::StringArray firstTimes;

    for (const auto& scenario : scenarios)
    {
        const auto fresh = render (scenario);
        const auto found = recordings.find (scenario.name);

        if (found == recordings.end() || found->second.seconds.empty())
            firstTimes.add (scenario.name);
        else if (! soundMayChange)
        {
            ASSERT_EQ (fresh.seconds.size(), found->second.seconds.size()) << scenario.name << ": nothing was written";

            // Compare against the stretch data when it has this render's shape; otherwise
            // only the per-second hashes say whether the sound is the same.
            auto recorded = found->second;
            if (! sameShape (fresh, recorded))
                recorded.stretches = fresh.stretches;

            if (fresh.seconds != recorded.seconds)
                FAIL() << *firstDifference (scenario, fresh, recorded)
                       << "\nNothing was written. If the sound is meant "
                       << "to change, record with QUORVANE_RECORD_REFERENCE_RENDERS=changed-sound";
        }

        secondsText << scenario.name;
        for (auto hash : fresh.seconds)
            secondsText << " " << juce::String::toHexString ((juce::int64) hash);
        secondsText << "\n";

        for (size_t c = 0; c < fresh.stretches.size(); ++c)
            stretchesText << scenario.name << " " << (int) c << " " << encoded (fresh.stretches[c]) << "\n";
    }

    ASSERT_TRUE (secondsFile().replaceWithText (secondsText));
    ASSERT_TRUE (stretchesFile().replaceWithText (stretchesText));
    GTEST_SKIP() << "recorded " << secondsFile().getFullPathName() << " and " << stretchesFile().getFileName()
                 << (firstTimes.isEmpty() ? juce::String()
                                          : "; first recording of " + firstTimes.joinIntoString (", "));
}
} // namespace

TEST (ReferenceRenders, EveryOutputBitMatchesTheRecordedRenders)
{
    const auto mode = juce::SystemStats::getEnvironmentVariable ("QUORVANE_RECORD_REFERENCE_RENDERS", {});
    if (mode.isNotEmpty())
    {
        record (mode == "changed-sound");
        return;
    }

    const auto recordings = readRecordings();
    ASSERT_EQ (recordings.size(), std::size (scenarios))
        << "missing or extra renders in " << secondsFile().getFullPathName() << " or " << stretchesFile().getFileName();

    for (const auto& scenario : scenarios)
    {
        const auto found = recordings.find (scenario.name);
        ASSERT_NE (found, recordings.end()) << scenario.name;
        const auto fresh = render (scenario);
        ASSERT_TRUE (sameShape (fresh, found->second))
            << scenario.name << ": the recorded data does not cover this render";

        if (const auto difference = firstDifference (scenario, fresh, found->second))
            ADD_FAILURE() << *difference;
    }
}
