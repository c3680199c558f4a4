#include "editor/EditorControls.h"
#include "processor/NumberText.h"

#include <cmath>

// A label shows its control's name at rest and the parameter's value while the slider
// is dragged or the label is edited. Every text set here goes without notification, so
// a label's text-change callback only ever sees text the user confirmed.

juce::String TWQuorvaneAudioProcessorEditor::valueText (const Control& control) const
{
    return ::valueText (control.rule, parameters.getRawParameterValue (control.parameterId)->load(), syncNoteLabels);
}

void TWQuorvaneAudioProcessorEditor::showValueText (const Control& control)
{
    (this->*control.label).setText (valueText (control), juce::dontSendNotification);
}

void TWQuorvaneAudioProcessorEditor::showValueTextWhileMouseIsDown (const Control& control)
{
    // Automation, restored state and typed values move the slider too; only the user's
    // own drag shows the value.
    if ((this->*control.slider).isMouseButtonDown())
        showValueText (control);
}

void TWQuorvaneAudioProcessorEditor::showName (const Control& control)
{
    (this->*control.label).setText (control.name, juce::dontSendNotification);
}

juce::String& TWQuorvaneAudioProcessorEditor::openingTextOf (const Control& control)
{
    return labelEditorOpeningTexts[(size_t) (&control - controls().data())];
}

void TWQuorvaneAudioProcessorEditor::prepareLabelEditor (const Control& control)
{
    auto& opening = openingTextOf (control);
    opening = valueText (control);

    if (auto* editor = (this->*control.label).getCurrentTextEditor())
    {
        editor->setInputRestrictions (longestLabelEntry);
        editor->setText (opening, true);
        editor->setHighlightedRegion ({ 0, opening.length() });
    }
}

void TWQuorvaneAudioProcessorEditor::applyTypedValue (const Control& control)
{
    auto& label = this->*control.label;
    const auto text = label.getText();

    // Escape on a note-value label, or the name typed back in.
    if (text == control.name)
        return;

    // The editor's opening text confirmed as it was: the user typed nothing, so the
    // parameter keeps whatever value it has by now, even one the host set during the
    // edit. Read back, the text would also be wrong whenever it is scaled ("1.20 s" is
    // 1200 ms, "1.50 kHz" 1500 Hz).
    if (text == openingTextOf (control))
    {
        showName (control);
        return;
    }

    auto* parameter = parameters.getParameter (control.parameterId);
    float value = 0.0f;

    if (control.readsNoteName)
    {
        const auto index = syncNoteLabels.indexOf (text);
        if (index < 0)
            return; // stays in the label, so the user sees what was not taken

        value = (float) index;
    }
    else
    {
        // Only the leading number counts; a unit after it is ignored.
        value = (float) leadingNumber (text);

        // "nan" reads as a number that snapping and normalising let through, and the
        // parameter state would hand it on to the audio; such text is dropped.
        if (std::isnan (value))
        {
            showName (control);
            return;
        }
    }

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    showName (control);
}
