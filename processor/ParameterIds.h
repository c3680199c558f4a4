#pragma once

#include <juce_core/juce_core.h>

// The string ids are the keys of the saved state and of every attachment; the VST3
// parameter ids hosts store in their projects are hashed from them, so none of these
// texts may ever change. Everything else about a parameter is in ParameterTable.h.
namespace ParameterIds
{
extern const juce::String rotateFixed;
extern const juce::String rotateFree;
extern const juce::String rotateSync;
extern const juce::String shape;
extern const juce::String space;
extern const juce::String echoFixed;
extern const juce::String echoFree;
extern const juce::String echoSync;
extern const juce::String gainColor;
extern const juce::String gainMix;
extern const juce::String filterFreq;
extern const juce::String filterMix;
extern const juce::String widthPan;
extern const juce::String widthMix;
extern const juce::String bendRange;
extern const juce::String bendMix;
extern const juce::String sliceTime;
extern const juce::String sliceMix;
extern const juce::String input;
extern const juce::String mix;
extern const juce::String output;
} // namespace ParameterIds
