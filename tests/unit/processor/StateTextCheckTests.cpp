/*
 * Checks isWellFormedStateText against two tables: one of texts it must accept and one of texts it
 * must refuse, plus a null pointer. Each failing case prints its text or its label, so the broken
 * entry can be identified.
 */
#include "processor/StateTextCheck.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace
{
// Passes the string's full size rather than a null-terminated length, so any embedded null byte in
// a test text reaches the checker as data.
bool check (const std::string& text) { return isWellFormedStateText (text.data(), (int) text.size()); }

// This declaration has a trailing space and is prefixed to some cases, so both the declaration and
// whitespace before the root element get exercised.
const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
} // namespace

TEST (StateTextCheck, AcceptsWhatTheProcessorSavesAndOrdinaryXml)
{
    // Among these cases, anything after the closed root element is tolerated, including a null
    // byte. That null byte survives only because its case is built with the s literal suffix.
    const std::string accepted[] {
        header
            + "<PARAMETERS><PARAM id=\"rotateFixed\" value=\"18.0\"/><PARAM id=\"mix\" value=\"100.0\"/></PARAMETERS>",
        header + "<PARAMETERS/>",
        "<PARAMETERS><PARAM id='space' value='5'/></PARAMETERS>",
        "\n  <!-- saved --> <PARAMETERS a=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x42;\" >text <![CDATA[<raw>]]> <!-- c --></PARAMETERS >",
        header + "<PARAMETERS note=\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5\"><X/></PARAMETERS>",
        header + "<PARAMETERS/>\0garbage after the end"s,
        header + "<PARAMETERS/> anything after the element",
    };

    for (const auto& text : accepted)
        EXPECT_TRUE (check (text)) << text;
}

TEST (StateTextCheck, RefusesWhatTheFrameworkReaderCannotTakeSafely)
{
    // Forty nested elements, opened and then closed, make a text whose tags all match but which
    // must still be refused for its depth.
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep += "<a>";
    for (int i = 0; i < 40; ++i)
        deep += "</a>";

    const std::pair<const char*, std::string> refused[] {
        { "empty", "" },
        { "no element", header },
        { "not xml", "PARAMETERS space=5" },
        { "unclosed", header + "<PARAMETERS><PARAM id=\"space\" value=\"5.0\"/>" },
        { "mismatched end", "<PARAMETERS></PARAMETER>" },
        { "unquoted value", "<PARAMETERS a=5/>" },
        { "attribute without value", "<PARAMETERS a/>" },
        { "attributes run together", "<P a=\"1\"b=\"2\"/>" },
        { "bad reference", "<P a=\"&nbsp;\"/>" },
        { "endless reference", "<P>&#1234567890123;</P>" },
        { "less-than in a value", "<P a=\"<\"/>" },
        { "unterminated comment", "<P><!-- </P>" },
        { "unterminated cdata", "<P><![CDATA[ </P>" },
        { "processing instruction inside", "<p><?x?>ue=\"500\"/></p>" },
        { "invalid byte", "<P a=\"5.0\xff\"/>" },
        { "bad continuation", "<P a=\"\xe7\xe7\xe7\"/>" },
        { "cut inside a character", "<P/>\xe2\x82" },
        { "overlong", "<P a=\"\xc0\xae\"/>" },
        { "surrogate", "<P a=\"\xed\xa0\x80\"/>" },
        { "nested too deep", deep },
        { "attribute named twice", "<P><PARAM id=\"output\" value=\"nan\" value=\"1e999\"/></P>" },
    };

    for (const auto& [what, text] : refused)
        EXPECT_FALSE (check (text)) << what;

    // A null pointer is refused even when a non-zero length comes with it.
    EXPECT_FALSE (isWellFormedStateText (nullptr, 10));
}
