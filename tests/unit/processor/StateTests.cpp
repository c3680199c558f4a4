/*
 * Tests the processor's saved state: getStateInformation writes the parameter tree as one line of
 * XML inside a binary wrapper, and setStateInformation must bring values back, reject unacceptable
 * blocks without touching any parameter or listener, and bring odd values into range. The helpers
 * build documents, check every parameter against its range, turn a saved block back into XML and
 * count listener calls. Each test starts from a fresh processor, so the defaults it asserts (space
 * at 70, for one) are the baseline that shows whether a restore took effect.
 */
#include "ParameterValues.h"
#include "SavedStateBlock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quorvane::testsupport;

namespace
{
// Puts the children inside the given root after an XML declaration and one space, the same form
// the saved text takes; documentWith ("PARAMETERS", "<PARAM .../>") gives "<?xml ...?>
// <PARAMETERS><PARAM .../></PARAMETERS>".
juce::String documentWith (const juce::String& rootTag, const juce::String& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + rootTag + ">" + children + "</" + rootTag + ">";
}

// These ASSERTs return from this helper only, not from the test, so a caller inside a loop must
// check HasFatalFailure afterwards to stop.
void expectEveryParameterFiniteAndInRange (TWQuorvaneAudioProcessor& p)
{
    for (const auto& id : parameterIdsInLayoutOrder())
    {
        const auto value = raw (p, id);
        const auto& range = p.parameters.getParameter (id)->getNormalisableRange();
        ASSERT_TRUE (std::isfinite (value)) << id;
        ASSERT_GE (value, range.start) << id;
        ASSERT_LE (value, range.end) << id;
    }
}

// getXmlFromBinary gives null when the block does not parse, so callers assert the result before
// using it.
std::unique_ptr<juce::XmlElement> savedDocumentOf (TWQuorvaneAudioProcessor& p)
{
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    return juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
}

// Counts parameterChanged calls, which shows whether a restore notified anyone. Each test removes
// it from the tree before it goes out of scope, which happens before the processor's own scope
// ends.
struct ChangeCounter : juce::AudioProcessorValueTreeState::Listener
{
    void parameterChanged (const juce::String&, float) override { ++changes; }
    int changes = 0;
};
} // namespace

TEST (SavedState, BlockIsTheParameterTreeAsOneLineOfXmlInsideTheBinaryWrapper)
{
    TWQuorvaneAudioProcessor processor;
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    const auto* bytes = static_cast<const char*> (block.getData());
    // At least 9 bytes: 4 of magic, 4 of length and a closing zero byte.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    // The length is read little-endian from bytes 4 to 7 and leaves out those 8 header bytes and
    // the trailing zero, so 100 bytes of text make a 109-byte block.
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (length, block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The text starts right after the header and runs for exactly the stated length.
    const auto text = juce::String::fromUTF8 (bytes + 8, (int) length);
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>"));
    EXPECT_TRUE (text.endsWith ("</PARAMETERS>"));

    // A never-restored state lists its parameters in the code-point order of their ids.
    EXPECT_TRUE (
        text.contains ("<PARAMETERS><PARAM id=\"bendMix\" value=\"0.0\"/><PARAM id=\"bendRange\" value=\"50.0\"/>"));
    // Code-point order puts "rotateFixed" before "rotateFree" because 'i' comes before 'r'.
    EXPECT_TRUE (
        text.contains ("<PARAM id=\"rotateFixed\" value=\"18.0\"/><PARAM id=\"rotateFree\" value=\"1200.0\"/>"));
    EXPECT_TRUE (text.contains ("<PARAM id=\"widthPan\" value=\"0.0\"/></PARAMETERS>"));
}

TEST (SavedState, RestoreOnAFreshInstanceBringsBackEveryValueAndTheEngineFollows)
{
    TWQuorvaneAudioProcessor original;
    juce::Random random (11);
    // Values come from a seeded generator, so every run restores the same set.
    randomiseParameters (original, random);

    juce::MemoryBlock block;
    original.getStateInformation (block);

    TWQuorvaneAudioProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());

    for (const auto& id : parameterIdsInLayoutOrder())
        EXPECT_EQ (raw (restored, id), raw (original, id)) << id;

    // The engine fields are cast to float and compared exactly, so the engine must hold the very
    // value the parameter took.
    EXPECT_EQ ((float) restored.engine.filterFreq, raw (original, ParameterIds::filterFreq));
    EXPECT_EQ ((float) restored.engine.output, raw (original, ParameterIds::output));
    EXPECT_EQ ((float) restored.engine.rotateFixed, raw (original, ParameterIds::rotateFixed));
}

TEST (SavedState, UnacceptableBlocksRestoreNothing)
{
    // The good block holds space at 5.0, so a wrongly accepted block would show 5 rather than the
    // default 70.
    const auto good = stateBlockFor (documentWith ("PARAMETERS", "<PARAM id=\"space\" value=\"5.0\"/>"));

    // Copies the good block and alters one part, so each case differs from an accepted block in
    // that part only.
    auto withBytes = [&] (std::function<void (juce::MemoryBlock&)> change)
    {
        juce::MemoryBlock copy (good);
        change (copy);
        return copy;
    };

    // "eight bytes" holds the header with no text and no terminator; "negative length" sets the
    // top bit of byte 7, the highest byte of the little-endian length, which makes it negative
    // when read as a signed int.
    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "one byte", juce::MemoryBlock (good.getData(), 1) },
        { "bad magic", withBytes ([] (auto& b) { b[0] = 'X'; }) },
        { "zero length", withBytes (
                             [] (auto& b)
                             {
                                 for (int i = 4; i < 8; ++i)
                                     b[(size_t) i] = 0;
                             }) },
        { "negative length", withBytes ([] (auto& b) { b[7] = (char) 0x80; }) },
        { "other root", stateBlockFor (documentWith ("STATE", "<PARAM id=\"space\" value=\"5.0\"/>")) },
        { "not xml", stateBlockFor ("PARAMETERS space=5") },
        { "unclosed", stateBlockFor ("<?xml version=\"1.0\"?> <PARAMETERS><PARAM id=\"space\" value=\"5.0\"/>") },
        // Text that is not UTF-8 is no document, however well the rest of it reads.
        { "invalid byte",
          stateBlockForBytes (
              "<?xml version=\"1.0\"?> <PARAMETERS><PARAM id=\"space\" value=\"5.0\xff\"/></PARAMETERS>") },
        { "bad continuation",
          stateBlockForBytes (
              "<?xml version=\"1.0\"?> <PARAMETERS><PARAM id=\"space\" value=\"5.0\xe7\xe7\xe7\"/></PARAMETERS>") },
        { "cut inside a character",
          stateBlockForBytes (
              "<?xml version=\"1.0\"?> <PARAMETERS><PARAM id=\"space\" value=\"5.0\"/></PARAMETERS>\xe2\x82") },
        { "overlong",
          stateBlockForBytes (
              "<?xml version=\"1.0\"?> <PARAMETERS><PARAM id=\"space\" value=\"5.0\xc0\xae\"/></PARAMETERS>") },
    };

    // Every case gets its own processor and listener, so nothing one case changes can hide a
    // change in the next.
    for (const auto& [what, block] : cases)
    {
        TWQuorvaneAudioProcessor processor;
        ChangeCounter counter;
        processor.parameters.addParameterListener (ParameterIds::space, &counter);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (raw (processor, ParameterIds::space), 70.0f) << what;
        EXPECT_EQ ((float) processor.engine.space, 70.0f) << what;
        EXPECT_EQ (counter.changes, 0) << what;
        // A rejected block must also leave the tree's root type as it was.
        EXPECT_EQ (processor.parameters.state.getType().toString(), "PARAMETERS") << what;
        processor.parameters.removeParameterListener (ParameterIds::space, &counter);
    }

    TWQuorvaneAudioProcessor processor;
    // A null pointer with a nonzero size must be refused as well.
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (raw (processor, ParameterIds::space), 70.0f);
}

TEST (SavedState, AcceptedDocumentsApplyEachEntryByTheRules)
{
    struct Case
    {
        const char* what;
        juce::String children;
        // Refers to the ParameterIds constant rather than holding a copy.
        const juce::String& id;
        float expected;
    };

    // The expected values show the rules: 500 for input is limited to its top of 12, 18.4 snaps to
    // the 18 step, an infinity or an exponent too large for a float goes to the nearest end of the
    // range, NaN gives 0, a tiny value underflows to 0, and the tag name is not checked.
    const Case cases[] {
        { "value above the range", "<PARAM id=\"input\" value=\"500\"/>", ParameterIds::input, 12.0f },
        { "value off the grid", "<PARAM id=\"rotateFixed\" value=\"18.4\"/>", ParameterIds::rotateFixed, 18.0f },
        { "text without a number", "<PARAM id=\"filterFreq\" value=\"abc\"/>", ParameterIds::filterFreq, 20.0f },
        { "no value attribute", "<PARAM id=\"shape\"/>", ParameterIds::shape, 60.0f },
        { "id in the wrong case", "<PARAM id=\"SPACE\" value=\"5.0\"/>", ParameterIds::space, 33.0f },
        { "parameter not named", "<PARAM id=\"mix\" value=\"40.0\"/>", ParameterIds::space, 33.0f },
        { "any tag", "<SOMETHING id=\"mix\" value=\"40.0\"/>", ParameterIds::mix, 40.0f },
        { "not a number", "<PARAM id=\"output\" value=\"nan\"/>", ParameterIds::output, 0.0f },
        { "negative not a number", "<PARAM id=\"widthPan\" value=\"-NaN\"/>", ParameterIds::widthPan, 0.0f },
        { "infinity", "<PARAM id=\"output\" value=\"inf\"/>", ParameterIds::output, 12.0f },
        { "negative infinity", "<PARAM id=\"filterFreq\" value=\"-inf\"/>", ParameterIds::filterFreq, 20.0f },
        { "endless exponent", "<PARAM id=\"output\" value=\"1e99999999999999\"/>", ParameterIds::output, 12.0f },
        { "endless negative exponent", "<PARAM id=\"output\" value=\"5e-0000099999999999\"/>", ParameterIds::output,
          0.0f },
    };

    for (const auto& c : cases)
    {
        TWQuorvaneAudioProcessor processor;
        // Move every parameter off its default so a reset to the default shows.
        setRaw (processor, ParameterIds::shape, -20.0f);
        // The wrong-case id and the unnamed id both expect space to keep this 33, so entries that
        // match no parameter must leave it alone.
        setRaw (processor, ParameterIds::space, 33.0f);
        setRaw (processor, ParameterIds::output, 3.0f);
        setRaw (processor, ParameterIds::widthPan, 50.0f);

        const auto block = stateBlockFor (documentWith ("PARAMETERS", c.children));
        processor.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_EQ (raw (processor, c.id), c.expected) << c.what;
        expectEveryParameterFiniteAndInRange (processor);
        // Repeated here in the test body so that a value that is not finite stops this test, which
        // the helper's own ASSERT cannot do.
        for (const auto& id : parameterIdsInLayoutOrder())
            ASSERT_TRUE (std::isfinite (raw (processor, id)));
    }
}

// A restored value that the range limits to where its parameter already stands changes
// nothing, and the framework does not always write the parameter back into its tree then
// (it does the first time, not after the same pair of restores again): the next save must
// still say what the parameter holds, not the value as it came.
TEST (SavedState, ASaveAfterARestoreHoldsTheValuesTheParametersTook)
{
    struct Case
    {
        const char* what;
        const juce::String& id;
        const char* restored;
        float standing;
    };

    const Case cases[] {
        { "switch beyond its last position", ParameterIds::echoSync, "2.0", 1.0f },
        { "gain above the range, already at its top", ParameterIds::input, "500", 12.0f },
        { "value off the grid, already at the nearest step", ParameterIds::rotateFixed, "18.4", 18.0f },
    };

    for (const auto& c : cases)
    {
        TWQuorvaneAudioProcessor processor;
        const auto entryWith = [&] (const juce::String& value)
        {
            return stateBlockFor (
                documentWith ("PARAMETERS", "<PARAM id=\"" + c.id + "\" value=\"" + value + "\"/>"));
        };
        // One decimal writes 18.0f as "18.0", the value the parameter settles on after the limited
        // restore.
        const auto standing = entryWith (juce::String (c.standing, 1));
        const auto limited = entryWith (c.restored);

        // Restoring the standing value first puts the parameter where the limited value would take
        // it, so the limited restore itself changes nothing.
        for (int round = 0; round < 2; ++round)
        {
            processor.setStateInformation (standing.getData(), (int) standing.getSize());
            processor.setStateInformation (limited.getData(), (int) limited.getSize());
        }

        ASSERT_EQ (raw (processor, c.id), c.standing) << c.what;

        const auto document = savedDocumentOf (processor);
        ASSERT_NE (document, nullptr) << c.what;
        const auto* entry = document->getChildByAttribute ("id", c.id);
        ASSERT_NE (entry, nullptr) << c.what;
        // The saved entry must hold the standing value, such as 1.0 for echoSync, not the "2.0"
        // that was restored.
        EXPECT_EQ ((float) entry->getDoubleAttribute ("value"), c.standing) << c.what;
    }
}

// A damaged document may name a parameter more than once; the parameter takes one of the
// values, and the next save says that value wherever the parameter is named. The framework
// rewrites one of the entries itself, so only a third one shows an entry left as it came.
TEST (SavedState, EveryEntryForAParameterIsSavedWithTheValueItHolds)
{
    TWQuorvaneAudioProcessor processor;
    const auto block = stateBlockFor (documentWith ("PARAMETERS", "<PARAM id=\"rotateFixed\" value=\"20.0\"/>"
                                                                  "<PARAM id=\"rotateFixed\" value=\"30.0\"/>"
                                                                  "<PARAM id=\"rotateFixed\" value=\"40.0\"/>"));
    processor.setStateInformation (block.getData(), (int) block.getSize());

    const auto document = savedDocumentOf (processor);
    ASSERT_NE (document, nullptr);

    std::vector<float> saved;
    for (const auto* entry : document->getChildIterator())
        if (entry->getStringAttribute ("id") == ParameterIds::rotateFixed)
            saved.push_back ((float) entry->getDoubleAttribute ("value"));

    // All three entries must show the one value the parameter holds; the test does not depend on
    // which of 20, 30 or 40 that is.
    EXPECT_EQ (saved, std::vector<float> (3, raw (processor, ParameterIds::rotateFixed)));
}

TEST (SavedState, TextInAnyScriptIsAccepted)
{
    TWQuorvaneAudioProcessor processor;
    // Two-, three- and four-byte UTF-8 sequences in an attribute that names no parameter must not
    // cause the block to be rejected.
    const auto block =
        stateBlockForBytes ("<?xml version=\"1.0\"?> <PARAMETERS note=\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5\">"
                            "<PARAM id=\"space\" value=\"5.0\"/></PARAMETERS>");
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (raw (processor, ParameterIds::space), 5.0f);
}

TEST (SavedState, RootTagIsMatchedWithoutCaseAndKeptForTheNextSave)
{
    TWQuorvaneAudioProcessor processor;
    const auto block = stateBlockFor (documentWith ("parameters", "<PARAM id=\"space\" value=\"5.0\"/>"));
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (raw (processor, ParameterIds::space), 5.0f);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto text = stateTextOf (saved).value();
    // The lower-case root is kept as it came rather than being rewritten as PARAMETERS.
    EXPECT_TRUE (text.contains ("<parameters><PARAM id=\"space\" value=\"5.0\"/>"));
    // Either form is accepted, with or without a value attribute for bendMix.
    EXPECT_TRUE (text.contains ("<PARAM id=\"bendMix\"/>") || text.contains ("<PARAM id=\"bendMix\" value=\"0.0\"/>"));
}

TEST (SavedState, EntriesThatNameNoParameterComeBackAsTheyCame)
{
    TWQuorvaneAudioProcessor processor;
    const auto block = stateBlockFor (documentWith (
        "PARAMETERS", "<NOTE id=\"author\" value=\"abc 1e99999999\"/><PARAM id=\"space\" value=\"5.0\"/>"));
    processor.setStateInformation (block.getData(), (int) block.getSize());

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto text = stateTextOf (saved).value();
    // The unknown entry keeps its place and its text exactly, even a value that reads like a
    // number with a huge exponent.
    EXPECT_TRUE (text.contains (
        "<PARAMETERS><NOTE id=\"author\" value=\"abc 1e99999999\"/><PARAM id=\"space\" value=\"5.0\"/>"));
}

TEST (SavedState, LengthBeyondTheDataUsesTheTextPresent)
{
    TWQuorvaneAudioProcessor processor;
    auto block = stateBlockFor (documentWith ("PARAMETERS", "<PARAM id=\"space\" value=\"5.0\"/>"));
    const int bigger = 1 << 20;
    // Writes 1 << 20 in the machine's byte order over bytes 4 to 7, far beyond the text present.
    block.copyFrom (&bigger, 4, 4);
    // The size also drops the closing zero byte, so the restore must take only the text that is
    // really there.
    processor.setStateInformation (block.getData(), (int) block.getSize() - 1);
    EXPECT_EQ (raw (processor, ParameterIds::space), 5.0f);
}

TEST (SavedState, AValueEqualToTheCurrentOneCallsNoListener)
{
    TWQuorvaneAudioProcessor processor;
    ChangeCounter counter;
    processor.parameters.addParameterListener (ParameterIds::space, &counter);

    // 70 is space's default, so this restore changes nothing and must call no listener.
    const auto same = stateBlockFor (documentWith ("PARAMETERS", "<PARAM id=\"space\" value=\"70.0\"/>"));
    processor.setStateInformation (same.getData(), (int) same.getSize());
    EXPECT_EQ (counter.changes, 0);

    const auto different = stateBlockFor (documentWith ("PARAMETERS", "<PARAM id=\"space\" value=\"71.0\"/>"));
    processor.setStateInformation (different.getData(), (int) different.getSize());
    // A real change calls the listener exactly once.
    EXPECT_EQ (counter.changes, 1);
    processor.parameters.removeParameterListener (ParameterIds::space, &counter);
}

TEST (SavedState, CorruptedBlocksNeverCrashOrLeaveAValueThatIsNotFinite)
{
    TWQuorvaneAudioProcessor source;
    juce::Random random (2026);
    randomiseParameters (source, random);

    juce::MemoryBlock good;
    source.getStateInformation (good);

    const char* const nasty[] { "nan", "inf", "-inf", "1e39", "-1e39", "\xff\xfe", "&amp;", "0x10", "" };

    // One target serves every round, so whatever a corrupted block leaves behind carries into the
    // next round.
    TWQuorvaneAudioProcessor target;
    for (int round = 0; round < 3000; ++round)
    {
        juce::MemoryBlock corrupted (good);
        switch (round % 4)
        {
            case 0: // truncation
                // nextInt (size + 1) gives 0 to size inclusive, so both an empty block and an
                // uncut one can come up.
                corrupted.setSize ((size_t) random.nextInt ((int) good.getSize() + 1));
                break;
            case 1: // flipped bytes anywhere, the header included
                for (int n = 1 + random.nextInt (8); --n >= 0;)
                    corrupted[(size_t) random.nextInt ((int) corrupted.getSize())] ^= (char) (1 << random.nextInt (8));
                break;
            case 2: // random bytes
                for (int n = 1 + random.nextInt (32); --n >= 0;)
                    corrupted[(size_t) random.nextInt ((int) corrupted.getSize())] = (char) random.nextInt (256);
                break;
            default: // a hostile value text in place of a real one
            {
                auto text = stateTextOf (good).value();
                const auto id = parameterIdsInLayoutOrder()[(size_t) random.nextInt (numParameters)];
                // "id=\"" is 4 characters and "\" value=\"" is 9, so adding 13 plus the id's
                // length lands on the first character of the value; for "space" that is 18 past
                // where the match begins.
                const auto start = text.indexOf ("id=\"" + id + "\" value=\"") + id.length() + 13;
                const auto end = text.indexOfChar (start, '"');
                text = text.replaceSection (start, end - start,
                                            juce::String::fromUTF8 (nasty[random.nextInt ((int) std::size (nasty))]));
                // Wrapping the edited text again keeps the header valid, so only the value text is
                // hostile.
                corrupted = stateBlockFor (text);
                break;
            }
        }

        target.setStateInformation (corrupted.getData(), (int) corrupted.getSize());
        expectEveryParameterFiniteAndInRange (target);
        // Stops at the first round that broke a range, since the helper's ASSERT left only the
        // helper.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE (std::isfinite ((float) target.engine.filterFreq));
    }
}

TEST (SavedState, ValuesWrittenWithLongRunsOfTrailingZerosReadAsTheirShortForms)
{
    // Every parameter at its own place in its range, written once plainly and once with
    // 100 000 zeros after its digits.
    const auto& ids = parameterIdsInLayoutOrder();
    // 100,000 zeros after the digits test that a very long number text still reads as its short
    // form.
    const auto zeros = juce::String::repeatedString ("0", 100000);
    juce::String shortEntries, longEntries;
    std::array<float, numParameters> written {};

    TWQuorvaneAudioProcessor reference;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const auto& range = reference.parameters.getParameter (ids[i])->getNormalisableRange();
        // Places parameter i at (i + 1) / (n + 2) of its normalised range, strictly between the
        // ends and different for each; with ten parameters the first sits at 1/12 and the last at
        // 10/12, then snaps to a legal value.
        written[i] = range.snapToLegalValue (range.convertFrom0to1 ((float) (i + 1) / (float) (ids.size() + 2)));
        // Two decimals, which is why the check below allows 0.005.
        const auto text = juce::String (written[i], 2);
        shortEntries << "<PARAM id=\"" << ids[i] << "\" value=\"" << text << "\"/>";
        longEntries << "<PARAM id=\"" << ids[i] << "\" value=\"" << text << zeros << "\"/>";
    }

    const auto shortBlock = stateBlockFor (documentWith ("PARAMETERS", shortEntries));
    const auto longBlock = stateBlockFor (documentWith ("PARAMETERS", longEntries));
    TWQuorvaneAudioProcessor fromShort, fromLong;
    fromShort.setStateInformation (shortBlock.getData(), (int) shortBlock.getSize());
    fromLong.setStateInformation (longBlock.getData(), (int) longBlock.getSize());

    for (size_t i = 0; i < ids.size(); ++i)
    {
        EXPECT_NEAR (raw (fromLong, ids[i]), written[i], 0.005f) << ids[i];
        // The long form must give exactly the value the short form gives, not merely a close one.
        EXPECT_EQ (raw (fromLong, ids[i]), raw (fromShort, ids[i])) << ids[i];
    }
    // The engine must follow the long form's value too.
    EXPECT_EQ ((float) fromLong.engine.filterFreq, raw (fromShort, ParameterIds::filterFreq));
}
