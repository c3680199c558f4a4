/*
 * The editor's construction, teardown, control table, layout and painting. The static controls()
 * table describes the 19 parameter controls once. initializeControls sets the widgets up from it,
 * and layout() turns it into the 40 placements that resized() applies and the destructor walks to
 * detach look-and-feels. The note names are filled in before initializeControls wires up the label
 * callbacks that read them.
 */
#include "editor/PluginEditor.h"

#include "editor/EditorControls.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <BinaryData.h>

TWQuorvaneAudioProcessorEditor::TWQuorvaneAudioProcessorEditor (TWQuorvaneAudioProcessor& processor,
                                                                juce::AudioProcessorValueTreeState& state) :
    juce::AudioProcessorEditor (processor),
    parameters (state)
{
    // An index into this list is the parameter's plain value when a note name is typed: "1/64 T"
    // is 0, "1/4" is 13 and "2 BARS" is 19.
    syncNoteLabels = {
        "1/64 T", "1/64",  "1/64 D", "1/32 T", "1/32",  "1/32 D", "1/16 T", "1/16",  "1/16 D", "1/8 T",
        "1/8",    "1/8 D", "1/4 T",  "1/4",    "1/4 D", "1/2 T",  "1/2",    "1/2 D", "1 BAR",  "2 BARS"
    };

    // setSize comes last, so the resized() it triggers places controls that are already set up.
    initializeControls();
    setSize (800, 500);
}

TWQuorvaneAudioProcessorEditor::~TWQuorvaneAudioProcessorEditor()
{
    // Cleared while both the components and the look-and-feel objects still exist. JUCE asserts
    // when a look-and-feel is destroyed while a component still refers to it.
    for (auto& placement : layout())
        placement.component->setLookAndFeel (nullptr);

    // A slider destroyed in the middle of a drag ends that drag from its own
    // destructor, after the labels its callbacks write to are gone.
    for (auto& control : controls())
    {
        auto& slider = this->*control.slider;
        slider.onDragStart = nullptr;
        slider.onValueChange = nullptr;
        slider.onDragEnd = nullptr;
    }
}

// A function-local static that holds only id references and member pointers, so one table serves
// every editor instance. Rotate and echo each have a fixed row and a free row with the same
// bounds; updateSyncVisibility shows one of each pair. Changing the row count means changing the
// 19 here and in the declaration, and the 40 in layout().
const std::array<TWQuorvaneAudioProcessorEditor::Control, 19>& TWQuorvaneAudioProcessorEditor::controls()
{
    using E = TWQuorvaneAudioProcessorEditor;
    using G = ControlGroup;
    using R = ValueTextRule;

    // clang-format off
    static const std::array<Control, 19> table { {
        // clang-format off
        { ParameterIds::rotateFixed, "ROTATE", G::bigKnob,          R::noteName,               true,  &E::rotateFixedSlider, &E::rotateFixedAttachment, &E::rotateFixedLabel, {  55, 100, 100, 100 }, {  56, 207, 100, 20 } },
        { ParameterIds::rotateFree,  "ROTATE", G::bigKnob,          R::time,                   false, &E::rotateFreeSlider,  &E::rotateFreeAttachment,  &E::rotateFreeLabel,  {  55, 100, 100, 100 }, {  56, 207, 100, 20 } },
        { ParameterIds::shape,       "SHAPE",  G::bigKnob,          R::percentageWithZeroText, false, &E::shapeSlider,       &E::shapeAttachment,       &E::shapeLabel,       { 155, 200, 100, 100 }, { 157, 308, 100, 20 } },
        { ParameterIds::space,       "SPACE",  G::bigKnob,          R::percentage,             false, &E::spaceSlider,       &E::spaceAttachment,       &E::spaceLabel,       { 544, 200, 100, 100 }, { 545, 308, 100, 20 } },
        { ParameterIds::echoFixed,   "ECHO",   G::bigKnob,          R::noteName,               true,  &E::echoFixedSlider,   &E::echoFixedAttachment,   &E::echoFixedLabel,   { 644, 100, 100, 100 }, { 645, 207, 100, 20 } },
        { ParameterIds::echoFree,    "ECHO",   G::bigKnob,          R::time,                   false, &E::echoFreeSlider,    &E::echoFreeAttachment,    &E::echoFreeLabel,    { 644, 100, 100, 100 }, { 645, 207, 100, 20 } },
        { ParameterIds::gainColor,   "COLOR",  G::smallKnob,        R::percentage,             false, &E::gainColorSlider,   &E::gainColorAttachment,   &E::gainColorLabel,   {  61, 376,  37,  37 }, {  46, 414,  70, 20 } },
        { ParameterIds::gainMix,     "MIX",    G::smallKnob,        R::percentage,             false, &E::gainMixSlider,     &E::gainMixAttachment,     &E::gainMixLabel,     { 113, 376,  37,  37 }, {  98, 414,  70, 20 } },
        { ParameterIds::filterFreq,  "FREQ",   G::smallKnob,        R::frequency,              false, &E::filterFreqSlider,  &E::filterFreqAttachment,  &E::filterFreqLabel,  { 208, 376,  37,  37 }, { 193, 414,  70, 20 } },
        { ParameterIds::filterMix,   "MIX",    G::smallKnob,        R::percentage,             false, &E::filterMixSlider,   &E::filterMixAttachment,   &E::filterMixLabel,   { 260, 376,  37,  37 }, { 245, 414,  70, 20 } },
        { ParameterIds::widthPan,    "PAN",    G::smallKnob,        R::percentageWithZeroText, false, &E::widthPanSlider,    &E::widthPanAttachment,    &E::widthPanLabel,    { 356, 376,  37,  37 }, { 341, 414,  70, 20 } },
        { ParameterIds::widthMix,    "MIX",    G::smallKnob,        R::percentageWithZeroText, false, &E::widthMixSlider,    &E::widthMixAttachment,    &E::widthMixLabel,    { 407, 376,  37,  37 }, { 392, 414,  70, 20 } },
        { ParameterIds::bendRange,   "RANGE",  G::smallKnob,        R::percentage,             false, &E::bendRangeSlider,   &E::bendRangeAttachment,   &E::bendRangeLabel,   { 503, 376,  37,  37 }, { 488, 414,  70, 20 } },
        { ParameterIds::bendMix,     "MIX",    G::smallKnob,        R::percentage,             false, &E::bendMixSlider,     &E::bendMixAttachment,     &E::bendMixLabel,     { 554, 376,  37,  37 }, { 539, 414,  70, 20 } },
        { ParameterIds::sliceTime,   "TIME",   G::smallKnob,        R::time,                   false, &E::sliceTimeSlider,   &E::sliceTimeAttachment,   &E::sliceTimeLabel,   { 650, 376,  37,  37 }, { 635, 414,  70, 20 } },
        { ParameterIds::sliceMix,    "MIX",    G::smallKnob,        R::percentage,             false, &E::sliceMixSlider,    &E::sliceMixAttachment,    &E::sliceMixLabel,    { 701, 376,  37,  37 }, { 686, 414,  70, 20 } },
        { ParameterIds::input,       "IN",     G::horizontalSlider, R::level,                  false, &E::inputSlider,       &E::inputAttachment,       &E::inputLabel,       {  16, 455, 178,  15 }, {  56, 473, 100, 20 } },
        { ParameterIds::mix,         "MIX",    G::horizontalSlider, R::percentage,             false, &E::mixSlider,         &E::mixAttachment,         &E::mixLabel,         { 311, 455, 178,  15 }, { 350, 473, 100, 20 } },
        { ParameterIds::output,      "OUT",    G::horizontalSlider, R::level,                  false, &E::outputSlider,      &E::outputAttachment,      &E::outputLabel,      { 605, 455, 178,  15 }, { 645, 473, 100, 20 } },
        // clang-format on
    } };
    // clang-format on

    return table;
}

// Each of the 19 controls gives a slider and a label (38), and each of the two free rows adds its
// sync button, for 40. The jassert catches a table whose size no longer matches.
std::array<TWQuorvaneAudioProcessorEditor::Placement, 40> TWQuorvaneAudioProcessorEditor::layout()
{
    std::array<Placement, 40> placements;
    size_t next = 0;

    for (size_t row = 0; row < controls().size(); ++row)
    {
        const auto& control = controls()[row];
        placements[next++] = { &(this->*control.slider), control.sliderBounds };
        placements[next++] = { &(this->*control.label), control.labelBounds };

        // Rows are matched by the address of the id object that parameterId refers to, not by
        // comparing strings.
        if (&control.parameterId == &ParameterIds::rotateFree)
            placements[next++] = { &rotateSyncButton, { 84, 234, 50, 20 } };
        else if (&control.parameterId == &ParameterIds::echoFree)
            placements[next++] = { &echoSyncButton, { 673, 234, 50, 20 } };
    }

    jassert (next == placements.size());
    return placements;
}

void TWQuorvaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Taken from the cache at every paint rather than kept: the editor holds no decoded
    // 25 MB image of its own, and all open editors share one.
    const auto skin =
        juce::ImageCache::getFromMemory (BinaryData::Quorvane_Skin_png, BinaryData::Quorvane_Skin_pngSize);

    // If the embedded image fails to decode, nothing is drawn and the background stays unpainted.
    // Otherwise the skin is stretched over the whole editor.
    if (skin.isValid())
        g.drawImage (skin, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, false);
}

// The bounds are fixed pixel rectangles laid out for the 800 by 500 size; they do not scale if the
// editor's size changes.
void TWQuorvaneAudioProcessorEditor::resized()
{
    for (auto& placement : layout())
        placement.component->setBounds (placement.bounds);
}
