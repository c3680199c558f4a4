#include "EditorTestSupport.h"

#include <BinaryData.h>

#include <malloc.h>

using namespace editortest;

namespace
{
enum class Kind
{
    slider,
    label,
    toggle
};

struct Placement
{
    Kind kind;
    juce::Rectangle<int> bounds;
    const char* text; // label name or button text
};

// Every control in the order the editor adds them, where a user sees it.
// clang-format off
const Placement expectedLayout[] = {
    { Kind::slider, { 55, 100, 100, 100 }, "" },  { Kind::label, { 56, 207, 100, 20 }, "ROTATE" },
    { Kind::slider, { 55, 100, 100, 100 }, "" },  { Kind::label, { 56, 207, 100, 20 }, "ROTATE" },
    { Kind::toggle, { 84, 234, 50, 20 }, "Sync" },
    { Kind::slider, { 155, 200, 100, 100 }, "" }, { Kind::label, { 157, 308, 100, 20 }, "SHAPE" },
    { Kind::slider, { 544, 200, 100, 100 }, "" }, { Kind::label, { 545, 308, 100, 20 }, "SPACE" },
    { Kind::slider, { 644, 100, 100, 100 }, "" }, { Kind::label, { 645, 207, 100, 20 }, "ECHO" },
    { Kind::slider, { 644, 100, 100, 100 }, "" }, { Kind::label, { 645, 207, 100, 20 }, "ECHO" },
    { Kind::toggle, { 673, 234, 50, 20 }, "Sync" },
    { Kind::slider, { 61, 376, 37, 37 }, "" },    { Kind::label, { 46, 414, 70, 20 }, "COLOR" },
    { Kind::slider, { 113, 376, 37, 37 }, "" },   { Kind::label, { 98, 414, 70, 20 }, "MIX" },
    { Kind::slider, { 208, 376, 37, 37 }, "" },   { Kind::label, { 193, 414, 70, 20 }, "FREQ" },
    { Kind::slider, { 260, 376, 37, 37 }, "" },   { Kind::label, { 245, 414, 70, 20 }, "MIX" },
    { Kind::slider, { 356, 376, 37, 37 }, "" },   { Kind::label, { 341, 414, 70, 20 }, "PAN" },
    { Kind::slider, { 407, 376, 37, 37 }, "" },   { Kind::label, { 392, 414, 70, 20 }, "MIX" },
    { Kind::slider, { 503, 376, 37, 37 }, "" },   { Kind::label, { 488, 414, 70, 20 }, "RANGE" },
    { Kind::slider, { 554, 376, 37, 37 }, "" },   { Kind::label, { 539, 414, 70, 20 }, "MIX" },
    { Kind::slider, { 650, 376, 37, 37 }, "" },   { Kind::label, { 635, 414, 70, 20 }, "TIME" },
    { Kind::slider, { 701, 376, 37, 37 }, "" },   { Kind::label, { 686, 414, 70, 20 }, "MIX" },
    { Kind::slider, { 16, 455, 178, 15 }, "" },   { Kind::label, { 56, 473, 100, 20 }, "IN" },
    { Kind::slider, { 311, 455, 178, 15 }, "" },  { Kind::label, { 350, 473, 100, 20 }, "MIX" },
    { Kind::slider, { 605, 455, 178, 15 }, "" },  { Kind::label, { 645, 473, 100, 20 }, "OUT" },
};
// clang-format on

bool near (Rgb actual, Rgb expected, int tolerance)
{
    return std::abs (actual.r - expected.r) <= tolerance && std::abs (actual.g - expected.g) <= tolerance
           && std::abs (actual.b - expected.b) <= tolerance;
}

juce::Image paintSkinOnly (juce::Component& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    editor.paint (g);
    return image;
}
} // namespace

TEST (EditorWindow, OpensAtFixedSizeWithEveryControlWhereTheLayoutPutsIt)
{
    EditorSession session;
    auto& editor = *session.editor;
    editor.setVisible (true);

    EXPECT_EQ (editor.getWidth(), 800);
    EXPECT_EQ (editor.getHeight(), 500);
    EXPECT_FALSE (editor.isResizable());

    ASSERT_EQ (editor.getNumChildComponents(), (int) std::size (expectedLayout));
    for (int i = 0; i < editor.getNumChildComponents(); ++i)
    {
        SCOPED_TRACE ("child " + std::to_string (i));
        auto* child = editor.getChildComponent (i);
        const auto& expected = expectedLayout[i];
        EXPECT_EQ (child->getBounds(), expected.bounds);

        switch (expected.kind)
        {
            case Kind::slider: EXPECT_NE (dynamic_cast<juce::Slider*> (child), nullptr); break;
            case Kind::label:
                ASSERT_NE (dynamic_cast<juce::Label*> (child), nullptr);
                EXPECT_EQ (dynamic_cast<juce::Label*> (child)->getText(), expected.text);
                break;
            case Kind::toggle:
                ASSERT_NE (dynamic_cast<juce::ToggleButton*> (child), nullptr);
                EXPECT_EQ (dynamic_cast<juce::ToggleButton*> (child)->getButtonText(), expected.text);
                break;
        }
    }

    // The small-knob labels overlap; the right-hand one lies on top and gets the press.
    EXPECT_EQ (editor.getComponentAt (105, 420), &labelOf (editor, gainMix));
    EXPECT_EQ (editor.getComponentAt (251, 420), &labelOf (editor, filterMix));
}

TEST (EditorWindow, PaintsTheWholeSkinAtAQuarterOfItsSize)
{
    const auto skin =
        juce::ImageCache::getFromMemory (BinaryData::Quorvane_Skin_png, BinaryData::Quorvane_Skin_pngSize);
    ASSERT_TRUE (skin.isValid());
    EXPECT_EQ (skin.getWidth(), 3200);
    EXPECT_EQ (skin.getHeight(), 2000);
    {
        const juce::Image::BitmapData pixels (skin, juce::Image::BitmapData::readOnly);
        int translucent = 0;
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                translucent += pixels.getPixelColour (x, y).getAlpha() != 255 ? 1 : 0;
        EXPECT_EQ (translucent, 0);
    }

    EditorSession session;
    const auto image = paintSkinOnly (*session.editor);

    const Rgb blue { 18, 147, 188 }, orange { 204, 123, 15 };
    EXPECT_PRED3 (near, pixel (image, 105, 150), blue, 4) << "rotate disc";
    EXPECT_PRED3 (near, pixel (image, 205, 250), blue, 4) << "shape disc";
    EXPECT_PRED3 (near, pixel (image, 594, 250), orange, 4) << "space disc";
    EXPECT_PRED3 (near, pixel (image, 694, 150), orange, 4) << "echo disc";

    // A white ring fills each small-knob square, around a dark face.
    for (const int left : { 61, 113, 208, 260, 356, 407, 503, 554, 650, 701 })
    {
        SCOPED_TRACE ("small knob at x " + std::to_string (left));
        const int midY = 376 + 18;
        EXPECT_GT (maxBrightness (image, { left, midY, 3, 1 }), 220) << "left edge of the ring";
        EXPECT_GT (maxBrightness (image, { left + 34, midY, 3, 1 }), 220) << "right edge of the ring";
        EXPECT_GT (maxBrightness (image, { left + 18, 376, 1, 3 }), 220) << "top of the ring";
        EXPECT_LT (maxBrightness (image, { left + 8, midY - 6, 20, 12 }), 90) << "face inside the ring";
    }

    // White captions in their band above each knob pair, and nothing white just
    // above or below it.
    for (const int centre : { 105, 252, 400, 547, 694 })
    {
        SCOPED_TRACE ("caption centred on x " + std::to_string (centre));
        EXPECT_GT (maxBrightness (image, { centre - 12, 349, 24, 10 }), 230);
        EXPECT_LT (maxBrightness (image, { centre - 30, 340, 60, 7 }), 90);
        EXPECT_LT (maxBrightness (image, { centre - 30, 361, 60, 10 }), 90);
    }
}

TEST (EditorWindow, LabelTypefacesAreMadeOnceAndSharedByLaterEditors)
{
    EditorSession first;
    EditorSession second;

    const auto face = [] (EditorSession& session, Row row)
    { return labelOf (*session.editor, row).getFont().getTypefacePtr(); };

    EXPECT_EQ (face (first, shape), face (second, shape));
    EXPECT_EQ (face (first, gainColor), face (second, gainColor));
    EXPECT_EQ (face (first, mix), face (second, mix));

    // Same kind of label, same typeface; the small and the bottom labels keep
    // separate objects made from the same regular face.
    EXPECT_EQ (face (first, rotateFixed), face (first, echoFree));
    EXPECT_EQ (face (first, gainColor), face (first, sliceMix));
    EXPECT_EQ (face (first, input), face (first, output));
    EXPECT_NE (face (first, gainColor), face (first, mix));
    EXPECT_EQ (face (first, gainColor)->getName(), face (first, mix)->getName());
    EXPECT_NE (face (first, shape)->getStyle(), face (first, gainColor)->getStyle());
}

TEST (EditorLifecycle, ClosingWhileAKnobIsDraggedOrALabelIsEditedLeavesNothingBehind)
{
    // Freed memory gets overwritten, so a callback that reaches a destroyed control
    // reads garbage instead of stale values that happen to look right.
    mallopt (M_PERTURB, 0xa5);

    TWQuorvaneAudioProcessor processor;
    Mouse mouse;
    juce::Typeface::Ptr bigFace, smallFace;
    int bigFaceUsers = 0, smallFaceUsers = 0;

    for (int cycle = 0; cycle < 6; ++cycle)
    {
        SCOPED_TRACE ("cycle " + std::to_string (cycle));
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        showOnDesktop (*editor);

        if (cycle == 0)
        {
            bigFace = labelOf (*editor, shape).getFont().getTypefacePtr();
            smallFace = labelOf (*editor, gainMix).getFont().getTypefacePtr();
        }

        if (cycle % 2 == 0)
        {
            auto& knob = sliderOf (*editor, cycle == 2 ? space : shape);
            mouse.press (knob);
            mouse.dragTo (knob, knob.getLocalBounds().getCentre().toFloat().translated (0.0f, -30.0f));
            ASSERT_TRUE (knob.isMouseButtonDown());
        }
        else
        {
            auto& label = labelOf (*editor, cycle == 3 ? gainMix : space);
            mouse.click (label);
            ASSERT_TRUE (label.isBeingEdited());
            typeText (*editor->getPeer(), "12");
        }

        editor.reset();
        mouse.release();
        pumpMessages (20);

        if (cycle == 1)
        {
            // By now the framework's font caches hold what they keep; every editor after
            // this must give back all it takes.
            bigFaceUsers = bigFace->getReferenceCount();
            smallFaceUsers = smallFace->getReferenceCount();
        }
    }

    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
    EXPECT_EQ (bigFace->getReferenceCount(), bigFaceUsers);
    EXPECT_EQ (smallFace->getReferenceCount(), smallFaceUsers);

    // Nothing still listens to the parameters on behalf of a closed editor: a change now
    // would reach any attachment left behind through freed memory (which the perturbed
    // allocator above fills with garbage, and the AddressSanitizer build reports as a use
    // after free). The changes themselves must all land, and a new editor must show them.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (0.25f);
    pumpMessages (20);

    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (parameter->getValue(), ranged->convertTo0to1 (ranged->convertFrom0to1 (0.25f)))
            << parameter->getName (64);
    }

    std::unique_ptr<juce::AudioProcessorEditor> reopened (processor.createEditorIfNeeded());
    ASSERT_NE (reopened, nullptr);
    for (int row = 0; row < numRows; ++row)
    {
        auto& knob = sliderOf (*reopened, (Row) row);
        const auto* parameter = processor.parameters.getParameter (parameterIdOf ((Row) row));
        EXPECT_NEAR (knob.valueToProportionOfLength (knob.getValue()), parameter->getValue(), 1.0e-4)
            << parameterIdOf ((Row) row);
    }
    reopened.reset();
    pumpMessages (20);
    mallopt (M_PERTURB, 0);
}

// Opens the editor in a real window, lets the window system paint it and saves what
// the X server shows as editor-window.png in the test's working folder, for a person
// to look at. The window must show what the editor renders.
TEST (EditorWindow, ShowsThePanelInARealWindow)
{
    EditorSession session;
    session.showOnDesktop();
    pumpMessages (300);
    session.peer().performAnyPendingRepaintsNow();
    pumpMessages (200);

    const auto shot = captureWindowFromServer (session.peer(), 800, 500);
    ASSERT_TRUE (shot.isValid()) << "could not read the window back from the X server";

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile ("editor-window.png");
    file.deleteFile();
    {
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, stream));
    }
    std::cout << "screenshot: " << file.getFullPathName() << std::endl;

    const auto expected = render (*session.editor);
    double difference = 0.0;
    for (int y = 0; y < 500; ++y)
    {
        for (int x = 0; x < 800; ++x)
        {
            const auto a = pixel (shot, x, y), b = pixel (expected, x, y);
            difference += std::abs (a.r - b.r) + std::abs (a.g - b.g) + std::abs (a.b - b.b);
        }
    }
    EXPECT_LT (difference / (800.0 * 500.0 * 3.0), 2.0);
    EXPECT_PRED3 (near, pixel (shot, 594, 250), (Rgb { 204, 123, 15 }), 6);
}
