#include "AddressSpaceLimit.h"
#include "Bits.h"
#include "ManualPlayHead.h"
#include "ParameterValues.h"
#include "engine/LevelHelpers.h"

#include <gtest/gtest.h>

using namespace quorvane::testsupport;
using quorvane::host::ManualPlayHead;

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

Layout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    Layout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

// Named field by field rather than read through the parameter table, so that a row of
// the table wired to another parameter's engine copy shows here.
std::array<float, numParameters> engineCopies (const EffectEngine& e)
{
    return { e.rotateFixed, e.rotateFree, e.rotateSync, e.shape,      e.space,     e.echoFixed, e.echoFree,
             e.echoSync,    e.gainColor,  e.gainMix,    e.filterFreq, e.filterMix, e.widthPan,  e.widthMix,
             e.bendRange,   e.bendMix,    e.sliceTime,  e.sliceMix,   e.input,     e.mix,       e.output };
}

std::array<float, numParameters> parameterValues (TWQuorvaneAudioProcessor& p)
{
    std::array<float, numParameters> values {};
    const auto& ids = parameterIdsInLayoutOrder();
    for (size_t i = 0; i < ids.size(); ++i)
        values[i] = p.parameters.getRawParameterValue (ids[i])->load();
    return values;
}

} // namespace

// What only the processor itself can be asked; the host-level tests check its identity,
// buses, layouts, MIDI, latency and tail from outside.
TEST (Processor, OneProgramAndNoBypassOfItsOwn)
{
    TWQuorvaneAudioProcessor processor;
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    processor.setCurrentProgram (5);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (3), "");
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
}

// A disabled bus is not a layout the processor takes. A VST3 host reaches this only by
// switching buses off, which the framework's wrapper answers for itself, so it is asked
// here; the layouts a host can choose are checked from outside.
TEST (Processor, RefusesLayoutsWithADisabledBus)
{
    TWQuorvaneAudioProcessor processor;
    const auto stereo = juce::AudioChannelSet::stereo();
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf ({}, stereo)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layoutOf ({}, {})));
}

TEST (Processor, EngineCopiesFollowEveryChangeAndEveryPrepare)
{
    TWQuorvaneAudioProcessor processor;
    const auto& ids = parameterIdsInLayoutOrder();

    // Changed before the first prepare: the engine sees it at once, and again after prepare.
    setRaw (processor, ParameterIds::space, 12.5f);
    EXPECT_EQ ((float) processor.engine.space, 12.5f);

    juce::Random random (7);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        auto* parameter = processor.parameters.getParameter (ids[i]);
        parameter->setValueNotifyingHost (random.nextFloat());
        EXPECT_EQ (engineCopies (processor.engine), parameterValues (processor)) << ids[i];
    }

    // A prepare may leave the engine in any state; the copies are restored afterwards.
    processor.engine.filterFreq = 1.0f;
    processor.prepareToPlay (48000.0, 256);
    EXPECT_EQ (engineCopies (processor.engine), parameterValues (processor));

    // The listener ignores its arguments and copies everything.
    processor.engine.output = 99.0f;
    processor.parameterChanged ("noSuchParameter", 1234.0f);
    EXPECT_EQ (engineCopies (processor.engine), parameterValues (processor));
}

namespace
{
class ProcessBlock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.setPlayConfigDetails (2, 2, 44100.0, 512);
        processor.prepareToPlay (44100.0, 512);
    }

    juce::AudioBuffer<float> constantBlock (float value, int channels = 2, int samples = 64)
    {
        juce::AudioBuffer<float> block (channels, samples);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), value, samples);
        return block;
    }

    TWQuorvaneAudioProcessor processor;
    juce::MidiBuffer midi;
};
} // namespace

TEST_F (ProcessBlock, GainStagesSoftClipOnTheWayInAndOut)
{
    setRaw (processor, ParameterIds::mix, 0.0f);

    const std::pair<float, float> cases[] {
        { 0.5f, 0.8687744140625f }, { 0.0f, 0.0f }, { 1.0f, 1.0f }, { 3.0f, 1.0f }, { -1.0f, -1.0f }, { -7.0f, -1.0f },
    };

    for (const auto& [in, out] : cases)
    {
        auto block = constantBlock (in);
        processor.processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                ASSERT_EQ (block.getSample (c, i), out) << in;
    }
}

TEST_F (ProcessBlock, StoppedOrMissingTransportPassesThroughTheGainStagesOnly)
{
    ManualPlayHead stopped (false, 133.0);
    ManualPlayHead noTempo (true, std::nullopt);
    noTempo.playing = false;

    for (juce::AudioPlayHead* head :
         { (juce::AudioPlayHead*) nullptr, (juce::AudioPlayHead*) &stopped, (juce::AudioPlayHead*) &noTempo })
    {
        processor.setPlayHead (head);
        auto block = constantBlock (0.5f);
        processor.processBlock (block, midi);
        // Mix 100 with an untouched wet copy gives the same as mix 0.
        for (int i = 0; i < block.getNumSamples(); ++i)
            ASSERT_EQ (block.getSample (0, i), 0.8687744140625f);
    }
    processor.setPlayHead (nullptr);
}

TEST_F (ProcessBlock, GainsAtTheirLowestStillPassSound)
{
    setRaw (processor, ParameterIds::input, -12.0f);
    setRaw (processor, ParameterIds::output, -12.0f);
    auto block = constantBlock (0.5f);
    processor.processBlock (block, midi);

    const float g = std::pow (10.0f, -12.0f * 0.05f);
    EXPECT_EQ (block.getSample (1, 10), softClip (g * softClip (g * 0.5f)));
    EXPECT_GT (block.getSample (1, 10), 0.0f);
}

TEST_F (ProcessBlock, TempoComesFromThePlayHeadOrDefaultsTo120)
{
    ManualPlayHead playing (true, 90.0);
    processor.setPlayHead (&playing);
    auto block = constantBlock (0.1f);
    processor.processBlock (block, midi);
    EXPECT_EQ (processor.engine.getTempo(), 90.0f);

    playing.bpm.reset();
    processor.processBlock (block, midi);
    EXPECT_EQ (processor.engine.getTempo(), 120.0f);

    // Tempos that are not tempos are treated like no tempo.
    for (double bad :
         { 0.0, -50.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1.0e300 })
    {
        playing.bpm = 77.0;
        processor.processBlock (block, midi);
        ASSERT_EQ (processor.engine.getTempo(), 77.0f);

        playing.bpm = bad;
        processor.processBlock (block, midi);
        EXPECT_EQ (processor.engine.getTempo(), 120.0f) << bad;
        EXPECT_TRUE (std::isfinite (processor.engine.getRotation().getPhase()));
    }
    processor.setPlayHead (nullptr);
}

TEST_F (ProcessBlock, EmptyBlocksAndMonoLayoutsWork)
{
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);

    TWQuorvaneAudioProcessor mono;
    ASSERT_TRUE (mono.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    mono.prepareToPlay (44100.0, 128);
    ManualPlayHead playing;
    mono.setPlayHead (&playing);
    setRaw (mono, ParameterIds::mix, 0.0f);

    auto block = constantBlock (0.5f, 1, 128);
    mono.processBlock (block, midi);
    EXPECT_EQ (block.getSample (0, 127), 0.8687744140625f);

    setRaw (mono, ParameterIds::mix, 100.0f);
    for (int n = 0; n < 100; ++n)
    {
        block = constantBlock (0.3f, 1, 128);
        mono.processBlock (block, midi);
        for (int i = 0; i < 128; ++i)
            ASSERT_TRUE (std::isfinite (block.getSample (0, i)));
    }
}

// A sample that is not a number counts as silence at the input: whatever the mix and
// the transport, the output is bit for bit the output of the same input with zeros
// there, and no NaN lingers in the lines, filters or room afterwards.
TEST (ProcessBlockInput, SamplesThatAreNotNumbersCountAsSilence)
{
    constexpr int blockSize = 256, numBlocks = 8;

    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> at; // channel, sample from the start
        int length;                          // samples marked from each of those on
        int firstStoppedBlock, lastStoppedBlock;
    };

    const Case cases[] {
        { "one channel", { { 1, 300 } }, 1, -1, -1 },
        { "both channels", { { 0, 700 }, { 1, 700 }, { 0, 701 } }, 1, -1, -1 },
        { "across a block boundary", { { 0, 255 }, { 0, 256 }, { 1, 511 }, { 1, 512 } }, 1, -1, -1 },
        { "every sample of the first block", { { 0, 0 } }, blockSize, -1, -1 },
        { "while stopped", { { 0, 600 }, { 1, 777 } }, 1, 2, 3 },
    };

    const auto render = [&] (const Case& c, float mix, bool withNaN)
    {
        TWQuorvaneAudioProcessor processor;
        processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);

        // Every stage in play, so a NaN would find its way into each of them.
        for (const auto& [id, value] : { std::pair { ParameterIds::mix, mix },
                                         { ParameterIds::space, 100.0f },
                                         { ParameterIds::gainMix, 80.0f },
                                         { ParameterIds::widthMix, -60.0f },
                                         { ParameterIds::bendMix, 50.0f },
                                         { ParameterIds::sliceMix, 70.0f },
                                         { ParameterIds::filterMix, -90.0f },
                                         { ParameterIds::rotateSync, 0.0f },
                                         { ParameterIds::rotateFree, 40.0f } })
            setRaw (processor, id, value);

        juce::AudioBuffer<float> audio (2, blockSize * numBlocks);
        juce::Random random (7);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (channel, i, random.nextFloat() - 0.5f);

        const float marked = withNaN ? std::numeric_limits<float>::quiet_NaN() : 0.0f;
        for (const auto& [channel, sample] : c.at)
            for (int i = sample; i < sample + c.length; ++i)
                audio.setSample (channel, i, marked);

        ManualPlayHead head;
        processor.setPlayHead (&head);
        for (int block = 0; block < numBlocks; ++block)
        {
            head.playing = block < c.firstStoppedBlock || block > c.lastStoppedBlock;
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
            juce::MidiBuffer midi;
            processor.processBlock (view, midi);
        }
        return audio;
    };

    for (const auto& c : cases)
        for (float mix : { 0.0f, 35.0f, 100.0f })
        {
            const auto withNaN = render (c, mix, true);
            const auto withZeros = render (c, mix, false);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < withNaN.getNumSamples(); ++i)
                {
                    ASSERT_TRUE (std::isfinite (withNaN.getSample (channel, i)))
                        << c.name << ", mix " << mix << ", sample " << i;
                    ASSERT_EQ (bitsOf (withNaN.getSample (channel, i)), bitsOf (withZeros.getSample (channel, i)))
                        << c.name << ", mix " << mix << ", channel " << channel << ", sample " << i;
                }
        }
}

// What hosts do out of the usual order: process before any prepare, send a block longer
// than they announced, or switch to mono after preparing for stereo.
TEST (ProcessBlockOrder, BeforeAnyPrepareOnlyTheGainStagesAreHeard)
{
    TWQuorvaneAudioProcessor processor;
    ManualPlayHead playing;
    processor.setPlayHead (&playing);

    juce::AudioBuffer<float> block (2, 256);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 2; ++c)
            block.setSample (c, i, 0.5f);

    juce::MidiBuffer midi;
    processor.processBlock (block, midi);

    // The engine has nothing to render with, so the wet copy comes back as it went in.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (block.getSample (c, i), 0.8687744140625f) << "channel " << c << ", sample " << i;
    processor.setPlayHead (nullptr);
}

namespace
{
juce::AudioBuffer<float> renderNoise (TWQuorvaneAudioProcessor& processor, int numChannels, int blockSize,
                                      int numBlocks)
{
    ManualPlayHead playing;
    processor.setPlayHead (&playing);
    setRaw (processor, ParameterIds::widthMix, 80.0f);
    setRaw (processor, ParameterIds::bendMix, -70.0f);

    juce::Random random (11);
    juce::AudioBuffer<float> audio (numChannels, blockSize * numBlocks);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (c, i, random.nextFloat() - 0.5f);

    juce::MidiBuffer midi;
    for (int block = 0; block < numBlocks; ++block)
    {
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), numChannels, block * blockSize, blockSize);
        processor.processBlock (view, midi);
    }

    processor.setPlayHead (nullptr);
    return audio;
}

void expectSameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (bitsOf (a.getSample (c, i)), bitsOf (b.getSample (c, i))) << "channel " << c << ", sample " << i;
}
} // namespace

// A block longer than announced renders exactly as if it had been announced; the wet
// and room buffers grow to it on that first block (an allocation on the audio thread,
// once), and keep that size from then on.
TEST (ProcessBlockOrder, ABlockLongerThanAnnouncedRendersAsIfAnnounced)
{
    TWQuorvaneAudioProcessor announced, surprised;
    announced.setPlayConfigDetails (2, 2, 48000.0, 1024);
    announced.prepareToPlay (48000.0, 1024);
    surprised.setPlayConfigDetails (2, 2, 48000.0, 64);
    surprised.prepareToPlay (48000.0, 64);

    expectSameBits (renderNoise (surprised, 2, 1024, 6), renderNoise (announced, 2, 1024, 6));
}

// Storage a host asks for that cannot be allocated: a maximum block of a quarter of a
// billion samples, or a block longer than any before when memory has run out. The
// processor throws std::bad_alloc (which the wrapper answers to the host) and plays on
// exactly as it was prepared before, to the bit, as a twin that never saw the request.
TEST (ProcessBlockOrder, StorageOutOfReachLeavesTheProcessorAsItWas)
{
    struct Case
    {
        const char* what;
        void (*request) (TWQuorvaneAudioProcessor&, juce::AudioBuffer<float>& longBlock);
    };

    const Case cases[] {
        { "prepared for a quarter of a billion samples per block",
          [] (TWQuorvaneAudioProcessor& p, juce::AudioBuffer<float>&) { p.prepareToPlay (48000.0, 1 << 28); } },
        { "handed a block of eight million samples",
          [] (TWQuorvaneAudioProcessor& p, juce::AudioBuffer<float>& longBlock)
          {
              juce::MidiBuffer midi;
              p.processBlock (longBlock, midi);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TWQuorvaneAudioProcessor tested, twin;

        for (auto* p : { &tested, &twin })
        {
            p->setPlayConfigDetails (2, 2, 48000.0, 512);
            p->prepareToPlay (48000.0, 512);
        }

        expectSameBits (renderNoise (tested, 2, 512, 4), renderNoise (twin, 2, 512, 4));

        // Made before the limit: the host's own block is not what runs out.
        juce::AudioBuffer<float> longBlock (2, 1 << 23);
        longBlock.clear();

        {
            const AddressSpaceLimit limit (megabytes (16));
            ASSERT_TRUE (limit.isSet());
            EXPECT_THROW (c.request (tested, longBlock), std::bad_alloc);
        }

        expectSameBits (renderNoise (tested, 2, 512, 8), renderNoise (twin, 2, 512, 8));
    }
}

// A host that switches to mono prepares again. Before that prepare a one-channel block
// is served safely; after it the instance renders mono within full scale, close to what
// a fresh mono instance renders (not equal to it: a prepare keeps the room's last
// fed-back value).
TEST (ProcessBlockOrder, MonoAfterAStereoPrepareRendersMono)
{
    const auto monoLayout = layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono());

    TWQuorvaneAudioProcessor switched;
    switched.setPlayConfigDetails (2, 2, 44100.0, 256);
    switched.prepareToPlay (44100.0, 256);
    renderNoise (switched, 2, 256, 4);

    ASSERT_TRUE (switched.setBusesLayout (monoLayout));
    const auto beforePrepare = renderNoise (switched, 1, 256, 4);
    switched.prepareToPlay (44100.0, 256);
    const auto afterPrepare = renderNoise (switched, 1, 256, 40);

    TWQuorvaneAudioProcessor fresh;
    ASSERT_TRUE (fresh.setBusesLayout (monoLayout));
    fresh.prepareToPlay (44100.0, 256);
    const auto freshRender = renderNoise (fresh, 1, 256, 40);

    double difference = 0.0, level = 0.0;
    for (const auto* audio : { &beforePrepare, &afterPrepare })
        for (int i = 0; i < audio->getNumSamples(); ++i)
            ASSERT_TRUE (std::abs (audio->getSample (0, i)) <= 1.0f) << "sample " << i;

    for (int i = 0; i < afterPrepare.getNumSamples(); ++i)
    {
        difference += std::abs (afterPrepare.getSample (0, i) - freshRender.getSample (0, i));
        level += std::abs (freshRender.getSample (0, i));
    }
    EXPECT_LT (difference, 0.1 * level) << "the mono render should be close to a fresh mono instance's";
}
