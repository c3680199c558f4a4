/*
 * Each parameter id's text lives in one constant object here, and the parameter table holds
 * references to these objects, so its check for a repeated id compares addresses; a second
 * constant with the same text would count there as a different id.
 */
#include "processor/ParameterIds.h"

// Defined in layout order, so that construction and destruction follow the parameter order.

const juce::String ParameterIds::rotateFixed { "rotateFixed" };
const juce::String ParameterIds::rotateFree { "rotateFree" };
const juce::String ParameterIds::rotateSync { "rotateSync" };
const juce::String ParameterIds::shape { "shape" };
const juce::String ParameterIds::space { "space" };
const juce::String ParameterIds::echoFixed { "echoFixed" };
const juce::String ParameterIds::echoFree { "echoFree" };
const juce::String ParameterIds::echoSync { "echoSync" };
const juce::String ParameterIds::gainColor { "gainColor" };
const juce::String ParameterIds::gainMix { "gainMix" };
const juce::String ParameterIds::filterFreq { "filterFreq" };
const juce::String ParameterIds::filterMix { "filterMix" };
const juce::String ParameterIds::widthPan { "widthPan" };
const juce::String ParameterIds::widthMix { "widthMix" };
const juce::String ParameterIds::bendRange { "bendRange" };
const juce::String ParameterIds::bendMix { "bendMix" };
const juce::String ParameterIds::sliceTime { "sliceTime" };
const juce::String ParameterIds::sliceMix { "sliceMix" };
const juce::String ParameterIds::input { "input" };
const juce::String ParameterIds::mix { "mix" };
const juce::String ParameterIds::output { "output" };
