// Host call sequences off the common path, made straight through the VST3 interfaces. Hosts
// do make these calls: damaged projects, streams that deliver in pieces, blocks longer than
// announced, layouts switched between activations, automation that carries NaN. Whatever
// arrives, the module must not read or write outside what it was handed, must refuse what
// it cannot use, and must keep working for the calls that follow.
//
// Each row runs on its own fresh, connected instance and can be run alone
// (--gtest_filter='*/<RowName>'), so one row that brings the process down does not hide
// what the others do.

#include "AddressSpaceLimit.h"
#include "Bits.h"
#include "ExpectedParameters.h"
#include "HangGuard.h"
#include "Vst3Automation.h"
#include "Vst3Fixtures.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace quorvane::hosttest;
using quorvane::testsupport::AddressSpaceLimit;
using quorvane::testsupport::bitsOf;
using quorvane::testsupport::megabytes;
using quorvane::testsupport::sameBits;

namespace
{

using Bytes = std::vector<std::uint8_t>;

constexpr double sampleRate = 48000.0;
constexpr double tempo = 120.0;

// What the host leaves in its output buffers before a call: a quiet NaN with a payload of
// its own, so a sample the plug-in did not write is told apart from any sample it wrote.
constexpr std::uint32_t sentinelBits = 0x7FC0DEADu;

float sentinel()
{
    float value;
    std::memcpy (&value, &sentinelBits, sizeof value);
    return value;
}

// The track the host plays: a different tone on each channel, a function of the sample's
// place in the song so that consecutive blocks continue one signal.
float inputSample (int channel, std::int64_t sampleIndex)
{
    const double frequency = 220.0 + 110.0 * channel;
    return (float) (0.5 * std::sin (2.0 * 3.14159265358979323846 * frequency * (double) sampleIndex / sampleRate));
}

bool refused (tresult result) { return result == kInvalidArgument || result == kResultFalse; }

// A set-up for the largest block size VST3 can announce, with the address space limited so
// that its storage cannot be allocated whatever the machine has: refused as out of memory.
void expectLargestMaximumOutOfMemory (Vst3Plugin& plugin)
{
    const AddressSpaceLimit limit (megabytes (256));
    ASSERT_TRUE (limit.isSet());
    EXPECT_EQ (setUpProcessing (plugin, std::numeric_limits<int32>::max(), sampleRate), kOutOfMemory);
}

//==============================================================================
// One process call's buffers as a host lays them out, with the transport playing at a
// steady tempo. The input carries the track from `position` on; every output sample starts
// as the sentinel.
class AudioBlock
{
public:
    AudioBlock (int channels, int32 numSamples, std::int64_t position = 0) :
        outputs ((size_t) channels), inputs ((size_t) channels)
    {
        for (int channel = 0; channel < channels; ++channel)
        {
            auto& in = inputs[(size_t) channel];
            in.resize ((size_t) numSamples);

            for (int32 i = 0; i < numSamples; ++i)
                in[(size_t) i] = inputSample (channel, position + i);

            outputs[(size_t) channel].assign ((size_t) numSamples, sentinel());
            inputPointers.push_back (in.data());
            outputPointers.push_back (outputs[(size_t) channel].data());
        }

        inputBus.numChannels = channels;
        inputBus.channelBuffers32 = inputPointers.data();
        outputBus.numChannels = channels;
        outputBus.channelBuffers32 = outputPointers.data();

        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid
                        | Vst::ProcessContext::kTimeSigValid | Vst::ProcessContext::kProjectTimeMusicValid;
        context.sampleRate = sampleRate;
        context.projectTimeSamples = position;
        context.projectTimeMusic = (double) position / sampleRate * tempo / 60.0;
        context.tempo = tempo;
        context.timeSigNumerator = 4;
        context.timeSigDenominator = 4;

        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        data.processContext = &context;
    }

    AudioBlock (const AudioBlock&) = delete;
    AudioBlock& operator= (const AudioBlock&) = delete;

    tresult processBy (Vst3Plugin& plugin) { return plugin.processor->process (data); }

    ::testing::AssertionResult outputUntouched() const
    {
        return everyOutputSampleIs ([] (size_t, size_t) { return sentinel(); }, "the sentinel");
    }

    // Every sample written with a real number, and not all of them silence.
    ::testing::AssertionResult outputRendered() const
    {
        bool sounds = false;

        for (size_t channel = 0; channel < outputs.size(); ++channel)
        {
            for (size_t i = 0; i < outputs[channel].size(); ++i)
            {
                if (! std::isfinite (outputs[channel][i]))
                    return ::testing::AssertionFailure()
                           << "channel " << channel << " sample " << i << " is " << outputs[channel][i]
                           << (bitsOf (outputs[channel][i]) == sentinelBits ? " (not written)" : "");

                sounds = sounds || outputs[channel][i] != 0.0f;
            }
        }

        if (! sounds)
            return ::testing::AssertionFailure() << "silent output";

        return ::testing::AssertionSuccess();
    }

    // Passed through: every output sample the input sample, to the bit.
    ::testing::AssertionResult outputIsInput() const
    {
        return everyOutputSampleIs ([this] (size_t channel, size_t i) { return inputs[channel][i]; }, "the input");
    }

    ::testing::AssertionResult outputSilent() const
    {
        return everyOutputSampleIs ([] (size_t, size_t) { return 0.0f; }, "silence");
    }

    std::vector<std::vector<float>> outputs;
    Vst::ProcessData data;

private:
    // Every output sample `expectedAt (channel, i)` to the bit; otherwise the first that is not.
    template <typename ExpectedAt>
    ::testing::AssertionResult everyOutputSampleIs (ExpectedAt expectedAt, const char* what) const
    {
        for (size_t channel = 0; channel < outputs.size(); ++channel)
        {
            for (size_t i = 0; i < outputs[channel].size(); ++i)
            {
                const float expected = expectedAt (channel, i);

                if (bitsOf (outputs[channel][i]) != bitsOf (expected))
                    return ::testing::AssertionFailure() << "channel " << channel << " sample " << i << " is "
                                                         << outputs[channel][i] << ", not " << what << " ("
                                                         << expected << ")";
            }
        }

        return ::testing::AssertionSuccess();
    }

    std::vector<std::vector<float>> inputs;
    std::vector<float*> inputPointers, outputPointers;
    Vst::AudioBusBuffers inputBus, outputBus;
    Vst::ProcessContext context {};
};

// A host playing the track through one instance block after block, keeping all it outputs.
class Playback
{
public:
    Playback (Vst3Plugin& pluginToPlay, int numChannels) : plugin (pluginToPlay), channels (numChannels) {}

    void play (int32 numSamples)
    {
        AudioBlock block (channels, numSamples, position);
        EXPECT_EQ (block.processBy (plugin), kResultTrue) << "block of " << numSamples << " at " << position;

        for (const auto& channel : block.outputs)
            output.insert (output.end(), channel.begin(), channel.end());

        position += numSamples;
    }

    std::vector<float> output;

private:
    Vst3Plugin& plugin;
    int channels;
    std::int64_t position = 0;
};

// The instance under test and a reference that sees none of what the test does to it,
// readied the usual way and playing the same track side by side.
class SideBySide
{
public:
    explicit SideBySide (Vst3Plugin& tested) : played (tested, 2), expected (reference, 2), testedPlugin (tested) {}

    ::testing::AssertionResult ready (int32 testedMaximum = 512, int32 referenceMaximum = 512)
    {
        if (const auto failure = reference.open(); ! failure.empty())
            return ::testing::AssertionFailure() << "reference: " << failure;

        if (const auto result = prepare (testedPlugin, 2, testedMaximum, sampleRate); ! result)
            return result;

        return prepare (reference, 2, referenceMaximum, sampleRate);
    }

    void play (int32 numSamples, int numBlocks = 1)
    {
        for (int i = 0; i < numBlocks; ++i)
        {
            played.play (numSamples);
            expected.play (numSamples);
        }
    }

    ::testing::AssertionResult sameOutput() const { return sameBits (played.output, expected.output); }

    Vst3Plugin reference;

private:
    Playback played, expected;
    Vst3Plugin& testedPlugin;
};

//==============================================================================
//==============================================================================
// The saved state ends in the wrapper's trailer: 8 zero bytes, the tree, the tree's size
// as a little-endian 64-bit number, then these 15 characters.
const std::string trailerTag = "JUCEPrivateData";
constexpr size_t trailerSizeField = 8;
constexpr std::uint64_t trailerOverhead = 8 + trailerSizeField + 15; // all of it but the tree

void putLittleEndian (std::uint8_t* destination, std::uint64_t value)
{
    for (size_t i = 0; i < 8; ++i)
        destination[i] = (std::uint8_t) (value >> (8 * i));
}

// Bytes that end as a trailer does, whatever comes before it.
Bytes endingInTrailer (Bytes bytes, std::uint64_t claimedSize)
{
    const auto end = bytes.size();
    bytes.resize (end + trailerSizeField);
    putLittleEndian (bytes.data() + end, claimedSize);
    bytes.insert (bytes.end(), trailerTag.begin(), trailerTag.end());
    return bytes;
}

// A saved state whose trailer claims `claimedSize` bytes of tree instead of its own.
Bytes withTrailerSize (Bytes state, std::uint64_t claimedSize)
{
    putLittleEndian (state.data() + state.size() - trailerTag.size() - trailerSizeField, claimedSize);
    return state;
}

std::uint64_t trailerSizeOf (const Bytes& state)
{
    std::uint64_t size = 0;

    for (size_t i = 0; i < 8; ++i)
        size |= (std::uint64_t) state[state.size() - trailerTag.size() - trailerSizeField + i] << (8 * i);

    return size;
}

// A saved state with its trailer's tree replaced by `tree`, the size field to match.
Bytes withTrailerTree (const Bytes& state, const Bytes& tree)
{
    Bytes bytes (state.begin(), state.end() - (std::ptrdiff_t) (trailerSizeOf (state) + trailerOverhead));
    bytes.resize (bytes.size() + 8, 0);
    bytes.insert (bytes.end(), tree.begin(), tree.end());
    return endingInTrailer (bytes, tree.size());
}

// The start of a binary value tree of the trailer's type, followed by `rest`.
Bytes privateTree (const Bytes& rest)
{
    Bytes tree (trailerTag.begin(), trailerTag.end());
    tree.push_back (0);
    tree.insert (tree.end(), rest.begin(), rest.end());
    return tree;
}

// The largest count a damaged tree can claim, as the tree writes a count: its byte
// length, then its bytes from the lowest.
const Bytes hugeCount { 4, 0xff, 0xff, 0xff, 0x7f };

// A chunk size that hands a sizeable stream's bytes over in one read.
constexpr int32 wholeStream = std::numeric_limits<int32>::max();

bool endsInTrailerTag (const Bytes& bytes)
{
    return bytes.size() >= trailerTag.size()
           && std::equal (trailerTag.begin(), trailerTag.end(), bytes.end() - (std::ptrdiff_t) trailerTag.size());
}

enum class Restores
{
    savedState, // the parameters the state was saved with
    nothing,    // the parameters stay where they were before setState
};

std::string textOf (Vst::IEditController& controller, Vst::ParamID id, Vst::ParamValue value)
{
    Vst::String128 text {};
    if (controller.getParamStringByValue (id, value, text) != kResultOk)
        return "(no text)";

    return toUtf8 (text);
}

//==============================================================================
struct Sequence;

class HostCallSequence : public Vst3Instance, public ::testing::WithParamInterface<Sequence>
{
public:
    using Vst3Instance::plugin;

    Bytes currentState()
    {
        Vst3MemoryStream stream;
        EXPECT_EQ (component->getState (&stream), kResultOk);
        return stream.data();
    }

    // Every parameter of the plug-in's own (the bypass stays) moved to one place.
    void moveParameters (Vst::ParamValue value)
    {
        for (const auto& parameter : quorvane::expected::parameters)
            if (! parameter.isBypass)
                controller->setParamNormalized (parameter.vst3Id, value);
    }

    // A project's state: the parameters away from their defaults, saved. Checked to end in
    // an intact trailer, so that the rows which damage one damage a real one.
    Bytes projectState()
    {
        moveParameters (0.25);
        const auto state = currentState();
        EXPECT_TRUE (endsInTrailerTag (state));
        EXPECT_LE (trailerSizeOf (state) + trailerOverhead, state.size());
        return state;
    }

    // Moves the parameters elsewhere, hands `bytes` to setState (through a plain stream, or
    // through a sizeable stream `chunkSize` bytes per read) and checks what the instance
    // saves afterwards.
    void handOverState (const Bytes& saved, const Bytes& bytes, Restores expected, int32 chunkSize = 0)
    {
        moveParameters (0.75);
        const auto before = currentState();
        ASSERT_FALSE (sameBits (before, saved)) << "the parameters did not move";

        // Every reference the module takes on the stream it gives back.
        const auto setStateFrom = [this] (auto& stream)
        {
            const auto result = component->setState (&stream);
            EXPECT_EQ (stream.referenceCount(), 1);
            return result;
        };

        tresult result = kResultFalse;

        if (chunkSize > 0)
        {
            Vst3SizedStream stream (bytes, chunkSize);
            result = setStateFrom (stream);
        }
        else
        {
            Vst3MemoryStream stream (bytes);
            result = setStateFrom (stream);
        }

        if (expected == Restores::savedState)
        {
            EXPECT_EQ (result, kResultTrue);
        }

        EXPECT_TRUE (sameBits (currentState(), expected == Restores::savedState ? saved : before));
    }

    // The wrapper reads a trailer from its own copy of the stream's bytes. From a plain
    // stream that copy is a buffer grown with room to spare, where a read past the data
    // lands unseen; from a stream that tells its size it is a block of exactly that size,
    // where the same read is outside the block. Trailers come through the latter.
    void handOverTrailer (const Bytes& saved, const Bytes& bytes, Restores expected)
    {
        handOverState (saved, bytes, expected, wholeStream);
    }

    // The output is compared with what a second instance, announced a maximum that covers
    // every block, makes of the same track. `between` runs on the first instance only,
    // after its first block.
    void expectSameAsAmpleMaximum (int32 announced, std::vector<int32> blocks, void (*between) (Vst3Plugin&) = nullptr)
    {
        SideBySide sides (plugin);
        ASSERT_TRUE (sides.ready (announced, 4096));

        for (size_t i = 0; i < blocks.size(); ++i)
        {
            sides.play (blocks[i]);

            if (i == 0 && between != nullptr)
                between (plugin);
        }

        EXPECT_TRUE (sides.sameOutput());
    }

    // Refused, and a valid setup that follows makes a working instance.
    void expectSetupRefused (int32 maxSamplesPerBlock, double rate = sampleRate)
    {
        EXPECT_PRED1 (refused, setUpProcessing (plugin, maxSamplesPerBlock, rate));

        ASSERT_TRUE (prepare (plugin, 2, 512, sampleRate));
        AudioBlock block (2, 512);
        EXPECT_EQ (block.processBy (plugin), kResultTrue);
        EXPECT_TRUE (block.outputRendered());
    }

    // Readied afresh the usual way, the instance plays as one that never saw what came
    // before, to the bit.
    void expectPlaysAsAFreshInstance()
    {
        SideBySide sides (plugin);
        ASSERT_TRUE (sides.ready());
        sides.play (512, 4);
        EXPECT_TRUE (sides.sameOutput());
    }

    // Played, deactivated, handed `whileInactive`, activated again with no new set-up:
    // the instance plays on as a reference that went through the same steps without
    // `whileInactive`.
    void expectPlaysOnAfter (void (*whileInactive) (Vst3Plugin&))
    {
        SideBySide sides (plugin);
        ASSERT_TRUE (sides.ready());
        sides.play (512);

        for (auto* instance : { &plugin, &sides.reference })
        {
            ASSERT_EQ (instance->processor->setProcessing (false), kResultTrue);
            ASSERT_EQ (instance->component->setActive (false), kResultTrue);

            if (instance == &plugin)
                whileInactive (plugin);

            ASSERT_EQ (instance->component->setActive (true), kResultTrue);
            ASSERT_EQ (instance->processor->setProcessing (true), kResultTrue);
        }

        sides.play (512, 3);
        EXPECT_TRUE (sides.sameOutput());
    }

    // A block far longer than any before arrives when only `headroom` of memory is left:
    // refused as out of memory and heard as silence, after which the instance plays on as
    // one that never got it.
    void expectLongBlockRefused (std::uint64_t headroom)
    {
        SideBySide sides (plugin);
        ASSERT_TRUE (sides.ready());
        sides.play (512);

        AudioBlock longBlock (2, longBlockSamples, 512);
        {
            const AddressSpaceLimit limit (headroom);
            ASSERT_TRUE (limit.isSet());
            EXPECT_EQ (longBlock.processBy (plugin), kOutOfMemory);
        }
        EXPECT_TRUE (longBlock.outputSilent());

        sides.play (512, 3);
        EXPECT_TRUE (sides.sameOutput());
    }

    // Eight million samples: the wrapper's copy of such a block takes 64 MB of storage, and
    // the processor's own copy another 64 MB.
    static constexpr int32 longBlockSamples = 1 << 23;

    void expectArrangementRefused (Vst::SpeakerArrangement* inputs, int32 numIns, Vst::SpeakerArrangement* outputs,
                                   int32 numOuts)
    {
        EXPECT_PRED1 (refused, plugin.processor->setBusArrangements (inputs, numIns, outputs, numOuts));

        for (const auto direction : { Vst::kInput, Vst::kOutput })
        {
            Vst::SpeakerArrangement arrangement = 0;
            EXPECT_EQ (plugin.processor->getBusArrangement (direction, 0, arrangement), kResultTrue);
            EXPECT_EQ (arrangement, Vst::SpeakerArr::kStereo) << "the layout changed";
        }
    }

    // Playing in mono, then switched to stereo while inactive.
    void switchMonoToStereo()
    {
        ASSERT_TRUE (prepare (plugin, 1, 512, sampleRate));
        AudioBlock mono (1, 512);
        ASSERT_EQ (mono.processBy (plugin), kResultTrue);
        ASSERT_TRUE (mono.outputRendered());

        ASSERT_EQ (plugin.processor->setProcessing (false), kResultTrue);
        ASSERT_EQ (component->setActive (false), kResultTrue);
        ASSERT_EQ (arrange (plugin, 2), kResultTrue);
    }

    // Activated again after the switch: the instance plays stereo.
    void expectStereoAfterActivation()
    {
        ASSERT_EQ (component->setActive (true), kResultTrue);
        ASSERT_EQ (plugin.processor->setProcessing (true), kResultTrue);

        AudioBlock stereo (2, 512);
        EXPECT_EQ (stereo.processBy (plugin), kResultTrue);
        EXPECT_TRUE (stereo.outputRendered());
    }

    // One block, with the host's automation setting `id` to `value` at its start.
    tresult processAutomated (AudioBlock& block, Vst::ParamID id, Vst::ParamValue value)
    {
        AutomationChanges changes;
        changes.queue.id = id;
        int32 pointIndex = 0;
        changes.queue.addPoint (0, value, pointIndex);

        block.data.inputParameterChanges = &changes;
        const auto result = block.processBy (plugin);
        block.data.inputParameterChanges = nullptr;
        return result;
    }

    // A NaN from the host (broken automation, a script) is no value: the controller keeps
    // the one it had. Checked on the first, a middle and the last parameter.
    void expectControllerIgnores (Vst::ParamValue notANumber)
    {
        const auto& parameters = quorvane::expected::parameters;

        for (const auto index : { size_t {}, parameters.size() / 2, parameters.size() - 1 })
        {
            const auto id = parameters[index].vst3Id;
            SCOPED_TRACE (parameters[index].title);

            controller->setParamNormalized (id, 0.25);
            const auto before = controller->getParamNormalized (id);
            const auto textBefore = textOf (*controller, id, before);

            controller->setParamNormalized (id, notANumber);

            const auto after = controller->getParamNormalized (id);
            EXPECT_EQ (after, before);
            EXPECT_EQ (textOf (*controller, id, after), textBefore);
        }
    }
};

struct Sequence
{
    const char* name;
    void (*perform) (HostCallSequence&);
};

void PrintTo (const Sequence& sequence, std::ostream* out) { *out << sequence.name; }

const Sequence sequences[] = {
    // A project saved and opened again: the trailer the wrapper added is taken off and
    // the plug-in gets its block back, to the bit.
    { "SavedStateRoundTrip",
      [] (HostCallSequence& host)
      {
          const auto saved = host.projectState();
          host.handOverState (saved, saved, Restores::savedState);
      } },

    // Bytes that end like a trailer but are too short to hold what it claims are no
    // trailer. Nothing before it is a state either, so nothing changes.
    { "TrailerLongerThanItsData",
      [] (HostCallSequence& host) {
          host.handOverTrailer (host.projectState(), endingInTrailer ({ 'a', 'b', 'c' }, 16), Restores::nothing);
      } },
    { "TrailerClaimingTwoGigabytes",
      [] (HostCallSequence& host) {
          host.handOverTrailer (host.projectState(), endingInTrailer ({ 'a', 'b', 'c' }, 0x7fffffff),
                                Restores::nothing);
      } },

    // A saved state whose trailer size was damaged: the trailer no longer fits, so the
    // whole data goes to the plug-in, which finds its block intact at the start.
    { "SavedTrailerOneByteTooLong",
      [] (HostCallSequence& host)
      {
          const auto saved = host.projectState();
          host.handOverTrailer (saved, withTrailerSize (saved, saved.size() - trailerOverhead + 1),
                                Restores::savedState);
      } },
    { "SavedTrailerLongerThanState",
      [] (HostCallSequence& host)
      {
          const auto saved = host.projectState();
          host.handOverTrailer (saved, withTrailerSize (saved, saved.size() + 1), Restores::savedState);
      } },
    // Added to the rest of the trailer, this size wraps around to fewer bytes than there are.
    { "SavedTrailerSizeThatWrapsAround",
      [] (HostCallSequence& host)
      {
          const auto saved = host.projectState();
          host.handOverTrailer (saved, withTrailerSize (saved, std::numeric_limits<std::uint64_t>::max()),
                                Restores::savedState);
      } },

    // A trailer that fits, but whose tree claims more properties or children than its
    // bytes could hold: read no further than the bytes go, at once and without asking for
    // gigabytes. The plug-in's own block before it restores as saved.
    { "TrailerTreeClaimingBillionsOfProperties",
      [] (HostCallSequence& host)
      {
          const auto saved = host.projectState();
          host.handOverTrailer (saved, withTrailerTree (saved, privateTree (hugeCount)), Restores::savedState);
      } },
    { "TrailerTreeClaimingBillionsOfChildren",
      [] (HostCallSequence& host)
      {
          const auto saved = host.projectState();
          Bytes noPropertiesThenHugeCount { 0 };
          noPropertiesThenHugeCount.insert (noPropertiesThenHugeCount.end(), hugeCount.begin(), hugeCount.end());
          host.handOverTrailer (saved, withTrailerTree (saved, privateTree (noPropertiesThenHugeCount)),
                                Restores::savedState);
      } },

    { "TrailerTreeValueClaimingBillionsOfElements",
      [] (HostCallSequence& host)
      {
          const auto saved = host.projectState();
          // One property, "Extra", whose value is an array of six bytes that claims the
          // largest count; no children.
          Bytes hugeArray { 1, 1, 'E', 'x', 't', 'r', 'a', 0, 1, 6, 7 };
          hugeArray.insert (hugeArray.end(), hugeCount.begin(), hugeCount.end());
          hugeArray.push_back (0);
          host.handOverTrailer (saved, withTrailerTree (saved, privateTree (hugeArray)), Restores::savedState);
      } },

    // The stream knows its size but delivers in pieces: all of them make the state.
    { "SizeableStreamReadByteByByte",
      [] (HostCallSequence& host)
      {
          const auto saved = host.projectState();
          host.handOverState (saved, saved, Restores::savedState, 1);
      } },
    { "SizeableStreamReadSevenBytesAtATime",
      [] (HostCallSequence& host)
      {
          const auto saved = host.projectState();
          host.handOverState (saved, saved, Restores::savedState, 7);
      } },
    { "SizeableStreamReadHundredBytesAtATime",
      [] (HostCallSequence& host)
      {
          const auto saved = host.projectState();
          host.handOverState (saved, saved, Restores::savedState, 100);
      } },

    // Blocks longer than the host announced, from the start or after the announced
    // maximum shrank while active: rendered as if the maximum had covered them.
    { "BlocksTwiceTheAnnouncedMaximum",
      [] (HostCallSequence& host) {
          host.expectSameAsAmpleMaximum (256, { 512, 512 });
      } },
    { "BlocksSixteenTimesTheAnnouncedMaximum",
      [] (HostCallSequence& host) {
          host.expectSameAsAmpleMaximum (256, { 4096, 4096 });
      } },
    { "MaximumShrunkWhileActive",
      [] (HostCallSequence& host)
      {
          host.expectSameAsAmpleMaximum (1024, { 512, 1024, 1024 },
                                         [] (Vst3Plugin& plugin) { setUpProcessing (plugin, 256, sampleRate); });
      } },

    // Sizes that describe no block are refused and leave everything as it was.
    { "SetupWithZeroMaximum", [] (HostCallSequence& host) { host.expectSetupRefused (0); } },
    { "SetupWithNegativeMaximum", [] (HostCallSequence& host) { host.expectSetupRefused (-1); } },
    { "SetupWithZeroRate", [] (HostCallSequence& host) { host.expectSetupRefused (512, 0.0); } },
    { "SetupWithRateThatIsNotANumber",
      [] (HostCallSequence& host) { host.expectSetupRefused (512, std::numeric_limits<double>::quiet_NaN()); } },
    { "SetupWithInfiniteRate",
      [] (HostCallSequence& host) { host.expectSetupRefused (512, std::numeric_limits<double>::infinity()); } },

    // Storage the host asks for that cannot be allocated: refused as out of memory, never
    // an exception thrown into the host, and what was set up before stays. The address
    // space is limited so that the allocations fail whatever the machine has.
    { "SetupWithLargestMaximum",
      [] (HostCallSequence& host)
      {
          expectLargestMaximumOutOfMemory (host.plugin);
          host.expectPlaysAsAFreshInstance();
      } },
    { "ReactivatedAfterSetupWithLargestMaximum",
      [] (HostCallSequence& host) { host.expectPlaysOnAfter (expectLargestMaximumOutOfMemory); } },
    // The wrapper's storage for a quarter of a billion samples per block fits; the
    // processor's, which it makes on activation, does not.
    { "ActivationWhoseStorageIsOutOfReach",
      [] (HostCallSequence& host)
      {
          ASSERT_EQ (arrange (host.plugin, 2), kResultTrue);
          ASSERT_EQ (setUpProcessing (host.plugin, 1 << 26, sampleRate), kResultTrue);
          {
              const AddressSpaceLimit limit (megabytes (256));
              ASSERT_TRUE (limit.isSet());
              EXPECT_EQ (host.plugin.component->setActive (true), kOutOfMemory);
          }
          host.expectPlaysAsAFreshInstance();
      } },
    // With no room for the wrapper's copy of the block, and with room for that but not
    // for the processor's.
    { "LongBlockWithNoMemoryLeft", [] (HostCallSequence& host) { host.expectLongBlockRefused (megabytes (16)); } },
    { "LongBlockWithMemoryRunningOutHalfway",
      [] (HostCallSequence& host) { host.expectLongBlockRefused (megabytes (96)); } },

    { "BlockOfMinusOneSamples",
      [] (HostCallSequence& host)
      {
          ASSERT_TRUE (prepare (host.plugin, 2, 512, sampleRate));
          AudioBlock block (2, 512);
          block.data.numSamples = -1;
          EXPECT_PRED1 (refused, block.processBy (host.plugin));
          EXPECT_TRUE (block.outputUntouched());

          AudioBlock next (2, 512);
          EXPECT_EQ (next.processBy (host.plugin), kResultTrue);
          EXPECT_TRUE (next.outputRendered());
      } },

    { "BlockCountingBusesItDoesNotHandOver",
      [] (HostCallSequence& host)
      {
          ASSERT_TRUE (prepare (host.plugin, 2, 512, sampleRate));
          AudioBlock block (2, 512);
          block.data.inputs = nullptr;
          EXPECT_PRED1 (refused, block.processBy (host.plugin));
          EXPECT_TRUE (block.outputUntouched());
      } },

    // Counts with no arrays behind them are refused, and the layout stays stereo.
    { "BusArrangementsWithoutArrays",
      [] (HostCallSequence& host) { host.expectArrangementRefused (nullptr, 1, nullptr, 1); } },
    { "BusArrangementsWithNegativeCounts",
      [] (HostCallSequence& host) { host.expectArrangementRefused (nullptr, -1, nullptr, -1); } },

    // Switched from mono to stereo, a host may process once more before it activates
    // again. That block is refused or rendered, never a fault; after activation the
    // instance plays stereo.
    { "StereoBlockBeforeReactivation",
      [] (HostCallSequence& host)
      {
          ASSERT_NO_FATAL_FAILURE (host.switchMonoToStereo());

          AudioBlock early (2, 512);
          if (early.processBy (host.plugin) == kResultTrue)
          {
              EXPECT_TRUE (early.outputRendered());
          }

          host.expectStereoAfterActivation();
      } },
    { "StereoAfterReactivation",
      [] (HostCallSequence& host)
      {
          ASSERT_NO_FATAL_FAILURE (host.switchMonoToStereo());
          host.expectStereoAfterActivation();
      } },

    // Automation that switches the host's bypass on and then carries NaN for it: NaN is
    // no value, so the bypass stays on and every block passes through as it came.
    { "BypassAutomationGivenNaN",
      [] (HostCallSequence& host)
      {
          const auto& parameters = quorvane::expected::parameters;
          const auto bypass = std::find_if (parameters.begin(), parameters.end(), [] (const auto& p) { return p.isBypass; });
          ASSERT_NE (bypass, parameters.end());
          ASSERT_TRUE (prepare (host.plugin, 2, 512, sampleRate));

          const auto notANumber = std::numeric_limits<double>::quiet_NaN();

          for (const auto value : { 1.0, notANumber, std::copysign (notANumber, -1.0) })
          {
              AudioBlock block (2, 512);
              EXPECT_EQ (host.processAutomated (block, bypass->vst3Id, value), kResultTrue);
              EXPECT_TRUE (block.outputIsInput()) << "after the bypass was automated to " << value;
          }
      } },

    { "ControllerGivenNaN",
      [] (HostCallSequence& host) { host.expectControllerIgnores (std::numeric_limits<double>::quiet_NaN()); } },
    { "ControllerGivenNaNWithSignBit", [] (HostCallSequence& host)
      { host.expectControllerIgnores (std::copysign (std::numeric_limits<double>::quiet_NaN(), -1.0)); } },
};

// A row takes a few tenths of a second at most, under the sanitizers too. One still running
// after half a minute hangs (an unbounded tree reader spins for a minute and a half through
// a count of billions), and is named and failed long before a test runner's own timeout.
constexpr std::chrono::seconds rowTimeLimit { 30 };

TEST_P (HostCallSequence, Run)
{
    const HangGuard guard (GetParam().name, rowTimeLimit);
    GetParam().perform (*this);
}

INSTANTIATE_TEST_SUITE_P (Host, HostCallSequence, ::testing::ValuesIn (sequences),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// The factory asked for classes it does not have: a scanner counting wrong, or reading the
// index as unsigned. It refuses, and writes nothing outside the record it was given.

template <typename Info>
struct GuardedRecord
{
    GuardedRecord() { std::memset (static_cast<void*> (this), guardByte, sizeof (*this)); }

    bool guardsIntact() const
    {
        const auto intact = [] (const std::uint8_t* bytes)
        { return std::all_of (bytes, bytes + guardSize, [] (std::uint8_t b) { return b == guardByte; }); };
        return intact (before) && intact (after);
    }

    static constexpr size_t guardSize = 256;
    static constexpr std::uint8_t guardByte = 0xA5;
    std::uint8_t before[guardSize];
    Info info;
    std::uint8_t after[guardSize];
};

template <typename Info, typename Factory>
void expectClassRefused (Factory* factory, tresult (PLUGIN_API Factory::*ask) (int32, Info*), int32 index)
{
    ASSERT_NE (factory, nullptr);
    GuardedRecord<Info> record;
    EXPECT_EQ ((factory->*ask) (index, &record.info), kInvalidArgument);
    EXPECT_TRUE (record.guardsIntact());
}

struct FactoryQuery
{
    const char* name;
    void (*perform) (IPluginFactory&);
};

void PrintTo (const FactoryQuery& query, std::ostream* out) { *out << query.name; }

Owned<IPluginFactory2> factory2Of (IPluginFactory& factory)
{
    return Owned<IPluginFactory2> { queryInterface<IPluginFactory2> (&factory, IPluginFactory2_iid) };
}

Owned<IPluginFactory3> factory3Of (IPluginFactory& factory)
{
    return Owned<IPluginFactory3> { queryInterface<IPluginFactory3> (&factory, IPluginFactory3_iid) };
}

const FactoryQuery factoryQueries[] = {
    { "ClassInfoAt99", [] (IPluginFactory& f) { expectClassRefused (&f, &IPluginFactory::getClassInfo, 99); } },
    { "ClassInfoAtMinusOne", [] (IPluginFactory& f) { expectClassRefused (&f, &IPluginFactory::getClassInfo, -1); } },
    { "ClassInfo2At99",
      [] (IPluginFactory& f) { expectClassRefused (factory2Of (f).get(), &IPluginFactory2::getClassInfo2, 99); } },
    { "ClassInfo2AtMinusOne",
      [] (IPluginFactory& f) { expectClassRefused (factory2Of (f).get(), &IPluginFactory2::getClassInfo2, -1); } },
    { "ClassInfoUnicodeAt99", [] (IPluginFactory& f)
      { expectClassRefused (factory3Of (f).get(), &IPluginFactory3::getClassInfoUnicode, 99); } },
    { "ClassInfoUnicodeAtMinusOne", [] (IPluginFactory& f)
      { expectClassRefused (factory3Of (f).get(), &IPluginFactory3::getClassInfoUnicode, -1); } },

    // No interface id at all: refused, and the host's pointer is cleared, not left as it was.
    { "CreateInstanceWithoutInterfaceId",
      [] (IPluginFactory& f)
      {
          void* object = reinterpret_cast<void*> (0x1);
          EXPECT_EQ (f.createInstance (audioModuleCid, nullptr, &object), kInvalidArgument);
          EXPECT_EQ (object, nullptr);
      } },
};

class FactoryQueryOutOfRange : public Vst3Factory, public ::testing::WithParamInterface<FactoryQuery>
{};

TEST_P (FactoryQueryOutOfRange, Run) { GetParam().perform (*factory); }

INSTANTIATE_TEST_SUITE_P (Host, FactoryQueryOutOfRange, ::testing::ValuesIn (factoryQueries),
                          [] (const auto& info) { return std::string (info.param.name); });

} // namespace
