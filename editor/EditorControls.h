#pragma once

#include "editor/PluginEditor.h"
#include "editor/ValueTexts.h"
#include "processor/ParameterIds.h"

// What the editor knows about each of its 19 parameter controls, in layout order.
// Shared by the editor's layout, control set-up and label callbacks.

enum class ControlGroup
{
    bigKnob,
    smallKnob,
    horizontalSlider
};

struct TWQuorvaneAudioProcessorEditor::Control
{
    const juce::String& parameterId;
    const char* name;
    ControlGroup group;
    ValueTextRule rule;
    bool readsNoteName; // typed text must be one of the sync note names
    juce::Slider TWQuorvaneAudioProcessorEditor::*slider;
    std::unique_ptr<SliderAttachment> TWQuorvaneAudioProcessorEditor::*attachment;
    juce::Label TWQuorvaneAudioProcessorEditor::*label;
    juce::Rectangle<int> sliderBounds, labelBounds;
};
