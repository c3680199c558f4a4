/*
 * Renders six scenarios through the processor, each six seconds of a 220 Hz tone plus noise at its
 * own rate, channel count and block sizes, and hashes the output bits of every second. The test
 * either writes those hashes to reference-renders.txt or reads the file back and compares scenario
 * by scenario. One juce::Random per render feeds block sizes, automation and noise alike, so the
 * order of its draws is part of every reference.
 */
#include "ProcessorTestSupport.h"
#include "TestPlayHead.h"

#include <gtest/gtest.h>

#include <cinttypes>

// Long renders through the processor, compared bit for bit with renders recorded from
// the first, plainly written version of the audio path. Any change in how values are
// obtained (caching, preallocation) must leave every output bit as it was.
//
// To record the references again (only when the sound is meant to change):
//     QUORVANE_RECORD_REFERENCE_RENDERS=1 ./quorvane_unit_tests --gtest_filter='ReferenceRenders*'

namespace
{
// nextBlockSize is drawn before each block; beforeBlock then runs with the block's index, before
// that block's input is generated.
struct Scenario
{
    const char* name;
    double rate;
    int channels;
    std::function<int (juce::Random&)> nextBlockSize;
    std::function<void (TWQuorvaneAudioProcessor&, TestPlayHead&, juce::Random&, int blockIndex)> beforeBlock;
};

// A sign of -1 puts every mix, shape and the width pan at their negative ends; space is 100 either
// way.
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
      [] (auto& p, auto&, auto&, int block) { if (block == 0) everyStageFull (p, 1.0f); } },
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
          // filterFreq moves 97 Hz a block and wraps: block 124 gives 20 + (12028 mod 12000) = 48
          // Hz.
          setRaw (p, "filterFreq", 20.0f + (float) ((block * 97) % 12000));
      } },
    { "automation-48k-varied-blocks", 48000.0, 2, [] (auto& r) { return 1 + r.nextInt (1024); },
      [] (auto& p, auto& head, auto& r, int)
      {
          // Each block, about one parameter in four gets a random value, the transport stops in
          // about one block in 12, and one block in 5 has no tempo; otherwise the tempo is 60 to
          // 180 bpm.
          for (auto* parameter : p.getParameters())
              if (r.nextInt (4) == 0)
                  parameter->setValueNotifyingHost (r.nextFloat());
          head.playing = r.nextInt (12) != 0;
          head.bpm = r.nextInt (5) == 0 ? std::optional<double> {} : std::optional<double> (60.0 + 120.0 * r.nextDouble());
      } },
    { "mono-44k1-256", 44100.0, 1, [] (auto&) { return 256; },
      [] (auto& p, auto&, auto&, int block) { if (block == 0) everyStageFull (p, 1.0f); } },
};

constexpr double secondsPerScenario = 6.0;

// FNV-1a over the raw bits of each second of output.
std::vector<std::uint64_t> renderHashes (const Scenario& scenario)
{
    TWQuorvaneAudioProcessor processor;
    const auto set = scenario.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
    // 1024 is the largest block any scenario asks for: the varied one draws 1 + nextInt (1024),
    // from 1 to 1024.
    processor.prepareToPlay (scenario.rate, 1024);

    TestPlayHead head (true, 120.0);
    processor.setPlayHead (&head);
    juce::Random random (4242);
    juce::MidiBuffer midi;

    // Six hashes per scenario: at 96 kHz total is 576000 samples and each hash covers 96000.
    const int total = (int) (secondsPerScenario * scenario.rate);
    const int samplesPerHash = (int) scenario.rate;
    std::vector<std::uint64_t> hashes;
    // FNV-1a's 64-bit offset basis; the multiplier below is its 64-bit prime.
    std::uint64_t hash = 1469598103934665603ull;
    int hashed = 0;
    double oscillator = 0.0;

    for (int done = 0, block = 0; done < total; ++block)
    {
        // The last block is shortened so the render stops at exactly total samples.
        const int size = std::min (scenario.nextBlockSize (random), total - done);
        scenario.beforeBlock (processor, head, random, block);

        juce::AudioBuffer<float> buffer (scenario.channels, size);
        for (int i = 0; i < size; ++i)
        {
            oscillator += 2.0 * juce::MathConstants<double>::pi * 220.0 / scenario.rate;
            // Left carries the tone at 0.6 and right at 0.3, each with its own ±0.1 noise from the
            // shared random.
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
                std::uint32_t bits;
                // memcpy gives the float's exact bit pattern; its bytes are hashed low byte first.
                std::memcpy (&bits, &sample, sizeof (bits));
                for (int byte = 0; byte < 4; ++byte)
                {
                    hash ^= (bits >> (8 * byte)) & 0xffu;
                    hash *= 1099511628211ull;
                }
            }
            // Each whole second closes a hash and restarts from the basis, so a mismatch names the
            // second it lies in.
            if (++hashed == samplesPerHash)
            {
                hashes.push_back (hash);
                hash = 1469598103934665603ull;
                hashed = 0;
            }
        }
        done += size;
    }

    // head is declared after processor and so is destroyed first; the processor is left with no
    // pointer to it.
    processor.setPlayHead (nullptr);
    return hashes;
}

juce::File referenceFile() { return juce::File (QUORVANE_TEST_DATA_DIR).getChildFile ("reference-renders.txt"); }

// Lines starting with # and lines with no hash after the name are skipped; a name seen twice
// appends to the same list.
std::map<juce::String, std::vector<std::uint64_t>> readReferences()
{
    std::map<juce::String, std::vector<std::uint64_t>> references;
    juce::StringArray lines;
    referenceFile().readLines (lines);

    for (const auto& line : lines)
    {
        auto tokens = juce::StringArray::fromTokens (line, " ", "");
        if (tokens.size() < 2 || line.startsWith ("#"))
            continue;
        auto& hashes = references[tokens[0]];
        for (int i = 1; i < tokens.size(); ++i)
            hashes.push_back ((std::uint64_t) tokens[i].getHexValue64());
    }
    return references;
}
} // namespace

TEST (ReferenceRenders, EveryOutputBitMatchesTheRecordedRenders)
{
    // With the variable set to any non-empty text, the file is rewritten from the current renders
    // and the test is skipped, not checked.
    if (juce::SystemStats::getEnvironmentVariable ("QUORVANE_RECORD_REFERENCE_RENDERS", {}).isNotEmpty())
    {
        juce::String text ("# scenario, then one FNV-1a hash of the output bits per second\n");
        for (const auto& scenario : scenarios)
        {
            text << scenario.name;
            for (auto hash : renderHashes (scenario))
                text << " " << juce::String::toHexString ((juce::int64) hash);
            text << "\n";
        }
        ASSERT_TRUE (referenceFile().replaceWithText (text));
        GTEST_SKIP() << "recorded " << referenceFile().getFullPathName();
    }

    const auto references = readReferences();
    // The file must name exactly as many scenarios as the table; a missing file reads as no lines,
    // so zero.
    ASSERT_EQ (references.size(), std::size (scenarios)) << "missing " << referenceFile().getFullPathName();

    for (const auto& scenario : scenarios)
    {
        const auto found = references.find (scenario.name);
        ASSERT_NE (found, references.end()) << scenario.name;
        const auto hashes = renderHashes (scenario);
        ASSERT_EQ (hashes.size(), found->second.size()) << scenario.name;

        // Seconds are compared separately, so every differing second is reported, not only the
        // first.
        for (size_t second = 0; second < hashes.size(); ++second)
            EXPECT_EQ (hashes[second], found->second[second]) << scenario.name << ": first difference in second " << second;
    }
}
