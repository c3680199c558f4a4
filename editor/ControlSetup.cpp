#include "editor/EditorControls.h"

#include <BinaryData.h>

namespace
{
juce::Font labelFont (const juce::Typeface::Ptr& typeface, float height)
{
    juce::Font font { juce::FontOptions (typeface) };
    font.setHeight (height);
    font.setExtraKerningFactor (0.1f);
    return font;
}
} // namespace

void TWQuorvaneAudioProcessorEditor::initializeControls()
{
    // Made once per process and shared by every editor that follows. The small and the
    // bottom labels get separate typeface objects from the same data.
    static const juce::Typeface::Ptr smallLabelTypeface = juce::Typeface::createSystemTypefaceFor (
        BinaryData::DMSansRegular_ttf, (size_t) BinaryData::DMSansRegular_ttfSize);
    static const juce::Typeface::Ptr bottomLabelTypeface = juce::Typeface::createSystemTypefaceFor (
        BinaryData::DMSansRegular_ttf, (size_t) BinaryData::DMSansRegular_ttfSize);
    static const juce::Typeface::Ptr bigLabelTypeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::DMSansBold_ttf, (size_t) BinaryData::DMSansBold_ttfSize);

    const auto smallLabelFont = labelFont (smallLabelTypeface, 13.0f);
    const auto bottomLabelFont = labelFont (bottomLabelTypeface, 17.0f);
    const auto bigLabelFont = labelFont (bigLabelTypeface, 18.0f);

    const auto setUpSyncToggle = [this] (juce::ToggleButton& toggle, std::unique_ptr<ButtonAttachment>& attachment,
                                         const juce::String& syncParameterId, juce::Slider& fixedSlider,
                                         juce::Slider& freeSlider, juce::Label& fixedLabel, juce::Label& freeLabel)
    {
        toggle.setLookAndFeel (&syncButtonLookAndFeel);
        toggle.setButtonText ("Sync");
        toggle.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        toggle.setClickingTogglesState (true);
        addAndMakeVisible (toggle);
        attachment = std::make_unique<ButtonAttachment> (parameters, syncParameterId, toggle);

        updateSyncVisibility (syncParameterId, fixedSlider, freeSlider, fixedLabel, freeLabel);

        // Runs after every toggle change (the attachment has already set the parameter
        // by then) but also on every hover and press; the visibility follows the
        // parameter, so the extra calls change nothing.
        toggle.onStateChange = [this, &syncParameterId, &fixedSlider, &freeSlider, &fixedLabel, &freeLabel]
        { updateSyncVisibility (syncParameterId, fixedSlider, freeSlider, fixedLabel, freeLabel); };
    };

    for (const auto& control : controls())
    {
        auto& slider = this->*control.slider;
        auto& label = this->*control.label;

        if (control.group == ControlGroup::horizontalSlider)
        {
            slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 40, 80);
            slider.setLookAndFeel (&horizontalSliderLookAndFeel);
            slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xffffffff));
            slider.setColour (juce::Slider::trackColourId, juce::Colour (0xffffffff));
        }
        else
        {
            slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            slider.setLookAndFeel (control.group == ControlGroup::bigKnob
                                       ? static_cast<juce::LookAndFeel*> (&largeRotarySliderLookAndFeel)
                                       : &smallRotarySliderLookAndFeel);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 40, 80);
        }
        slider.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (slider);

        // The attachment's first update of the slider comes before any callback exists.
        this->*control.attachment = std::make_unique<SliderAttachment> (parameters, control.parameterId, slider);
        slider.onDragStart = [this, &control] { showValueText (control); };
        slider.onValueChange = [this, &control] { showValueTextWhileMouseIsDown (control); };
        slider.onDragEnd = [this, &control] { showName (control); };

        label.setText (control.name, juce::dontSendNotification);
        switch (control.group)
        {
            case ControlGroup::bigKnob: label.setFont (bigLabelFont); break;
            case ControlGroup::smallKnob: label.setFont (smallLabelFont); break;
            case ControlGroup::horizontalSlider: label.setFont (bottomLabelFont); break;
        }
        label.setJustificationType (juce::Justification::centred);
        label.setHasFocusOutline (false);
        // One click opens the editor; leaving it by any means but Escape keeps the text.
        label.setEditable (true, false, false);
        label.setLookAndFeel (control.group == ControlGroup::smallKnob
                                  ? static_cast<juce::LookAndFeel*> (&smallLabelLookAndFeel)
                                  : &bigLabelLookAndFeel);
        addAndMakeVisible (label);

        label.onEditorShow = [this, &control] { prepareLabelEditor (control); };

        // Note-value labels read their text whenever the editor closes; after Escape that
        // is the label's own unchanged text, which the name check or the note lookup turns away.
        if (control.readsNoteName)
            label.onEditorHide = [this, &control] { applyTypedValue (control); };
        else
            label.onTextChange = [this, &control] { applyTypedValue (control); };

        if (&control.parameterId == &ParameterIds::rotateFree)
            setUpSyncToggle (rotateSyncButton, rotateSyncAttachment, ParameterIds::rotateSync, rotateFixedSlider,
                             rotateFreeSlider, rotateFixedLabel, rotateFreeLabel);
        else if (&control.parameterId == &ParameterIds::echoFree)
            setUpSyncToggle (echoSyncButton, echoSyncAttachment, ParameterIds::echoSync, echoFixedSlider,
                             echoFreeSlider, echoFixedLabel, echoFreeLabel);
    }
}

void TWQuorvaneAudioProcessorEditor::updateSyncVisibility (const juce::String& syncParameterId,
                                                           juce::Slider& fixedSlider, juce::Slider& freeSlider,
                                                           juce::Label& fixedLabel, juce::Label& freeLabel)
{
    // The parameter decides, not the toggle. It is read from the parameter object rather
    // than the parameter state's raw copy: a parameter tells its listeners in reverse
    // order of registration, so when the host changes it on this thread the attachment
    // flips the toggle, and runs this, before the raw copy has been updated.
    auto* parameter = parameters.getParameter (syncParameterId);
    const bool synced = parameter->convertFrom0to1 (parameter->getValue()) > 0.5f;

    fixedSlider.setVisible (synced);
    freeSlider.setVisible (! synced);
    fixedLabel.setVisible (synced);
    freeLabel.setVisible (! synced);
}
