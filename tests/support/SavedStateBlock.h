#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <optional>
#include <string>

// The block the plug-in saves its state in: the four bytes "VC2!", the length of the text
// as a little-endian 32-bit number, the XML text and a terminating zero.
namespace quorvane::testsupport
{

// A block around any bytes, so that a restore can be handed text that is not UTF-8.
inline juce::MemoryBlock stateBlockForBytes (const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    out.flush();
    return block;
}

inline juce::MemoryBlock stateBlockFor (const juce::String& document)
{
    return stateBlockForBytes (document.toStdString());
}

// The text a block carries, read by the length its header gives; nothing when the bytes
// do not start with that header or are shorter than it says. A host may store more after
// the block, which is not read.
inline std::optional<juce::String> stateTextOf (const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);

    if (data == nullptr || size < 9 || std::memcmp (bytes, "VC2!", 4) != 0)
        return std::nullopt;

    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length + 8 > size)
        return std::nullopt;

    return juce::String::fromUTF8 (bytes + 8, (int) length);
}

inline std::optional<juce::String> stateTextOf (const juce::MemoryBlock& block)
{
    return stateTextOf (block.getData(), block.getSize());
}

} // namespace quorvane::testsupport
