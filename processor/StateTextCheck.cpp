/*
 * Checks saved-state text with one forward pass over a byte range, before any XML reader sees it.
 * The constructor trims the range at the first zero byte. document() then validates the whole
 * range as UTF-8 and walks an optional declaration, leading comments and one root element, with
 * element, content and endTag calling one another recursively. Every parsing method advances the
 * shared cursor pos and returns false at the first thing it will not accept. Nothing after the
 * root element's end tag is examined.
 */
#include "processor/StateTextCheck.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace
{
// The root is depth 1, so a root with 31 levels of children passes and a 33rd level is refused.
constexpr int deepestElement = 32;

class Checker
{
public:
    // Bytes are viewed as unsigned so that comparisons with 0x80 and above work whatever the
    // signedness of char.
    Checker (const char* text, int length) : data (reinterpret_cast<const unsigned char*> (text)), end (length)
    {
        // The reader stops at the first zero byte, so that is where the document ends.
        for (int i = 0; i < length; ++i)
            if (data[i] == 0)
            {
                end = i;
                break;
            }
    }

    bool document()
    {
        // Encoding is checked over the whole trimmed range first, so the structural pass below
        // only meets well-formed sequences.
        if (! utf8())
            return false;

        skipSpace();
        // Once "<?xml" is seen, it must be followed by white space and closed by "?>";
        // "<?xmlfoo?>" fails.
        if (startsWith ("<?xml") && ! declaration())
            return false;

        // Any number of comments, each optionally preceded by white space, may come before the
        // root.
        for (;;)
        {
            skipSpace();
            if (startsWith ("<!--"))
            {
                if (! comment())
                    return false;
                continue;
            }
            break;
        }

        // At the end of the text peek gives -1, so a document with no root element fails here.
        return peek() == '<' && element (1);
    }

private:
    bool utf8() const
    {
        for (int i = 0; i < end;)
        {
            const unsigned char lead = data[i];
            int extra = 0;
            unsigned char low = 0x80, high = 0xbf;

            // Bytes below 0xc2 that are not ASCII are continuation bytes or the overlong leads
            // 0xc0 and 0xc1.
            if (lead < 0x80)
            {
                ++i;
                continue;
            }
            else if (lead < 0xc2)
                return false;
            else if (lead < 0xe0)
                extra = 1;
            else if (lead < 0xf0)
            {
                extra = 2;
                // Raising the lower bound rejects overlong three-byte forms.
                if (lead == 0xe0)
                    low = 0xa0;
                // Capping at 0x9f rejects the encoded surrogates U+D800 to U+DFFF.
                if (lead == 0xed)
                    high = 0x9f;
            }
            else if (lead < 0xf5)
            {
                extra = 3;
                // Raising the lower bound rejects overlong four-byte forms.
                if (lead == 0xf0)
                    low = 0x90;
                // Capping at 0x8f keeps code points at or below U+10FFFF; leads from 0xf5 up are
                // refused below.
                if (lead == 0xf4)
                    high = 0x8f;
            }
            else
                return false;

            // The last continuation byte sits at i + extra; with end 5, a three-byte lead at index
            // 3 would need index 5 and fails.
            if (i + extra >= end)
                return false;

            // Only the first continuation byte gets the narrowed bounds; the others must lie in
            // 0x80 to 0xbf.
            for (int k = 1; k <= extra; ++k)
                if (data[i + k] < (k == 1 ? low : 0x80) || data[i + k] > (k == 1 ? high : 0xbf))
                    return false;

            i += extra + 1;
        }
        return true;
    }

    // -1 past the end matches no character test, so every scanning loop stops at end.
    int peek (int ahead = 0) const { return pos + ahead < end ? data[pos + ahead] : -1; }

    bool startsWith (const char* text) const
    {
        const auto length = (int) std::strlen (text);
        // The bound is checked first so memcmp never reads beyond end.
        return pos + length <= end && std::memcmp (data + pos, text, (size_t) length) == 0;
    }

    static bool isSpace (int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    void skipSpace()
    {
        while (isSpace (peek()))
            ++pos;
    }

    // Any byte from 0x80 counts, so non-ASCII names pass as their already validated UTF-8 bytes.
    static bool isNameStart (int c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
    }
    static bool isNameChar (int c) { return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

    // On failure pos is unchanged; start and length are offsets into data, used later for
    // duplicate and end-tag comparisons.
    bool name (int& start, int& length)
    {
        if (! isNameStart (peek()))
            return false;

        start = pos;
        while (isNameChar (peek()))
            ++pos;
        length = pos - start;
        return true;
    }

    // When the terminator is missing, pos is left at end and the caller fails.
    bool skipPast (const char* terminator)
    {
        while (pos < end)
        {
            if (startsWith (terminator))
            {
                pos += (int) std::strlen (terminator);
                return true;
            }
            ++pos;
        }
        return false;
    }

    bool declaration()
    {
        // The skipped lengths match the openers "<?xml", "<!--" and "<![CDATA[" that callers have
        // just matched.
        pos += 5;
        return isSpace (peek()) && skipPast ("?>");
    }
    bool comment()
    {
        pos += 4;
        return skipPast ("-->");
    }
    bool cdata()
    {
        pos += 9;
        return skipPast ("]]>");
    }

    // &name; or &#digits; or &#xhex;
    bool reference()
    {
        ++pos;
        if (peek() == '#')
        {
            ++pos;
            // Only a lowercase x starts a hex reference; in "&#X41;" the X is no digit, so the
            // reference fails.
            const bool hex = peek() == 'x';
            if (hex)
                ++pos;

            int digits = 0;
            for (int c = peek(); (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
                 c = peek())
            {
                ++pos;
                // A ninth digit fails, e.g. "&#123456789;".
                if (++digits > 8)
                    return false;
            }
            if (digits == 0 || peek() != ';')
                return false;
            ++pos;
            return true;
        }

        // Only the five predefined entities pass; any other name, or one without its semicolon,
        // fails.
        for (const char* entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
            if (startsWith (entity))
            {
                pos += (int) std::strlen (entity);
                return true;
            }
        return false;
    }

    bool attributeValue()
    {
        const int quote = peek();
        if (quote != '"' && quote != '\'')
            return false;

        for (++pos; pos < end;)
        {
            const int c = peek();
            if (c == quote)
            {
                ++pos;
                return true;
            }
            // A raw '<' in a value is refused, and each '&' must begin a valid reference.
            if (c == '<')
                return false;
            if (c == '&')
            {
                if (! reference())
                    return false;
                continue;
            }
            ++pos;
        }
        return false;
    }

    bool element (int depth)
    {
        // This bound is what limits the recursion through content.
        if (depth > deepestElement)
            return false;

        ++pos; // '<'
        int tagStart = 0, tagLength = 0;
        if (! name (tagStart, tagLength))
            return false;

        // An attribute named twice would let a later value hide behind an earlier one.
        constexpr int mostAttributes = 16;
        std::array<std::pair<int, int>, mostAttributes> attributes {};
        int numAttributes = 0;

        for (;;)
        {
            // Taken before skipping, so an attribute must follow white space; "<a b='1'c='2'>"
            // fails.
            const bool spaced = isSpace (peek());
            skipSpace();

            if (startsWith ("/>"))
            {
                pos += 2;
                return true;
            }
            if (peek() == '>')
            {
                ++pos;
                break;
            }

            int attributeStart = 0, attributeLength = 0;
            // A seventeenth attribute fails the document.
            if (! spaced || ! name (attributeStart, attributeLength) || numAttributes == mostAttributes)
                return false;

            // Names are compared byte for byte through their stored offsets and lengths.
            for (int k = 0; k < numAttributes; ++k)
                if (attributes[(size_t) k].second == attributeLength
                    && std::memcmp (data + attributes[(size_t) k].first, data + attributeStart,
                                    (size_t) attributeLength)
                           == 0)
                    return false;

            attributes[(size_t) numAttributes++] = { attributeStart, attributeLength };
            skipSpace();
            if (peek() != '=')
                return false;
            ++pos;
            skipSpace();
            if (! attributeValue())
                return false;
        }

        // content stops at "</" without consuming it, and endTag checks that it closes this
        // element's tag.
        return content (depth) && endTag (tagStart, tagLength);
    }

    bool content (int depth)
    {
        while (pos < end)
        {
            if (startsWith ("</"))
                return true;
            if (startsWith ("<!--"))
            {
                if (! comment())
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (! cdata())
                    return false;
            }
            else if (peek() == '<')
            {
                if (! element (depth + 1))
                    return false;
            }
            else if (peek() == '&')
            {
                if (! reference())
                    return false;
            }
            else if (startsWith ("]]>"))
            {
                // A stray "]]>" in text is refused.
                return false;
            }
            else
            {
                ++pos;
            }
        }
        return false; // the element was never closed
    }

    bool endTag (int tagStart, int tagLength)
    {
        pos += 2; // "</"
        // A closing name that merely starts with the tag is caught below: "</ab>" after "<a>"
        // fails at the 'b'.
        if (pos + tagLength > end || std::memcmp (data + pos, data + tagStart, (size_t) tagLength) != 0)
            return false;
        pos += tagLength;
        if (isNameChar (peek()))
            return false;
        // White space is allowed before the closing '>'.
        skipSpace();
        if (peek() != '>')
            return false;
        ++pos;
        return true;
    }

    const unsigned char* data;
    int end;
    int pos = 0;
};
} // namespace

bool isWellFormedStateText (const char* text, int lengthInBytes)
{
    // Null or empty text is refused.
    if (text == nullptr || lengthInBytes <= 0)
        return false;

    // Each call builds a fresh Checker, so no cursor state carries over between checks.
    return Checker (text, lengthInBytes).document();
}
