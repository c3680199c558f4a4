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
    static const juce::Typeface::Ptr smallLabelTypeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::DMSansRegular_ttf, (size_t) BinaryData::DMSansRegular_ttfSize);
    static const juce::Typeface::Ptr bottomLabelTypeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::DMSansRegular_ttf, (size_t) BinaryData::DMSansRegular_ttfSize);
    static const juce::Typeface::Ptr bigLabelTypeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::DMSansBold_ttf, (size_t) BinaryData::DMSansBold_ttfSize);

    const auto smallLabelFont = labelFont (smallLabelTypeface, 13.0f);
    const auto bottomLabelFont = labelFont (bottomLabelTypeface, 17.0f);
    const auto bigLabelFont = labelFont (bigLabelTypeface, 18.0f);

    const auto setUpToggle = [this] (juce::ToggleButton& toggle)
    {
        toggle.setLookAndFeel (&syncButtonLookAndFeel);
        toggle.setButtonText ("Sync");
        addAndMakeVisible (toggle);
    };

    for (const auto& control : controls())
    {
        auto& slider = this->*control.slider;
        auto& label = this->*control.label;

        switch (control.group)
        {
            case ControlGroup::bigKnob:
                slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
                slider.setLookAndFeel (&largeRotarySliderLookAndFeel);
                break;
            case ControlGroup::smallKnob:
                slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
                slider.setLookAndFeel (&smallRotarySliderLookAndFeel);
                break;
            case ControlGroup::horizontalSlider:
                slider.setLookAndFeel (&horizontalSliderLookAndFeel);
                slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xffffffff));
                slider.setColour (juce::Slider::trackColourId, juce::Colour (0xffffffff));
                break;
        }
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 40, 80);
        addAndMakeVisible (slider);

        label.setText (control.name, juce::dontSendNotification);
        switch (control.group)
        {
            case ControlGroup::bigKnob: label.setFont (bigLabelFont); break;
            case ControlGroup::smallKnob: label.setFont (smallLabelFont); break;
            case ControlGroup::horizontalSlider: label.setFont (bottomLabelFont); break;
        }
        label.setJustificationType (juce::Justification::centred);
        label.setHasFocusOutline (false);
        label.setEditable (true, false, false);
        label.setLookAndFeel (control.group == ControlGroup::smallKnob ? static_cast<juce::LookAndFeel*> (&smallLabelLookAndFeel)
                                                                       : &bigLabelLookAndFeel);
        addAndMakeVisible (label);

        if (&control.parameterId == &ParameterIds::rotateFree)
            setUpToggle (rotateSyncButton);
        else if (&control.parameterId == &ParameterIds::echoFree)
            setUpToggle (echoSyncButton);
    }
}
