#include "processor/NumberText.h"

namespace
{
constexpr int longestExponent = 5;

bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }
} // namespace

juce::String withBoundedExponents (const juce::String& text)
{
    juce::String result;
    bool changed = false;
    const int length = text.length();

    for (int i = 0; i < length;)
    {
        const auto c = text[i];
        result += c;
        ++i;

        if (c != 'e' && c != 'E')
            continue;

        if (i < length && (text[i] == '+' || text[i] == '-'))
            result += text[i++];

        int start = i;
        while (i < length && text[i] == '0')
            ++i;

        int significant = i;
        while (significant < length && isDigit (text[significant]))
            ++significant;

        if (significant - i > longestExponent)
        {
            result += "99999";
            changed = true;
        }
        else
        {
            result += text.substring (start, significant);
        }
        i = significant;
    }

    return changed ? result : text;
}

double leadingNumber (const juce::String& text)
{
    return withBoundedExponents (text).getDoubleValue();
}
