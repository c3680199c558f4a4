#include "processor/ParameterIds.h"

// Defined pairwise (id, then name) in layout order so that construction and
// destruction order follow the parameter order.

const juce::String ParameterIds::rotateFixed { "rotateFixed" };
const juce::String ParameterNames::rotateFixed { "Rotate Fixed" };
const juce::String ParameterIds::rotateFree { "rotateFree" };
const juce::String ParameterNames::rotateFree { "Rotate Free" };
const juce::String ParameterIds::rotateSync { "rotateSync" };
const juce::String ParameterNames::rotateSync { "Rotate Sync" };
const juce::String ParameterIds::shape { "shape" };
const juce::String ParameterNames::shape { "Shape" };
const juce::String ParameterIds::space { "space" };
const juce::String ParameterNames::space { "Space" };
const juce::String ParameterIds::echoFixed { "echoFixed" };
const juce::String ParameterNames::echoFixed { "Echo Fixed" };
const juce::String ParameterIds::echoFree { "echoFree" };
const juce::String ParameterNames::echoFree { "Echo Free" };
const juce::String ParameterIds::echoSync { "echoSync" };
const juce::String ParameterNames::echoSync { "Echo Sync" };
const juce::String ParameterIds::gainColor { "gainColor" };
const juce::String ParameterNames::gainColor { "Gain Color" };
const juce::String ParameterIds::gainMix { "gainMix" };
const juce::String ParameterNames::gainMix { "Gain Mix" };
const juce::String ParameterIds::filterFreq { "filterFreq" };
const juce::String ParameterNames::filterFreq { "Filter Freq" };
const juce::String ParameterIds::filterMix { "filterMix" };
const juce::String ParameterNames::filterMix { "Filter Mix" };
const juce::String ParameterIds::widthPan { "widthPan" };
const juce::String ParameterNames::widthPan { "Width Pan" };
const juce::String ParameterIds::widthMix { "widthMix" };
const juce::String ParameterNames::widthMix { "Width Mix" };
const juce::String ParameterIds::bendRange { "bendRange" };
const juce::String ParameterNames::bendRange { "Bend Range" };
const juce::String ParameterIds::bendMix { "bendMix" };
const juce::String ParameterNames::bendMix { "Bend Mix" };
const juce::String ParameterIds::sliceTime { "sliceTime" };
const juce::String ParameterNames::sliceTime { "Slice Time" };
const juce::String ParameterIds::sliceMix { "sliceMix" };
const juce::String ParameterNames::sliceMix { "Slice Mix" };
const juce::String ParameterIds::input { "input" };
const juce::String ParameterNames::input { "Input" };
const juce::String ParameterIds::mix { "mix" };
const juce::String ParameterNames::mix { "Mix" };
const juce::String ParameterIds::output { "output" };
const juce::String ParameterNames::output { "Output" };

const std::array<juce::String, numParameters>& parameterIdsInLayoutOrder()
{
    static const std::array<juce::String, numParameters> ids {
        ParameterIds::rotateFixed,
        ParameterIds::rotateFree,
        ParameterIds::rotateSync,
        ParameterIds::shape,
        ParameterIds::space,
        ParameterIds::echoFixed,
        ParameterIds::echoFree,
        ParameterIds::echoSync,
        ParameterIds::gainColor,
        ParameterIds::gainMix,
        ParameterIds::filterFreq,
        ParameterIds::filterMix,
        ParameterIds::widthPan,
        ParameterIds::widthMix,
        ParameterIds::bendRange,
        ParameterIds::bendMix,
        ParameterIds::sliceTime,
        ParameterIds::sliceMix,
        ParameterIds::input,
        ParameterIds::mix,
        ParameterIds::output
    };
    return ids;
}
