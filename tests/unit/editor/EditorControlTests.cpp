/*
 * Drives the editor through a desktop window with synthetic mouse, key and focus events from
 * EditorTestSupport, and checks what the labels show and what the parameters and the host receive.
 * A label normally shows its control's name; a drag shows the live value text, and a click opens a
 * label editor whose entry is parsed and snapped into range or, for note labels, matched against
 * note names. An edit ends by Return, focus loss or a click elsewhere, and Escape discards it.
 * HostListener records every parameter change the processor announces, and most actions are
 * followed by pumpMessages before anything is checked.
 */
#include "EditorTestSupport.h"

#include <cmath>
#include <thread>

using namespace editortest;

namespace
{
// What the host hears from the processor.
struct HostListener : juce::AudioProcessorListener
{
    // Every announced change is kept in order as (parameter index, new value); tests clear the
    // list before the step they check.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
    {
        changes.push_back ({ index, newValue });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<std::pair<int, float>> changes;
};

// An open editor window with keyboard focus, a mouse and a host watching.
class EditorControls : public ::testing::Test
{
protected:
    // gtest builds a new fixture for every test, so each starts from its own session and an empty
    // change list.
    void SetUp() override
    {
        session.processor.addListener (&host);
        session.showOnDesktop();
    }

    // A failed ASSERT can end a test with the mouse button still down; releasing here leaves no
    // drag open when the listener is detached.
    void TearDown() override
    {
        mouse.release();
        session.processor.removeListener (&host);
    }

    juce::Component& editor() { return *session.editor; }
    juce::Slider& slider (Row row) { return sliderOf (editor(), row); }
    juce::Label& label (Row row) { return labelOf (editor(), row); }

    // Maps a parameter ID to the index the listener reports, to count changes to one parameter.
    int indexOf (const juce::String& parameterId)
    {
        return session.processor.parameters.getParameter (parameterId)->getParameterIndex();
    }

    // Opens the label's editor with a click, as a user does.
    void openEditor (Row row)
    {
        mouse.click (label (row));
        pumpMessages();
        ASSERT_TRUE (label (row).isBeingEdited()) << parameterIdOf (row);
    }

    // Replaces the selected value text with the given text.
    void typeOver (const juce::String& text)
    {
        if (text.isEmpty())
            pressKey (session.peer(), juce::KeyPress::backspaceKey);
        else
            typeText (session.peer(), text);
    }

    void typeAndConfirm (Row row, const juce::String& text)
    {
        ASSERT_NO_FATAL_FAILURE (openEditor (row));
        typeOver (text);
        pressKey (session.peer(), juce::KeyPress::returnKey);
        pumpMessages();
        ASSERT_FALSE (label (row).isBeingEdited());
    }

    juce::Point<float> centreOf (juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }

    EditorSession session;
    Mouse mouse;
    HostListener host;
};

// True only when the first control shows and the second is hidden, the state a sync pair must be
// in.
bool isVisibleOnly (juce::Component& shown, juce::Component& hidden)
{
    return shown.isVisible() && ! hidden.isVisible();
}
} // namespace

TEST_F (EditorControls, EveryKnobAndSliderHasNoTextBoxAndAPointingHand)
{
    // Casting the index to Row takes the rows to run from 0 to numRows - 1 without gaps.
    for (int row = 0; row < numRows; ++row)
    {
        EXPECT_EQ (slider ((Row) row).getTextBoxPosition(), juce::Slider::NoTextBox) << parameterIdOf ((Row) row);
        EXPECT_TRUE (slider ((Row) row).getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    }
    EXPECT_TRUE (rotateSyncOf (editor()).getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    EXPECT_TRUE (echoSyncOf (editor()).getMouseCursor() == juce::MouseCursor::PointingHandCursor);
}

TEST_F (EditorControls, ADragShowsTheLiveValueTextAndItsEndPutsTheNameBack)
{
    // Sync off makes the free rotate knob the visible one; at 1200 ms it shows "1.20 s", values
    // from 1000 up being shown in seconds.
    session.setValue ("rotateSync", 0.0f);
    auto& knob = slider (rotateFree);
    ASSERT_TRUE (knob.isVisible());

    mouse.press (knob);
    EXPECT_EQ (label (rotateFree).getText(), "1.20 s") << "the drag start shows the value";

    // Dragging 20 pixels up raises the value, and the label shows value / 1000 with two decimals
    // and " s".
    mouse.dragTo (knob, centreOf (knob).translated (0.0f, -20.0f));
    const auto afterFirstMove = session.value (rotateFree);
    EXPECT_GT (afterFirstMove, 1200.0f);
    EXPECT_EQ (label (rotateFree).getText(), juce::String (afterFirstMove / 1000.0f, 2) + " s");

    // The shown text is never read back as a typed value: "1.60 s" read as a number
    // would have set 1.6, raised to 5 ms.
    mouse.dragTo (knob, centreOf (knob).translated (0.0f, -40.0f));
    EXPECT_GT (session.value (rotateFree), afterFirstMove);
    EXPECT_EQ (label (rotateFree).getText(), juce::String (session.value (rotateFree) / 1000.0f, 2) + " s");

    // Automation of another parameter during the drag touches only its own slider.
    session.setValue ("space", 20.0f);
    EXPECT_DOUBLE_EQ (slider (space).getValue(), 20.0);
    EXPECT_EQ (label (space).getText(), "SPACE");
    EXPECT_TRUE (label (rotateFree).getText().endsWith (" s"));

    mouse.release();
    EXPECT_EQ (label (rotateFree).getText(), "ROTATE");

    // Automation while no button is down moves the knob and leaves the name.
    session.setValue ("rotateFree", 300.0f);
    EXPECT_DOUBLE_EQ (knob.getValue(), 300.0);
    EXPECT_EQ (label (rotateFree).getText(), "ROTATE");
}

TEST_F (EditorControls, ShapeAtZeroShowsItsZeroTextWhileDraggedAndInTheEditor)
{
    // Zero shape shows "0 %", while nonzero percentages keep two decimals (see the table below).
    session.setValue ("shape", 0.0f);
    mouse.press (slider (shape));
    EXPECT_EQ (label (shape).getText(), "0 %");
    mouse.release();
    EXPECT_EQ (label (shape).getText(), "SHAPE") << "a click without movement starts and ends a drag";

    ASSERT_NO_FATAL_FAILURE (openEditor (shape));
    EXPECT_EQ (label (shape).getCurrentTextEditor()->getText(), "0 %");
    // Escape closes the editor, so no edit is left open at TearDown.
    pressKey (session.peer(), juce::KeyPress::escapeKey);
    pumpMessages();
}

TEST_F (EditorControls, TheWheelTurnsAKnobAndLeavesTheName)
{
    mouse.wheel (slider (space), centreOf (slider (space)), 0.5f);
    // The check takes space to start at 70; half a wheel step moves it off.
    EXPECT_NE (session.value (space), 70.0f);
    EXPECT_EQ (label (space).getText(), "SPACE");
}

TEST_F (EditorControls, ADoubleClickReturnsAControlToItsDefault)
{
    struct Case
    {
        Row row;
        float moved, defaultValue;
    };
    // Each moved value lies away from its default; the 0.005 tolerance covers the parameter's own
    // snapping.
    const Case cases[] = { { shape, -40.0f, 60.0f }, { filterFreq, 5000.0f, 800.0f }, { mix, 20.0f, 100.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (parameterIdOf (c.row));
        session.setValue (parameterIdOf (c.row), c.moved);
        mouse.doubleClick (slider (c.row), centreOf (slider (c.row)));
        EXPECT_NEAR (session.value (c.row), c.defaultValue, 0.005f);
        EXPECT_EQ (label (c.row).getText(), controlNameOf (c.row)) << "the name, not a value";
    }
}

TEST_F (EditorControls, OneClickOpensTheLabelEditorWithTheValueTextAllSelected)
{
    struct Case
    {
        Row row;
        float value;
        const char* text;
    };
    // One row per control, each with its own rule.
    // clang-format off
    const Case cases[] = {
        { rotateFixed, 18.0f, "1 BAR" },    { rotateFree, 1200.0f, "1.20 s" }, { shape, 0.0f, "0 %" },
        { space, 70.0f, "70.00 %" },        { echoFixed, 10.0f, "1/8" },       { echoFree, 200.0f, "200 ms" },
        { gainColor, 100.0f, "100.00 %" },  { gainMix, 0.0f, "0.00 %" },       { filterFreq, 800.0f, "800.00 Hz" },
        { filterMix, -0.01f, "-0.01 %" },   { widthPan, 0.0f, "0 %" },         { widthMix, 0.0f, "0 %" },
        { bendRange, 50.0f, "50.00 %" },    { bendMix, -25.5f, "-25.50 %" },   { sliceTime, 50.0f, "50 ms" },
        { sliceMix, 0.0f, "0.00 %" },       { input, 0.0f, "0 dB" },           { mix, 100.0f, "100.00 %" },
        { output, -12.0f, "-12.00 dB" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (parameterIdOf (c.row));
        // Free rows need their sync off and fixed rows need it on to be the visible control; every
        // row outside the rotate pair sets echoSync, which rows outside both pairs ignore.
        const bool free = c.row == rotateFree || c.row == echoFree;
        session.setValue (c.row == rotateFree || c.row == rotateFixed ? "rotateSync" : "echoSync", free ? 0.0f : 1.0f);
        session.setValue (parameterIdOf (c.row), c.value);
        // The resting name is read before opening, to check that editing does not replace it.
        const auto name = label (c.row).getText();

        ASSERT_NO_FATAL_FAILURE (openEditor (c.row));
        auto* textEditor = label (c.row).getCurrentTextEditor();
        EXPECT_EQ (textEditor->getText(), c.text);
        // The selection runs from 0 to the text's length, the whole text, so typing replaces all
        // of it.
        EXPECT_EQ (textEditor->getHighlightedRegion(), juce::Range<int> (0, juce::String (c.text).length()));
        EXPECT_EQ (label (c.row).getText(), name) << "the label keeps its name while edited";

        // Justification is checked only after a paint.
        render (label (c.row)); // the first paint centres the typing
        EXPECT_EQ (textEditor->getJustificationType(), juce::Justification::centred);

        // Counted from just before Escape, so the setValue calls above are left out.
        const auto heardBefore = host.changes.size();
        pressKey (session.peer(), juce::KeyPress::escapeKey);
        pumpMessages();
        EXPECT_FALSE (label (c.row).isBeingEdited());
        EXPECT_EQ (label (c.row).getText(), name);
        EXPECT_EQ (host.changes.size(), heardBefore) << "Escape changes nothing";
        EXPECT_NEAR (session.value (c.row), c.value, 0.001f);
    }
}

TEST_F (EditorControls, TypedNumbersAreReadForTheirLeadingNumberAndSnappedIntoRange)
{
    struct Case
    {
        Row row;
        float start;
        const char* typed;
        float expected;
        bool hostHearsIt;
    };
    // clang-format off
    const Case cases[] = {
        { sliceTime,  50.0f,   "250",      200.0f,   true },  // clamped to the range end
        { rotateFree, 1200.0f, "2 s",      5.0f,     true },  // the unit is ignored: 2, raised to the start
        { rotateFree, 1200.0f, "2000",     2000.0f,  true },
        { rotateFree, 1200.0f, "12.5",     13.0f,    true },  // half a step rounds up
        { rotateFree, 1200.0f, "12.49",    12.0f,    true },
        { sliceTime,  50.0f,   "37.5",     38.0f,    true },
        { shape,      60.0f,   "12.345",   12.35f,   true },
        { input,      0.0f,    "3.333",    3.33f,    true },
        { shape,      60.0f,   "abc",      0.0f,     true },  // no number reads as 0
        { shape,      60.0f,   "",         0.0f,     true },
        { filterFreq, 800.0f,  "abc",      20.0f,    true },  // 0, raised to the range start
        { space,      70.0f,   "0,5",      0.0f,     true },  // a comma ends the number
        { mix,        50.0f,   "inf",      100.0f,   true },
        { mix,        50.0f,   "-inf",     0.0f,     true },
        { mix,        50.0f,   "1e9",      100.0f,   true },
        { mix,        50.0f,   "nan",      50.0f,    false }, // not a number never reaches the parameter
        { shape,      60.0f,   "-NaN %",   60.0f,    false },
        { shape,      60.0f,   "SHAPE",    60.0f,    false }, // the control's own name
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (parameterIdOf (c.row)) + " <- \"" + c.typed + "\"");
        // Sync off makes rotateFree the visible rotate control; other rows ignore it.
        session.setValue ("rotateSync", 0.0f);
        session.setValue (parameterIdOf (c.row), c.start);
        const auto name = label (c.row).getText();
        // Cleared after the start value is set, so only the typed entry's changes are counted.
        host.changes.clear();

        ASSERT_NO_FATAL_FAILURE (typeAndConfirm (c.row, c.typed));

        // Each range snaps to its own step with halves rounding up: "12.5" on rotateFree gives 13,
        // "12.345" on shape gives 12.35.
        EXPECT_NEAR (session.value (c.row), c.expected, 0.0001f);
        EXPECT_FALSE (std::isnan (session.value (c.row)));
        EXPECT_NEAR (slider (c.row).getValue(), c.expected, 0.0001) << "the slider follows";
        EXPECT_EQ (label (c.row).getText(), name) << "numeric labels always return to their name";

        const auto index = indexOf (parameterIdOf (c.row));
        // Counts only changes to this row's parameter; a refused entry, such as "nan", must give
        // none.
        const auto heard = std::count_if (host.changes.begin(), host.changes.end(),
                                          [index] (auto& change) { return change.first == index; });
        EXPECT_EQ (heard > 0, c.hostHearsIt);
        // No announced value of any parameter may be NaN, including parameters the entry did not
        // target.
        for (auto& change : host.changes)
            EXPECT_FALSE (std::isnan (change.second));
    }
}

// The editor opens with the value text, scaled to seconds or kilohertz from 1000 on;
// confirming it unchanged keeps the value it shows rather than reading "1.20" as 1.2 ms.
TEST_F (EditorControls, ConfirmingTheOpeningTextUnchangedKeepsTheValue)
{
    struct Case
    {
        Row row;
        float value;
    };
    const Case cases[] = { { rotateFree, 1200.0f }, { echoFree, 800.0f },     { echoFree, 1999.0f },
                           { filterFreq, 1500.0f }, { filterFreq, 1234.56f }, { input, -3.5f },
                           { shape, 45.0f },        { widthPan, 0.0f } };

    // Both pairs are set to free, so rotateFree and echoFree are visible; the other rows ignore
    // sync.
    session.setValue ("rotateSync", 0.0f);
    session.setValue ("echoSync", 0.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (parameterIdOf (c.row)) + " at " + juce::String (c.value));
        session.setValue (parameterIdOf (c.row), c.value);
        // Read back after setValue, so it already includes any snapping by the parameter.
        const auto before = session.value (c.row);
        host.changes.clear();

        ASSERT_NO_FATAL_FAILURE (openEditor (c.row));
        pressKey (session.peer(), juce::KeyPress::returnKey);
        pumpMessages();

        // Read as typed, the "1.23 kHz" that 1234.56 Hz opens with would give 1.23, raised to the
        // range start of 20; nothing is set, so the earlier value stays.
        EXPECT_NEAR (session.value (c.row), before, 0.006f);
        EXPECT_TRUE (host.changes.empty()) << "nothing was typed, so nothing is set";
        EXPECT_EQ (label (c.row).getText(), controlNameOf (c.row));
    }
}

// The host may move a parameter while its label editor is open. Confirming the opening
// text untouched, by any of the three ways an edit ends, leaves the host's value; text
// the user typed is read as always, even text that matches the value shown by now.
TEST_F (EditorControls, AValueTheHostSetsDuringAnEditStaysUnlessTheUserTypedSomething)
{
    // The three ways an edit is committed; Escape, which discards it, is covered separately.
    enum class Ending
    {
        returnKey,
        focusLoss,
        clickElsewhere
    };
    struct Case
    {
        Row row;
        float atOpening;
        const char* openingText;
        float hostSets;
        const char* typed; // nullptr: the opening text is confirmed untouched
        Ending ending;
        float expected;
    };
    // clang-format off
    const Case cases[] = {
        { rotateFree,  1200.0f, "1.20 s",   1300.0f, nullptr,  Ending::returnKey,      1300.0f },
        { rotateFree,  1200.0f, "1.20 s",    300.0f, nullptr,  Ending::clickElsewhere,  300.0f },
        { filterFreq,  1500.0f, "1.50 kHz", 2500.0f, nullptr,  Ending::returnKey,      2500.0f },
        { filterFreq,  1500.0f, "1.50 kHz",  600.0f, nullptr,  Ending::focusLoss,       600.0f },
        { echoFree,     800.0f, "800 ms",   1500.0f, nullptr,  Ending::clickElsewhere, 1500.0f },
        { input,         -3.5f, "-3.50 dB",    6.0f, nullptr,  Ending::returnKey,         6.0f },
        { shape,         45.0f, "45.00 %",   -20.0f, nullptr,  Ending::focusLoss,       -20.0f },
        { rotateFixed,   18.0f, "1 BAR",      13.0f, nullptr,  Ending::returnKey,        13.0f },
        { echoFixed,     10.0f, "1/8",        16.0f, nullptr,  Ending::clickElsewhere,   16.0f },
        { echoFixed,     10.0f, "1/8",         4.0f, nullptr,  Ending::focusLoss,         4.0f },
        { rotateFree,  1200.0f, "1.20 s",   1300.0f, "2500",   Ending::returnKey,      2500.0f },
        { rotateFree,  1200.0f, "1.20 s",   1300.0f, "1.30 s", Ending::returnKey,         5.0f }, // 1.3, raised to the start
        { filterFreq,  1500.0f, "1.50 kHz", 2500.0f, "900 Hz", Ending::focusLoss,       900.0f },
        { input,         -3.5f, "-3.50 dB",    6.0f, "-3.5",   Ending::clickElsewhere,   -3.5f },
        { echoFixed,     10.0f, "1/8",        16.0f, "1/4",    Ending::returnKey,        13.0f },
        { rotateFixed,   18.0f, "1 BAR",      13.0f, "1/4",    Ending::focusLoss,        13.0f },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        static const char* const endings[] = { "Return", "focus loss", "a click elsewhere" };
        SCOPED_TRACE (juce::String (parameterIdOf (c.row)) + " <- " + (c.typed != nullptr ? c.typed : "(untouched)")
                      + ", then " + endings[(int) c.ending]);
        // Sync is set so the row under test is the visible one; rows outside both pairs see both
        // pairs free.
        session.setValue ("rotateSync", c.row == rotateFixed ? 1.0f : 0.0f);
        session.setValue ("echoSync", c.row == echoFixed ? 1.0f : 0.0f);
        session.setValue (parameterIdOf (c.row), c.atOpening);
        const auto name = label (c.row).getText();

        ASSERT_NO_FATAL_FAILURE (openEditor (c.row));
        EXPECT_EQ (label (c.row).getCurrentTextEditor()->getText(), c.openingText);

        // The host moves the value after the editor opened with the old text; the list is cleared
        // afterwards, so only what the ending sets is counted.
        session.setValue (parameterIdOf (c.row), c.hostSets);
        host.changes.clear();

        if (c.typed != nullptr)
            typeOver (c.typed);

        switch (c.ending)
        {
            case Ending::returnKey:
                pressKey (session.peer(), juce::KeyPress::returnKey);
                pumpMessages();
                break;
            case Ending::focusLoss:
                // Losing focus ends the edit; focus and front are restored so the next case can
                // open a label with a click.
                session.peer().handleFocusLoss();
                pumpMessages();
                session.peer().handleFocusGain();
                editor().toFront (true);
                pumpMessages();
                break;
            case Ending::clickElsewhere:
                // A panel point clear of every control, so the click ends the edit and moves
                // nothing.
                mouse.click (editor(), { 400.0f, 30.0f }); // the panel, away from every control
                pumpMessages();
                break;
        }

        EXPECT_FALSE (label (c.row).isBeingEdited());
        // "1.30 s" matches the text 1300 would show now, yet as typed text it reads as 1.3, below
        // the 5 ms start, so 5.
        EXPECT_NEAR (session.value (c.row), c.expected, 0.0001f);
        EXPECT_NEAR (slider (c.row).getValue(), c.expected, 0.0001);
        // Typing "1/4" over rotateFixed gives 13, the host's own value, and the host still hears
        // it because it was typed.
        EXPECT_EQ (host.changes.empty(), c.typed == nullptr) << "the host hears only typed values";
        EXPECT_EQ (label (c.row).getText(), name);
    }
}

// However much is pasted or typed, the editor holds a bounded text, and confirming it
// reads that text as any other.
TEST_F (EditorControls, ALabelEditorTakesABoundedNumberOfCharacters)
{
    // The label editor holds at most this many characters; the pasted number has 200001.
    constexpr int bound = TWQuorvaneAudioProcessorEditor::longestLabelEntry;
    const auto longNumber = "3" + juce::String::repeatedString ("0", 200000);

    session.setValue ("sliceTime", 50.0f);
    ASSERT_NO_FATAL_FAILURE (openEditor (sliceTime));
    auto* textEditor = label (sliceTime).getCurrentTextEditor();

    juce::SystemClipboard::copyTextToClipboard (longNumber);
    // Command-V pastes over the all-selected opening text.
    session.peer().handleKeyPress (juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ (textEditor->getTotalNumChars(), bound) << "the paste replaced the selected value text";
    EXPECT_TRUE (textEditor->getText() == longNumber.substring (0, bound)) << "its first characters";

    typeText (session.peer(), "12");
    EXPECT_EQ (textEditor->getTotalNumChars(), bound) << "typing at the end adds nothing";

    pressKey (session.peer(), juce::KeyPress::returnKey);
    pumpMessages();
    // A number with bound digits is far past 200 ms, the range end.
    EXPECT_EQ (session.value (sliceTime), 200.0f) << "a huge number, clamped to the range end";
    EXPECT_EQ (label (sliceTime).getText(), "TIME");

    // Typed one key at a time, into an emptied editor of a note label, which keeps the
    // text it refuses: that text is bounded too.
    session.setValue ("echoSync", 1.0f);
    ASSERT_NO_FATAL_FAILURE (openEditor (echoFixed));
    // bound repeats of the four-character "1/4 " make four times the bound; the editor keeps the
    // first bound characters.
    typeOver (juce::String::repeatedString ("1/4 ", bound));
    EXPECT_EQ (label (echoFixed).getCurrentTextEditor()->getTotalNumChars(), bound);
    pressKey (session.peer(), juce::KeyPress::returnKey);
    pumpMessages();
    EXPECT_TRUE (label (echoFixed).getText() == juce::String::repeatedString ("1/4 ", bound).substring (0, bound))
        << "the refused text, as far as it was taken";
    EXPECT_EQ (session.value (echoFixed), 10.0f);
}

TEST_F (EditorControls, NoteLabelsTakeOnlyNoteNamesAndKeepWhatTheyRefuse)
{
    struct Case
    {
        Row row;
        const char* typed;
        float expected;
        const char* labelAfter;
    };
    // clang-format off
    const Case cases[] = {
        { echoFixed, "1/4", 13.0f, "ECHO" },
        { echoFixed, "2 BARS", 19.0f, "ECHO" },
        { echoFixed, "1/64 T", 0.0f, "ECHO" },
        { rotateFixed, "1 bar", 18.0f, "1 bar" },   // wrong case
        { rotateFixed, " 1/4", 18.0f, " 1/4" },     // leading blank
        { rotateFixed, "13", 18.0f, "13" },         // numbers are not note names
        { rotateFixed, "ROTATE", 18.0f, "ROTATE" }, // the control's own name
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (parameterIdOf (c.row)) + " <- \"" + c.typed + "\"");
        // Both fixed values are reset each case; sync is on from the start, so the fixed controls
        // are visible.
        session.setValue ("rotateFixed", 18.0f);
        session.setValue ("echoFixed", 10.0f);
        mouse.click (slider (c.row)); // puts the name back after a refused entry
        host.changes.clear();

        ASSERT_NO_FATAL_FAILURE (typeAndConfirm (c.row, c.typed));
        // Accepted names set the note value: "1/4" gives 13, "2 BARS" 19, "1/64 T" 0.
        EXPECT_EQ (session.value (c.row), c.expected);
        EXPECT_EQ (label (c.row).getText(), c.labelAfter);
        // The host hears a change only when the entry is accepted, which the label shows by
        // returning to ECHO.
        EXPECT_EQ (host.changes.empty(), juce::String (c.labelAfter) != "ECHO");
    }

    // A refused text stays until the next drag of the knob ends.
    mouse.press (slider (rotateFixed));
    // The drag start shows the current value text, 1 BAR for 18, in place of the refused text.
    EXPECT_EQ (label (rotateFixed).getText(), "1 BAR");
    mouse.release();
    EXPECT_EQ (label (rotateFixed).getText(), "ROTATE");

    // Escape leaves note labels alone too.
    ASSERT_NO_FATAL_FAILURE (openEditor (echoFixed));
    typeOver ("1/2");
    pressKey (session.peer(), juce::KeyPress::escapeKey);
    pumpMessages();
    EXPECT_EQ (session.value (echoFixed), 10.0f);
    EXPECT_EQ (label (echoFixed).getText(), "ECHO");
}

TEST_F (EditorControls, TypedTextIsKeptWhenTheEditorLosesFocusOrTheUserClicksElsewhere)
{
    // Return is covered above; these are the other two ways a label editor commits.
    ASSERT_NO_FATAL_FAILURE (openEditor (space));
    typeOver ("25");
    session.peer().handleFocusLoss(); // the window loses the keyboard focus
    pumpMessages();
    EXPECT_FALSE (label (space).isBeingEdited());
    EXPECT_EQ (session.value (space), 25.0f);
    EXPECT_EQ (label (space).getText(), "SPACE");

    // Focus is given back so the next openEditor click reaches the label.
    session.peer().handleFocusGain();
    editor().toFront (true);
    pumpMessages();

    // A press on a knob first applies the typed text, then starts that knob's drag.
    ASSERT_NO_FATAL_FAILURE (openEditor (space));
    typeOver ("40");
    mouse.press (slider (shape));
    pumpMessages();
    EXPECT_FALSE (label (space).isBeingEdited());
    EXPECT_EQ (session.value (space), 40.0f);
    EXPECT_EQ (label (space).getText(), "SPACE");
    // Shape's value text at its value of 60, shown because its drag started.
    EXPECT_EQ (label (shape).getText(), "60.00 %") << "the knob's drag began";
    mouse.release();
    EXPECT_EQ (label (shape).getText(), "SHAPE");
}

TEST_F (EditorControls, SyncTogglesSwapTheFixedAndFreeControls)
{
    auto& rotateToggle = rotateSyncOf (editor());
    auto& echoToggle = echoSyncOf (editor());

    EXPECT_TRUE (isVisibleOnly (slider (rotateFixed), slider (rotateFree)));
    EXPECT_TRUE (isVisibleOnly (label (rotateFixed), label (rotateFree)));
    EXPECT_TRUE (isVisibleOnly (slider (echoFixed), slider (echoFree)));
    EXPECT_TRUE (isVisibleOnly (label (echoFixed), label (echoFree)));
    // Rotate starts synced, so its toggle is on.
    EXPECT_TRUE (rotateToggle.getToggleState());

    // Hovering and pressing without releasing change nothing.
    mouse.moveTo (rotateToggle, centreOf (rotateToggle));
    mouse.press (rotateToggle);
    EXPECT_EQ (session.value ("rotateSync"), 1.0f);
    EXPECT_TRUE (isVisibleOnly (slider (rotateFixed), slider (rotateFree)));
    // Releasing the held button on the panel, away from the toggle, is not a click on it.
    mouse.dragTo (editor(), { 400.0f, 30.0f });
    mouse.release(); // outside the toggle: no click
    EXPECT_EQ (session.value ("rotateSync"), 1.0f);
    EXPECT_TRUE (isVisibleOnly (slider (rotateFixed), slider (rotateFree)));

    // A click swaps the pair within the same click.
    mouse.click (rotateToggle);
    EXPECT_EQ (session.value ("rotateSync"), 0.0f);
    EXPECT_TRUE (isVisibleOnly (slider (rotateFree), slider (rotateFixed)));
    EXPECT_TRUE (isVisibleOnly (label (rotateFree), label (rotateFixed)));
    EXPECT_EQ (label (rotateFree).getText(), "ROTATE");
    EXPECT_TRUE (isVisibleOnly (slider (echoFixed), slider (echoFree))) << "the echo pair is left alone";

    // The hidden controls stay attached.
    session.setValue ("rotateFixed", 4.0f);
    EXPECT_DOUBLE_EQ (slider (rotateFixed).getValue(), 4.0);

    mouse.click (rotateToggle);
    EXPECT_EQ (session.value ("rotateSync"), 1.0f);
    EXPECT_TRUE (isVisibleOnly (slider (rotateFixed), slider (rotateFree)));

    // The host switching sync off, from the message thread and from its own thread.
    session.setValue ("echoSync", 0.0f);
    EXPECT_FALSE (echoToggle.getToggleState());
    EXPECT_TRUE (isVisibleOnly (slider (echoFree), slider (echoFixed)));
    EXPECT_TRUE (isVisibleOnly (label (echoFree), label (echoFixed)));

    std::thread hostThread ([this] { session.setValue ("echoSync", 1.0f); });
    hostThread.join();
    // The editor's response to a change from another thread is checked only after messages are
    // pumped.
    pumpMessages (50);
    EXPECT_TRUE (echoToggle.getToggleState());
    EXPECT_TRUE (isVisibleOnly (slider (echoFixed), slider (echoFree)));
}

TEST (EditorSyncAtOpening, ANewEditorShowsThePairTheSyncParametersChoose)
{
    TWQuorvaneAudioProcessor processor;
    // rotateSync is set before any editor exists, so the new editor must show the parameters as
    // they stand at creation, with no change message to react to.
    processor.parameters.getParameter ("rotateSync")->setValueNotifyingHost (0.0f);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

    EXPECT_TRUE (isVisibleOnly (sliderOf (*editor, rotateFree), sliderOf (*editor, rotateFixed)));
    EXPECT_TRUE (isVisibleOnly (labelOf (*editor, rotateFree), labelOf (*editor, rotateFixed)));
    EXPECT_TRUE (isVisibleOnly (sliderOf (*editor, echoFixed), sliderOf (*editor, echoFree)));
    EXPECT_FALSE (rotateSyncOf (*editor).getToggleState());
}
