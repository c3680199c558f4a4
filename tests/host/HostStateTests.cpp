// What a host stores for the plug-in, and what a fresh instance makes of it.

#include "HostTestSupport.h"
#include "Vst3MemoryStream.h"

#include <pluginterfaces/vst/ivstcomponent.h>

namespace
{
using namespace quorvane;

// Values off every default, in the plug-in's own units, with the text a host then shows.
struct StoredValue
{
    // Id by which host::setPlainValue and host::findParameter find the parameter, and the "id"
    // attribute of its element in the stored XML.
    const char* stringId;
    // What is typed to set the value; the layout test also parses it as a number and compares it
    // with the stored value, within 1.0e-4.
    const char* typed;
    // The exact text a freshly restored instance must report for the value, e.g. "-80" typed shows
    // as "-80.00".
    const char* shown;
};

// clang-format off
const StoredValue storedValues[] = {
    { "rotateFixed", "3", "3" },        { "rotateFree", "777", "777" },     { "rotateSync", "0", "0" },
    { "shape", "-25.5", "-25.50" },     { "space", "12.34", "12.34" },      { "echoFixed", "7", "7" },
    { "echoFree", "1234", "1234" },     { "echoSync", "0", "0" },           { "gainColor", "45.67", "45.67" },
    { "gainMix", "-80", "-80.00" },     { "filterFreq", "5000", "5000.00" }, { "filterMix", "33.33", "33.33" },
    { "widthPan", "-37.25", "-37.25" }, { "widthMix", "66", "66.00" },      { "bendRange", "10", "10.00" },
    { "bendMix", "-5.5", "-5.50" },     { "sliceTime", "123", "123" },      { "sliceMix", "99.99", "99.99" },
    { "input", "-6.5", "-6.50" },       { "mix", "75", "75.00" },           { "output", "3.25", "3.25" },
};
// clang-format on

void applyStoredValues (juce::AudioPluginInstance& plugin)
{
    // An ASSERT inside this void helper returns only from the helper, so the calling test runs on
    // after a failed set, though it is still marked failed.
    for (const auto& value : storedValues)
    {
        juce::String error;
        ASSERT_TRUE (host::setPlainValue (plugin, value.stringId, value.typed, error)) << error;
    }
}

// Builds the value from the highest byte down, shifting each earlier result left by 8; e.g. bytes
// {0x10, 0x02} with numBytes 2 give 0x0210, that is 528. Up to 8 bytes fit the result.
juce::uint64 readLittleEndian (const std::uint8_t* bytes, int numBytes)
{
    juce::uint64 value = 0;

    for (int i = numBytes - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];

    return value;
}

// One silent stereo buffer of 512 * numBlocks samples, processed in 512-sample blocks, so that
// parameter and bypass changes made before it are passed to the plug-in before the state is read.
void processSilence (hosttest::Session& session, int numBlocks)
{
    juce::AudioBuffer<float> silence (2, 512 * numBlocks);
    silence.clear();
    host::processInBlocks (session.plugin(), silence, 512, session.playHead);
}

class HostedState : public ::testing::TestWithParam<bool>
{};

// The component's state as the host receives it: the processor's block, eight zero
// bytes, the client's own record of its bypass switch, that record's size, and a tag.
TEST_P (HostedState, LayoutOfWhatTheHostStores)
{
    // True switches the host's bypass on before saving; the record's "Bypass" property must then
    // match it.
    const bool bypassOn = GetParam();
    auto session = hosttest::openSession();
    ASSERT_NE (session, nullptr);
    auto& plugin = session->plugin();

    applyStoredValues (plugin);
    plugin.getBypassParameter()->setValue (bypassOn ? 1.0f : 0.0f);
    processSilence (*session, 1);

    auto* component = hosttest::componentOf (plugin);
    ASSERT_NE (component, nullptr);

    hosttest::Vst3MemoryStream stream;
    ASSERT_EQ (component->getState (&stream), Steinberg::kResultOk);
    // After getState only the test's own reference to the stream remains.
    EXPECT_EQ (stream.referenceCount(), 1);

    const auto& bytes = stream.data();
    const auto size = (juce::int64) bytes.size();
    const std::string tag = "JUCEPrivateData";
    const auto tagLength = (juce::int64) tag.size();
    // The tag and the 8-byte size field before it must both fit, or the arithmetic below would
    // read before the start.
    ASSERT_GT (size, tagLength + 8);
    ASSERT_EQ (std::string (bytes.end() - tagLength, bytes.end()), tag);

    // Layout read from the end: tag, then the record's size as 8 little-endian bytes, then the
    // record, then 8 zero bytes, then the processor block from offset 0. E.g. size 1000, tag 15,
    // recordSize 100: recordStart = 1000 - 15 - 8 - 100 = 877, blockSize = 869.
    const auto recordSize = (juce::int64) readLittleEndian (bytes.data() + size - tagLength - 8, 8);
    const auto recordStart = size - tagLength - 8 - recordSize;
    const auto blockSize = recordStart - 8;
    // Magic, length and terminating zero take 9 bytes, so anything larger holds at least one byte
    // of text.
    ASSERT_GT (blockSize, 9);

    const auto record = juce::ValueTree::readFromData (bytes.data() + recordStart, (size_t) recordSize);
    EXPECT_EQ (record.getType().toString(), "JUCEPrivateData");
    EXPECT_EQ ((bool) record.getProperty ("Bypass"), bypassOn);

    // The separator is the bytes from blockSize up to recordStart.
    for (auto i = blockSize; i < recordStart; ++i)
        EXPECT_EQ (bytes[(size_t) i], 0) << "separator byte " << i - blockSize;

    // The processor's own block: magic, text length, text, terminating zero.
    ASSERT_EQ (std::string (bytes.begin(), bytes.begin() + 4), "VC2!");
    // Bytes 4 to 7 hold the text length, so the block is 4 + 4 + text + 1 long; e.g. 860 bytes of
    // text give a block of 869.
    const auto textLength = (juce::int64) readLittleEndian (bytes.data() + 4, 4);
    EXPECT_EQ (textLength + 9, blockSize);
    EXPECT_EQ (bytes[(size_t) blockSize - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes.data() + 8, (int) textLength);
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr) << text;
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    // One element per parameter, matching the 21 entries of storedValues.
    EXPECT_EQ (xml->getNumChildElements(), 21);

    for (const auto& value : storedValues)
    {
        const auto* element = xml->getChildByAttribute ("id", value.stringId);
        ASSERT_NE (element, nullptr) << value.stringId;
        // Stored values are in the parameters' own units, so they compare with the typed numbers
        // rather than normalised ones.
        EXPECT_NEAR (element->getDoubleAttribute ("value"), juce::String (value.typed).getDoubleValue(), 1.0e-4)
            << value.stringId;
    }
}

INSTANTIATE_TEST_SUITE_P (Bypass, HostedState, ::testing::Bool(),
                          [] (const auto& info) { return std::string (info.param ? "BypassOn" : "BypassOff"); });

// The state goes out through getStateInformation with bypass on and comes back into a separate,
// freshly opened instance.
TEST (HostedStateRestore, FreshInstanceGetsEveryValueAndSoundsTheSame)
{
    auto original = hosttest::openSession();
    ASSERT_NE (original, nullptr);
    applyStoredValues (original->plugin());
    original->plugin().getBypassParameter()->setValue (1.0f);
    processSilence (*original, 1);

    juce::MemoryBlock saved;
    original->plugin().getStateInformation (saved);

    auto restored = hosttest::openSession();
    ASSERT_NE (restored, nullptr);
    restored->plugin().setStateInformation (saved.getData(), (int) saved.getSize());

    for (const auto& value : storedValues)
    {
        auto* parameter = host::findParameter (restored->plugin(), value.stringId);
        ASSERT_NE (parameter, nullptr) << value.stringId;
        // Comparing shown text checks that each value survives the round trip through the
        // parameter's own text conversion.
        EXPECT_EQ (parameter->getCurrentValueAsText(), value.shown) << value.stringId;
    }

    EXPECT_EQ (restored->plugin().getBypassParameter()->getValue(), 1.0f);

    // The engine follows the restored values: from the same starting point, the two
    // instances turn the same input into the same output, and a default one does not.
    auto untouched = hosttest::openSession();
    ASSERT_NE (untouched, nullptr);
    const auto input = hosttest::noise (2, 48000, 0.4f, 3);
    std::vector<juce::AudioBuffer<float>> outputs;

    // Each instance gets bypass off, a fresh prepareToPlay and a rewound play head, so all three
    // start from the same point on a copy of the same noise.
    for (auto* session : { original.get(), restored.get(), untouched.get() })
    {
        session->plugin().getBypassParameter()->setValue (0.0f);
        session->plugin().prepareToPlay (48000.0, 512);
        session->playHead.rewind();

        auto output = input;
        host::processInBlocks (session->plugin(), output, 512, session->playHead);
        outputs.push_back (output);
    }

    // -1 is the result for two buffers with no differing sample.
    EXPECT_EQ (hosttest::firstDifference (outputs[0], outputs[1]), -1);
    EXPECT_NE (hosttest::firstDifference (outputs[0], outputs[2]), -1);
}

} // namespace
