#pragma once

#include <array>
#include <cstdint>

// What a host must find in the plug-in's parameter list, in host order. The VST3 ids are
// stored in users' projects and automation, so a change here is a compatibility break,
// not a test update. Shared by the unit tests, the JUCE-hosted tests and the raw-SDK
// factory test.
namespace quorvane::expected
{

struct Parameter
{
    const char* stringId;
    const char* title;
    const char* shortTitle;
    std::uint32_t vst3Id;
    int stepCount;
    float defaultNormalised;
    const char* defaultText;
    bool isBypass;
};

inline constexpr std::array<Parameter, 22> parameters { {
    { "rotateFixed", "Rotate Fixed", "Rotate F", 0x6DBC3AD9u, 0, 0.94736844f, "18", false },
    { "rotateFree", "Rotate Free", "Rotate F", 0x7B484267u, 0, 0.23923925f, "1200", false },
    { "rotateSync", "Rotate Sync", "Rotate S", 0x7B4E4696u, 0, 1.0f, "1", false },
    { "shape", "Shape", "Shape", 0x06854FA1u, 0, 0.8f, "60.00", false },
    { "space", "Space", "Space", 0x0688F106u, 0, 0.7f, "70.00", false },
    { "echoFixed", "Echo Fixed", "Echo Fix", 0x6A121C4Fu, 0, 0.5263158f, "10", false },
    { "echoFree", "Echo Free", "Echo Fre", 0x28955A31u, 0, 0.09774436f, "200", false },
    { "echoSync", "Echo Sync", "Echo Syn", 0x289B5E60u, 0, 1.0f, "1", false },
    { "gainColor", "Gain Color", "Gain Col", 0x75E24B24u, 0, 1.0f, "100.00", false },
    { "gainMix", "Gain Mix", "Gain Mix", 0x7422BE5Du, 0, 0.5f, "0.00", false },
    { "filterFreq", "Filter Freq", "Filter F", 0x2367DA10u, 0, 0.33531666f, "800.00", false },
    { "filterMix", "Filter Mix", "Filter M", 0x4B770FC4u, 0, 0.5f, "0.00", false },
    { "widthPan", "Width Pan", "Width Pa", 0x2D51ECF7u, 0, 0.5f, "0", false },
    { "widthMix", "Width Mix", "Width Mi", 0x2D51E2B6u, 0, 0.5f, "0.00", false },
    { "bendRange", "Bend Range", "Bend Ran", 0x284C8F84u, 0, 0.5f, "50.00", false },
    { "bendMix", "Bend Mix", "Bend Mix", 0x72B8E263u, 0, 0.5f, "0.00", false },
    { "sliceTime", "Slice Time", "Slice Ti", 0x4ED1EB7Fu, 0, 0.21052632f, "50", false },
    { "sliceMix", "Slice Mix", "Slice Mi", 0x34172F6Au, 0, 0.5f, "0.00", false },
    { "input", "Input", "Input", 0x05FB57CAu, 0, 0.5f, "0.00", false },
    { "mix", "Mix", "Mix", 0x0001A65Cu, 0, 1.0f, "100.00", false },
    { "output", "Output", "Output", 0x44111901u, 0, 0.5f, "0.00", false },
    // Added by the VST3 client, not by the plug-in's layout; its text is the client's.
    { "byps", "Bypass", "Bypass", 0x62797073u, 1, 0.0f, nullptr, true },
} };

} // namespace quorvane::expected
