#pragma once

#include "engine/EffectEngine.h"
#include "processor/ParameterIds.h"

#include <array>
#include <iterator>

// How a parameter's value is written as text for a host, and how typed text is read.
// Both read typed text for its leading number.
enum class ParameterText
{
    plain,    // the framework's text, with as many decimals as the interval has
    bareZero, // the same, but a value under one hundredth from zero shows a bare "0", so
              // a centred control never reads "-0.00"
};

// Everything about one parameter but its id text: the host's parameter list, the
// processor's copies into the engine and the tests are all made from these rows.
struct ParameterRow
{
    const juce::String& id;
    const char* name;
    float start, end, interval, skew, defaultValue;
    ParameterText text;
    RelaxedFloat EffectEngine::*engineCopy; // the engine's copy this parameter keeps current
};

// In the host's parameter order, which hosts rely on as much as on the ids.
// clang-format off
inline constexpr ParameterRow parameterTable[] {
    // id                        name             start       end  interval skew  default text                    engine copy
    { ParameterIds::rotateFixed, "Rotate Fixed",    0.0f,    19.0f, 1.0f,  1.0f,   18.0f, ParameterText::plain,    &EffectEngine::rotateFixed },
    { ParameterIds::rotateFree,  "Rotate Free",     5.0f,  5000.0f, 1.0f,  1.0f, 1200.0f, ParameterText::plain,    &EffectEngine::rotateFree },
    { ParameterIds::rotateSync,  "Rotate Sync",     0.0f,     1.0f, 1.0f,  1.0f,    1.0f, ParameterText::plain,    &EffectEngine::rotateSync },
    { ParameterIds::shape,       "Shape",        -100.0f,   100.0f, 0.01f, 1.0f,   60.0f, ParameterText::plain,    &EffectEngine::shape },
    { ParameterIds::space,       "Space",           0.0f,   100.0f, 0.01f, 1.0f,   70.0f, ParameterText::plain,    &EffectEngine::space },
    { ParameterIds::echoFixed,   "Echo Fixed",      0.0f,    19.0f, 1.0f,  1.0f,   10.0f, ParameterText::plain,    &EffectEngine::echoFixed },
    { ParameterIds::echoFree,    "Echo Free",       5.0f,  2000.0f, 1.0f,  1.0f,  200.0f, ParameterText::plain,    &EffectEngine::echoFree },
    { ParameterIds::echoSync,    "Echo Sync",       0.0f,     1.0f, 1.0f,  1.0f,    1.0f, ParameterText::plain,    &EffectEngine::echoSync },
    { ParameterIds::gainColor,   "Gain Color",      0.0f,   100.0f, 0.01f, 1.0f,  100.0f, ParameterText::plain,    &EffectEngine::gainColor },
    { ParameterIds::gainMix,     "Gain Mix",     -100.0f,   100.0f, 0.01f, 1.0f,    0.0f, ParameterText::plain,    &EffectEngine::gainMix },
    { ParameterIds::filterFreq,  "Filter Freq",    20.0f, 12000.0f, 0.01f, 0.4f,  800.0f, ParameterText::plain,    &EffectEngine::filterFreq },
    { ParameterIds::filterMix,   "Filter Mix",   -100.0f,   100.0f, 0.01f, 1.0f,    0.0f, ParameterText::plain,    &EffectEngine::filterMix },
    { ParameterIds::widthPan,    "Width Pan",    -100.0f,   100.0f, 0.01f, 1.0f,    0.0f, ParameterText::bareZero, &EffectEngine::widthPan },
    { ParameterIds::widthMix,    "Width Mix",    -100.0f,   100.0f, 0.01f, 1.0f,    0.0f, ParameterText::plain,    &EffectEngine::widthMix },
    { ParameterIds::bendRange,   "Bend Range",      0.0f,   100.0f, 0.01f, 1.0f,   50.0f, ParameterText::plain,    &EffectEngine::bendRange },
    { ParameterIds::bendMix,     "Bend Mix",     -100.0f,   100.0f, 0.01f, 1.0f,    0.0f, ParameterText::plain,    &EffectEngine::bendMix },
    { ParameterIds::sliceTime,   "Slice Time",     10.0f,   200.0f, 1.0f,  1.0f,   50.0f, ParameterText::plain,    &EffectEngine::sliceTime },
    { ParameterIds::sliceMix,    "Slice Mix",    -100.0f,   100.0f, 0.01f, 1.0f,    0.0f, ParameterText::plain,    &EffectEngine::sliceMix },
    { ParameterIds::input,       "Input",         -12.0f,    12.0f, 0.01f, 1.0f,    0.0f, ParameterText::plain,    &EffectEngine::input },
    { ParameterIds::mix,         "Mix",             0.0f,   100.0f, 0.01f, 1.0f,  100.0f, ParameterText::plain,    &EffectEngine::mix },
    { ParameterIds::output,      "Output",        -12.0f,    12.0f, 0.01f, 1.0f,    0.0f, ParameterText::plain,    &EffectEngine::output },
};
// clang-format on

constexpr int numParameters = (int) std::size (parameterTable);

// The ids in the host's parameter order. Built on first use, so it is safe to call
// during static initialisation of other translation units.
const std::array<juce::String, numParameters>& parameterIdsInLayoutOrder();
