/*
 * Custom drawing for the editor's knobs, linear sliders, sync toggles and editable labels. Each
 * look-and-feel class writes its colour ids in its constructor, and the draw overrides read them
 * back through findColour, so changing a colour rarely means touching the drawing code. The sync
 * toggle's look-and-feel also carries state between calls: drawTickBox rewrites the text colour,
 * and drawToggleButton, which calls drawTickBox first, reads that colour back when it draws the
 * text. Label editors are centred, filled and drawn without an outline by the shared helpers in
 * the anonymous namespace.
 */
#include "editor/PluginEditor.h"

#include <BinaryData.h>

namespace
{
const juce::Colour white { 0xffffffff };
const juce::Colour transparentWhite { 0x00ffffff };
// Opaque grey, parsed from an ARGB hex string. It serves as the linear track background, the
// tick-box ring and the text colour of an unticked toggle.
const juce::Colour midGrey = juce::Colour::fromString ("FF8a8a8a");

// Rotary and linear drawing below read their colours from these ids, so the knobs
// show nothing but their pointer.
void setKnobColours (juce::LookAndFeel& lookAndFeel)
{
    lookAndFeel.setColour (juce::Slider::thumbColourId, white);
    lookAndFeel.setColour (juce::Slider::rotarySliderOutlineColourId, transparentWhite);
    lookAndFeel.setColour (juce::Slider::rotarySliderFillColourId, transparentWhite);
}

// White text on a transparent background with no outline, both at rest and while editing, so the
// label sits directly on the skin.
void setLabelColours (juce::LookAndFeel& lookAndFeel)
{
    lookAndFeel.setColour (juce::Label::textColourId, white);
    lookAndFeel.setColour (juce::Label::outlineColourId, transparentWhite);
    lookAndFeel.setColour (juce::Label::backgroundColourId, transparentWhite);
    lookAndFeel.setColour (juce::Label::outlineWhenEditingColourId, transparentWhite);
}

void fillLabelEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& textEditor)
{
    // A label's editor is created without a justification; setting it here makes the
    // first paint re-lay the text centred, and later paints find nothing to change.
    textEditor.setJustification (juce::Justification::centred);
    // The fill takes the text editor's own background colour id, not a label colour.
    g.setColour (textEditor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRect (0, 0, width, height);
}
} // namespace

//==============================================================================
TWQuorvaneAudioProcessorEditor::LargeRotarySliderLookAndFeel::LargeRotarySliderLookAndFeel() { setKnobColours (*this); }

//==============================================================================
TWQuorvaneAudioProcessorEditor::SmallRotarySliderLookAndFeel::SmallRotarySliderLookAndFeel() { setKnobColours (*this); }

void TWQuorvaneAudioProcessorEditor::SmallRotarySliderLookAndFeel::drawRotarySlider (
    juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle,
    float rotaryEndAngle, juce::Slider&)
{
    // Integer halves on purpose: a 37-pixel knob gets the radius of a 36-pixel one
    // while its centre stays at 18.5.
    const auto radius = (float) (juce::jmin (width / 2, height / 2) * (double) 0.85f);
    // Linear interpolation between the two end angles: a proportion of 0 gives rotaryStartAngle, 1
    // gives rotaryEndAngle, and 0.5 the angle halfway between them.
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // The pointer is built around the origin, pointing up (negative y). It is rotated there first
    // and only then translated, so it turns about the knob's centre and not about the component's
    // corner.
    juce::Path pointer;
    const auto barWidth = 0.1f * radius;
    // For a 37-pixel knob: radius is 18 * 0.85 = 15.3 and the bar is 1.53 wide. Its top sits at
    // -15.3 - 2.8 = -18.1 and it is 14.535 long, so it runs from y -18.1 to about -3.57. It
    // reaches 2.8 pixels beyond the radius and stops short of the centre.
    pointer.addRoundedRectangle (-barWidth * 0.5f, (float) (-(double) radius - 2.8), barWidth, 0.95f * radius, 0.2f,
                                 0.2f);

    // One pixel below the geometric centre, where the ring in the skin sits.
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (
        (float) x + (float) width * 0.5f, (float) y + (float) height * 0.5f + 1.0f));
    // A constant colour rather than thumbColourId, so a thumb colour set on one slider does not
    // change this pointer.
    g.setColour (white);
    g.fillPath (pointer);
}

//==============================================================================
TWQuorvaneAudioProcessorEditor::HorizontalSliderLookAndFeel::HorizontalSliderLookAndFeel()
{
    // The track colour is not set here; ControlSetup sets trackColourId and thumbColourId on each
    // horizontal slider. A component's own colour is found before its look-and-feel's.
    setColour (juce::Slider::thumbColourId, white);
    setColour (juce::Slider::backgroundColourId, midGrey);
}

int TWQuorvaneAudioProcessorEditor::HorizontalSliderLookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    // Used as the thumb's diameter when drawing, and by the slider layout as the inset
    // at both ends of the track.
    return 15;
}

// The stock linear drawing with the track width fixed at 2 pixels instead of following
// the slider's thickness.
void TWQuorvaneAudioProcessorEditor::HorizontalSliderLookAndFeel::drawLinearSlider (
    juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos,
    juce::Slider::SliderStyle style, juce::Slider& slider)
{
    using juce::Slider;

    // Bar styles keep the stock filled-rectangle drawing and return before any track or thumb is
    // drawn.
    if (slider.isBar())
    {
        g.setColour (slider.findColour (Slider::trackColourId));
        g.fillRect (slider.isHorizontal() ? juce::Rectangle<float> ((float) x, (float) y + 0.5f, sliderPos - (float) x,
                                                                    (float) height - 1.0f)
                                          : juce::Rectangle<float> ((float) x + 0.5f, sliderPos, (float) width - 1.0f,
                                                                    (float) y + ((float) height - sliderPos)));
        drawLinearSliderOutline (g, x, y, width, height, style, slider);
        return;
    }

    const auto isTwoVal = style == Slider::TwoValueVertical || style == Slider::TwoValueHorizontal;
    const auto isThreeVal = style == Slider::ThreeValueVertical || style == Slider::ThreeValueHorizontal;
    // The rounded caps reach one pixel (half the stroke width) past each end point.
    const auto trackWidth = 2.0f;
    const juce::PathStrokeType trackStroke { trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };

    // A horizontal track runs from the left edge to the right edge along the vertical centre. A
    // vertical one runs from the bottom up, so a value track grows from the minimum end. For x 0,
    // y 0, width 178 and height 15, the track runs from (0, 7.5) to (178, 7.5).
    const juce::Point<float> startPoint (slider.isHorizontal() ? (float) x : (float) x + (float) width * 0.5f,
                                         slider.isHorizontal() ? (float) y + (float) height * 0.5f
                                                               : (float) (height + y));
    const juce::Point<float> endPoint (slider.isHorizontal() ? (float) (width + x) : startPoint.x,
                                       slider.isHorizontal() ? startPoint.y : (float) y);

    juce::Path backgroundTrack;
    backgroundTrack.startNewSubPath (startPoint);
    backgroundTrack.lineTo (endPoint);
    g.setColour (slider.findColour (Slider::backgroundColourId));
    g.strokePath (backgroundTrack, trackStroke);

    // thumbPoint is set only for three-value styles and is read only under isThreeVal.
    juce::Point<float> minPoint, maxPoint, thumbPoint;

    if (isTwoVal || isThreeVal)
    {
        minPoint = { slider.isHorizontal() ? minSliderPos : (float) width * 0.5f,
                     slider.isHorizontal() ? (float) height * 0.5f : minSliderPos };

        if (isThreeVal)
            thumbPoint = { slider.isHorizontal() ? sliderPos : (float) width * 0.5f,
                           slider.isHorizontal() ? (float) height * 0.5f : sliderPos };

        maxPoint = { slider.isHorizontal() ? maxSliderPos : (float) width * 0.5f,
                     slider.isHorizontal() ? (float) height * 0.5f : maxSliderPos };
    }
    else
    {
        // A single-value slider fills from the track start up to the current position.
        const auto kx = slider.isHorizontal() ? sliderPos : ((float) x + (float) width * 0.5f);
        const auto ky = slider.isHorizontal() ? ((float) y + (float) height * 0.5f) : sliderPos;

        minPoint = startPoint;
        maxPoint = { kx, ky };
    }

    // 15 is used as the thumb's diameter, so the drawn thumb has a radius of 7.5.
    const auto thumbWidth = getSliderThumbRadius (slider);

    juce::Path valueTrack;
    valueTrack.startNewSubPath (minPoint);
    valueTrack.lineTo (isThreeVal ? thumbPoint : maxPoint);
    g.setColour (slider.findColour (Slider::trackColourId));
    g.strokePath (valueTrack, trackStroke);

    // Two-value styles have no middle thumb, only the two pointers drawn below.
    if (! isTwoVal)
    {
        g.setColour (slider.findColour (Slider::thumbColourId));
        g.fillEllipse (juce::Rectangle<float> ((float) thumbWidth, (float) thumbWidth)
                           .withCentre (isThreeVal ? thumbPoint : maxPoint));
    }

    if (isTwoVal || isThreeVal)
    {
        // With a 15-pixel-high horizontal slider, 0.4 * 15 = 6, so sr is clamped to trackWidth, 2.
        const auto sr = juce::jmin (trackWidth, (slider.isHorizontal() ? (float) height : (float) width) * 0.4f);
        const auto pointerColour = slider.findColour (Slider::thumbColourId);

        if (slider.isHorizontal())
        {
            // jmax and jmin keep each pointer inside the slider's bounds on the cross axis.
            drawPointer (g, minSliderPos - sr, juce::jmax (0.0f, (float) y + (float) height * 0.5f - trackWidth * 2.0f),
                         trackWidth * 2.0f, pointerColour, 2);
            drawPointer (g, maxSliderPos - trackWidth,
                         juce::jmin ((float) (y + height) - trackWidth * 2.0f, (float) y + (float) height * 0.5f),
                         trackWidth * 2.0f, pointerColour, 4);
        }
        else
        {
            drawPointer (g, juce::jmax (0.0f, (float) x + (float) width * 0.5f - trackWidth * 2.0f),
                         minSliderPos - trackWidth, trackWidth * 2.0f, pointerColour, 1);
            drawPointer (g, juce::jmin ((float) (x + width) - trackWidth * 2.0f, (float) x + (float) width * 0.5f),
                         maxSliderPos - sr, trackWidth * 2.0f, pointerColour, 3);
        }
    }
}

//==============================================================================
TWQuorvaneAudioProcessorEditor::SyncButtonLookAndFeel::SyncButtonLookAndFeel()
{
    // In drawTickBox, tickDisabledColourId serves as the ring colour in every state, not only when
    // the button is disabled.
    setColour (juce::ToggleButton::tickColourId, white);
    setColour (juce::ToggleButton::tickDisabledColourId, midGrey);
    setColour (juce::ToggleButton::textColourId, white);
}

void TWQuorvaneAudioProcessorEditor::SyncButtonLookAndFeel::drawToggleButton (juce::Graphics& g,
                                                                              juce::ToggleButton& button,
                                                                              bool shouldDrawButtonAsHighlighted,
                                                                              bool shouldDrawButtonAsDown)
{
    // For a 20-pixel-high button: min(15, 15) * 1.1 = 16.5, and y is (20 - 16.5) / 2 = 1.75.
    // drawTickBox ignores the width and height it is passed, so only that y offset takes effect.
    const auto tickWidth = juce::jmin ((float) button.getHeight() * 0.75f, 15.0f) * 1.1f;

    // Sets the text colour for this button's state; both toggles share this object, so
    // the colour must be rewritten before every text is drawn.
    drawTickBox (g, button, 0.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // This reads the colour that drawTickBox has just written.
    g.setColour (button.findColour (juce::ToggleButton::textColourId));

    // Created on the first paint of any toggle and then shared by every toggle for the rest of the
    // process.
    static const juce::Typeface::Ptr syncButtonTypeface = juce::Typeface::createSystemTypefaceFor (
        BinaryData::DMSansRegular_ttf, (size_t) BinaryData::DMSansRegular_ttfSize);

    juce::Font syncButtonFont { juce::FontOptions (syncButtonTypeface) };
    syncButtonFont.setHeight (14.0f);
    syncButtonFont.setBold (false);
    // Widens the glyphs by ten percent without changing their height.
    syncButtonFont.setHorizontalScale (1.1f);
    g.setFont (syncButtonFont);

    // Only the text is dimmed; the tick box was drawn before this point at full opacity.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // The text starts 15 pixels in, clear of the 10-pixel circle, and 3 pixels up from the
    // button's top.
    g.drawFittedText (button.getButtonText(), juce::Rectangle<int> (15, -3, button.getWidth(), button.getHeight()),
                      juce::Justification::centredLeft, 1);
}

// Always a 10 by 10 circle at (x, y). The size, enabled, highlight and down arguments are ignored,
// so hovering or pressing changes nothing here.
void TWQuorvaneAudioProcessorEditor::SyncButtonLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component,
                                                                         float x, float y, float, float, bool ticked,
                                                                         bool, bool, bool)
{
    const juce::Rectangle<float> circle { x, y, 10.0f, 10.0f };

    g.setColour (component.findColour (juce::ToggleButton::tickDisabledColourId));
    g.drawEllipse (circle, 1.0f);

    // The fill covers the ring drawn just above, so a ticked box is a solid white dot.
    if (ticked)
    {
        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        g.fillEllipse (circle);
        setColour (juce::ToggleButton::textColourId, white);
    }
    else
    {
        // The write goes to the shared look-and-feel, not to the button, and so affects whichever
        // toggle is drawn next until it is rewritten.
        setColour (juce::ToggleButton::textColourId, midGrey);
    }
}

//==============================================================================
TWQuorvaneAudioProcessorEditor::LabelLookAndFeel::LabelLookAndFeel() { setLabelColours (*this); }

// Every label editor using this look-and-feel is centred and filled by the shared helper.
void TWQuorvaneAudioProcessorEditor::LabelLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width,
                                                                                 int height,
                                                                                 juce::TextEditor& textEditor)
{
    fillLabelEditorBackground (g, width, height, textEditor);
}

// Left empty so an editing label shows no outline, matching the transparent
// outlineWhenEditingColourId set above.
void TWQuorvaneAudioProcessorEditor::LabelLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int,
                                                                              juce::TextEditor&)
{}
