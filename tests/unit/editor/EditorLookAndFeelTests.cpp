/*
 * Checks the editor's custom look-and-feel classes by painting real JUCE sliders and toggle
 * buttons into images and testing the brightness of chosen pixels. Each test attaches one look and
 * feel and renders onto a black background with the shared render helper. It then compares points
 * placed by angle and distance from a knob centre, or at fixed pixel coordinates. Thresholds leave
 * a wide margin so anti-aliasing does not decide a result, and every test detaches the look and
 * feel before the component goes.
 */
#include "EditorTestSupport.h"

using namespace editortest;
using Editor = TWQuorvaneAudioProcessorEditor;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Brightest channel value in the 2 x 2 pixels around a point, so a check does not
// hinge on which pixel an anti-aliased edge falls into.
int brightnessNear (const juce::Image& image, juce::Point<float> p)
{
    // Flooring p minus half a pixel picks the 2 x 2 block whose pixel centres surround p. For
    // (18.5, 19.5) it gives x0 = 18 and y0 = 19, so columns 18 to 19 and rows 19 to 20 are read.
    // Pixels outside the image are skipped, and a point with none inside returns 0.
    const int x0 = (int) std::floor (p.x - 0.5f), y0 = (int) std::floor (p.y - 0.5f);
    int result = 0;
    for (int y = y0; y <= y0 + 1; ++y)
        for (int x = x0; x <= x0 + 1; ++x)
            if (image.getBounds().contains (x, y))
                result = std::max (result, brightness (image, x, y));
    return result;
}

// Angles follow JUCE's convention of radians clockwise from twelve o'clock, so 1.2 pi lands down
// and to the left of the centre, and 2.8 pi (the same as 0.8 pi) down and to the right.
juce::Point<float> along (juce::Point<float> centre, float angle, float distance)
{
    return centre.getPointOnCircumference (distance, angle);
}

// Wraps a square rotary slider with no text box and a 0 to 1 range, so the painted knob fills the
// whole image; the look and feel passed in must outlive the fixture.
struct KnobFixture
{
    explicit KnobFixture (juce::LookAndFeel& lookAndFeel, int size, double value)
    {
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 40, 80);
        slider.setRange (0.0, 1.0);
        slider.setValue (value);
        slider.setLookAndFeel (&lookAndFeel);
        slider.setBounds (0, 0, size, size);
    }
    // Detaches the look and feel so the slider holds no pointer to it once the fixture goes.
    ~KnobFixture() { slider.setLookAndFeel (nullptr); }

    juce::Slider slider;
};
} // namespace

TEST (EditorLookAndFeel, SmallKnobDrawsOnlyAThinWhitePointerBarAtItsAngle)
{
    struct Case
    {
        double value;
        float pointsTo, awayFrom;
    };
    // Seven o'clock at the minimum, five o'clock at the maximum.
    const Case cases[] = { { 0.0, 1.2f * pi, 2.8f * pi }, { 1.0, 2.8f * pi, 1.2f * pi } };

    Editor::SmallRotarySliderLookAndFeel lookAndFeel;
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("value " + std::to_string (c.value));
        KnobFixture knob (lookAndFeel, 37, c.value);
        const auto image = render (knob.slider);

        // The centre is one pixel below the middle of the 37-pixel square; the bar runs
        // from about 3.6 to 18.1 pixels out.
        const juce::Point<float> centre { 18.5f, 19.5f };
        // All four distances lie inside the bar's span, and 17.5 is close to its outer end.
        for (const float distance : { 5.0f, 10.0f, 15.0f, 17.5f })
            EXPECT_GT (brightnessNear (image, along (centre, c.pointsTo, distance)), 200)
                << "on the bar at " << distance;

        // 1.5 pixels out is inside the empty gap before the bar starts.
        EXPECT_LT (brightnessNear (image, along (centre, c.pointsTo, 1.5f)), 40) << "gap at the centre";
        // Ten pixels out on the opposite side must be dark, so no track or second mark is drawn
        // there.
        EXPECT_LT (brightnessNear (image, along (centre, c.awayFrom, 10.0f)), 40) << "nothing at the other end";
        // Steps 10 pixels along the bar, then 3 pixels at right angles to it; that point must be
        // dark, which bounds the bar's width.
        EXPECT_LT (brightnessNear (image, along (along (centre, c.pointsTo, 10.0f), c.pointsTo + 0.5f * pi, 3.0f)), 40)
            << "the bar is thin";
    }
}

TEST (EditorLookAndFeel, LargeKnobShowsOnlyTheWhiteValueDot)
{
    Editor::LargeRotarySliderLookAndFeel lookAndFeel;
    // At value 0 the dot should sit at the minimum angle, 1.2 pi, 36 pixels from the centre of the
    // 100-pixel square.
    KnobFixture knob (lookAndFeel, 100, 0.0);
    const auto image = render (knob.slider);

    const juce::Point<float> centre { 50.0f, 50.0f };
    EXPECT_GT (brightnessNear (image, along (centre, 1.2f * pi, 36.0f)), 240) << "the dot at the minimum";
    // Twelve o'clock and the maximum angle at the same radius must stay dark, so no value arc or
    // track ring is drawn.
    EXPECT_LT (brightnessNear (image, along (centre, 0.0f, 36.0f)), 10) << "no arc at the top";
    EXPECT_LT (brightnessNear (image, along (centre, 2.8f * pi, 36.0f)), 10) << "no arc at the end";
}

TEST (EditorLookAndFeel, HorizontalSliderHasAGreyTrackAWhiteValueLineAndAWhiteThumb)
{
    Editor::HorizontalSliderLookAndFeel lookAndFeel;
    juce::Slider slider;
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 40, 80);
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    slider.setColour (juce::Slider::trackColourId, juce::Colours::white);
    slider.setRange (0.0, 1.0);
    slider.setLookAndFeel (&lookAndFeel);
    slider.setBounds (0, 0, 178, 15);

    // The track runs from x 15 to 163 at y 7.5: inset by the thumb radius at both ends.
    slider.setValue (0.0);
    {
        const auto image = render (slider);
        EXPECT_GT (brightness (image, 15, 7), 240) << "thumb centred on the left end";
        // Pixel 9 is 6 pixels left of the thumb centre and still white, while pixel 4 is dark,
        // which puts the thumb's left edge between them.
        EXPECT_GT (brightness (image, 9, 7), 240) << "thumb is 15 pixels across";
        EXPECT_LT (brightness (image, 4, 7), 20);
        for (const int x : { 40, 100, 160 })
        {
            // The track must read about 0x8a with equal red and blue, a neutral grey, even though
            // the thumb and track colours on the slider are white.
            const auto c = pixel (image, x, 7);
            EXPECT_NEAR (c.r, 0x8a, 6) << "grey track at x " << x;
            EXPECT_EQ (c.r, c.b);
        }
        // From x 30 rightwards nothing may exceed the grey level, so at value 0 no white value
        // line is drawn past the thumb.
        EXPECT_LE (maxBrightness (image, { 30, 0, 148, 15 }), 0x8a + 2) << "no white beyond the thumb";
        // Rows 0 to 4 and 10 to 14 between x 30 and 159 must be dark, so the track lies within
        // rows 5 to 9.
        EXPECT_LT (maxBrightness (image, { 30, 0, 130, 5 }), 20) << "the track is 2 pixels high";
        EXPECT_LT (maxBrightness (image, { 30, 10, 130, 5 }), 20);
    }

    slider.setValue (1.0);
    {
        const auto image = render (slider);
        EXPECT_GT (brightness (image, 163, 7), 240) << "thumb centred on the right end";
        // Counts pixels on row 7 between the two track ends that fall below white; at value 1 none
        // of the 149 may.
        int greyLeft = 0;
        for (int x = 15; x <= 163; ++x)
            greyLeft += brightness (image, x, 7) < 240 ? 1 : 0;
        EXPECT_EQ (greyLeft, 0) << "the white value line covers the grey track";
    }

    slider.setLookAndFeel (nullptr);
}

TEST (EditorLookAndFeel, SyncTogglesShowTheirOwnStateWhateverOrderTheyArePaintedIn)
{
    // Both toggles share one look and feel, so painting them in both orders shows whether state
    // from one paint leaks into the next.
    Editor::SyncButtonLookAndFeel lookAndFeel;
    juce::ToggleButton on, off;
    for (auto* toggle : { &on, &off })
    {
        toggle->setLookAndFeel (&lookAndFeel);
        toggle->setButtonText ("Sync");
        toggle->setBounds (0, 0, 50, 20);
    }
    on.setToggleState (true, juce::dontSendNotification);

    const auto expectOn = [] (const juce::Image& image)
    {
        // Pixel (5, 6) lies inside the indicator circle, and the text is sought in the region to
        // its right.
        EXPECT_GT (brightness (image, 5, 6), 240) << "filled white disc";
        EXPECT_GT (maxBrightness (image, { 15, 0, 35, 15 }), 235) << "white text";
    };
    const auto expectOff = [] (const juce::Image& image)
    {
        EXPECT_LT (brightness (image, 5, 6), 30) << "no disc inside the ring";
        // The ring shows in the two leftmost columns at rows 4 to 5, and nothing in the indicator
        // area may be brighter than the grey.
        EXPECT_GT (maxBrightness (image, { 0, 4, 2, 6 }), 50) << "grey ring";
        EXPECT_LE (maxBrightness (image, { 0, 0, 12, 14 }), 0x8a + 2) << "the ring is grey, not white";
        const auto text = maxBrightness (image, { 15, 0, 35, 15 });
        // Off text must be clearly visible, above 100, yet no brighter than the grey level.
        EXPECT_GT (text, 100) << "grey text";
        EXPECT_LE (text, 0x8a + 2) << "grey text";
    };

    {
        SCOPED_TRACE ("on painted first");
        const auto first = render (on);
        const auto second = render (off);
        expectOn (first);
        expectOff (second);
    }
    {
        SCOPED_TRACE ("off painted first");
        const auto first = render (off);
        const auto second = render (on);
        expectOff (first);
        expectOn (second);
    }

    // Disabled: the circle keeps full strength and only the text is dimmed.
    on.setEnabled (false);
    {
        SCOPED_TRACE ("disabled");
        const auto image = render (on);
        EXPECT_GT (brightness (image, 5, 6), 240);
        // Disabled text peaks near 128, about half of full white, while the disc stays bright.
        EXPECT_NEAR (maxBrightness (image, { 15, 0, 35, 15 }), 128, 8);
    }

    on.setLookAndFeel (nullptr);
    off.setLookAndFeel (nullptr);
}
