// The editor open on the screen while a host's automation carries values that are not
// numbers. The plug-in's parameters refuse such a value and keep the one they hold, so
// the controls must go on showing that value, and what a user then does with a control
// must reach the host as a number. Seen as a user sees it: the pixels the X server
// shows, and the pointer moved by the server itself.

#include "HostEditorOnScreen.h"
#include "HostTestSupport.h"

#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace
{
using namespace quorvane;
using namespace quorvane::hosttest;

constexpr int editorWidth = 800, editorHeight = 500;
constexpr int blockSize = 512;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// One control of each way of drawing a value, where it lies in the editor, and the
// normalised values the host sends it: `earlier`, then `held` (the knob and the slider
// away from their defaults, the switch on), then a NaN, of either sign since a host may
// send either.
struct ShownControl
{
    const char* name;
    const char* parameterId;
    juce::Rectangle<int> bounds;
    float earlier, held, nan;
};

const std::array<ShownControl, 3> shownControls { {
    { "Shape knob", "shape", { 155, 200, 100, 100 }, 0.8f, 0.25f, notANumber },
    { "Mix slider", "mix", { 311, 455, 178, 15 }, 1.0f, 0.4f, -notANumber },
    { "Echo Sync switch", "echoSync", { 673, 234, 50, 20 }, 0.0f, 1.0f, -notANumber },
} };

// Through JUCE's VST3 hosting a parameter change reaches the plug-in with the next block.
void processBlock (Session& session)
{
    juce::AudioBuffer<float> block (2, blockSize);
    block.clear();
    juce::MidiBuffer midi;
    session.plugin().processBlock (block, midi);
    session.playHead.advance (blockSize);
}

struct Difference
{
    int pixels = 0;
    juce::Rectangle<int> extent;
};

Difference differenceWithin (const juce::Image& before, const juce::Image& after, juce::Rectangle<int> area)
{
    Difference difference;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            if (before.getPixelAt (x, y) == after.getPixelAt (x, y))
                continue;

            const juce::Rectangle<int> pixel (x, y, 1, 1);
            difference.extent = difference.pixels == 0 ? pixel : difference.extent.getUnion (pixel);
            ++difference.pixels;
        }
    }

    return difference;
}

// What the window shows once it has stopped changing. The plug-in repaints from timers
// of its own, which the host's event loop runs, so a single look may come before the
// paint it waits for.
juce::Image settledLook (juce::ComponentPeer& peer)
{
    const juce::Rectangle<int> window (editorWidth, editorHeight);
    testsupport::pumpMessages (150);
    auto last = testsupport::captureWindowFromServer (peer, editorWidth, editorHeight);

    for (int look = 0; look < 50 && last.isValid(); ++look)
    {
        testsupport::pumpMessages (60);
        auto next = testsupport::captureWindowFromServer (peer, editorWidth, editorHeight);

        if (! next.isValid() || differenceWithin (last, next, window).pixels == 0)
            return next;

        last = next;
    }

    return last;
}

std::string describe (juce::Rectangle<int> area)
{
    std::ostringstream text;
    text << "x " << area.getX() << ", y " << area.getY() << ", w " << area.getWidth() << ", h " << area.getHeight();
    return text.str();
}

std::string describe (const ShownControl& control)
{
    return std::string (control.name) + " (" + describe (control.bounds) + ")";
}

// Every value the plug-in sends the host as an edit. JUCE's hosting hands a plug-in's
// performEdit to the hosted parameter's setValueNotifyingHost, which tells the
// parameter's listeners on the message thread.
class HostEdits : private juce::AudioProcessorParameter::Listener
{
public:
    struct Edit
    {
        juce::String parameter;
        float value;
    };

    explicit HostEdits (juce::AudioPluginInstance& plugin) : parameters (plugin.getParameters())
    {
        for (auto* parameter : parameters)
            parameter->addListener (this);
    }

    ~HostEdits() override
    {
        for (auto* parameter : parameters)
            parameter->removeListener (this);
    }

    std::vector<Edit> edits;

private:
    void parameterValueChanged (int index, float value) override
    {
        edits.push_back ({ parameters[index]->getName (64), value });
    }

    void parameterGestureChanged (int, bool) override {}

    juce::Array<juce::AudioProcessorParameter*> parameters;
};

using HostEditorAutomation = EditorOnScreen;

TEST_F (HostEditorAutomation, ValuesThatAreNotNumbersLeaveEveryControlShowingItsParameter)
{
    auto session = openSession (48000.0, blockSize);
    ASSERT_NE (session, nullptr);
    auto& plugin = session->plugin();

    std::array<juce::AudioProcessorParameter*, shownControls.size()> parameters {};
    for (size_t row = 0; row < shownControls.size(); ++row)
    {
        parameters[row] = host::findParameter (plugin, shownControls[row].parameterId);
        ASSERT_NE (parameters[row], nullptr) << "no parameter " << shownControls[row].parameterId;
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    ASSERT_EQ (editor->getWidth(), editorWidth);
    ASSERT_EQ (editor->getHeight(), editorHeight);
    editor->setTopLeftPosition (60, 60);
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);

    testsupport::ServerPointer pointer;
    ASSERT_TRUE (pointer.usable()) << "could not drive the pointer through the X server's XTEST extension";
    // Off the window, so that nothing is drawn as hovered.
    ASSERT_TRUE (pointer.moveTo (*peer, { -40, -40 }));

    const auto sendToAll = [&] (float ShownControl::*value)
    {
        for (size_t row = 0; row < shownControls.size(); ++row)
            parameters[row]->setValue (shownControls[row].*value);

        processBlock (*session);
        return settledLook (*peer);
    };

    const auto earlier = sendToAll (&ShownControl::earlier);
    const auto held = sendToAll (&ShownControl::held);
    ASSERT_TRUE (earlier.isValid() && held.isValid()) << "could not read the window back from the X server";

    // Otherwise the look after the NaN could not tell anything.
    for (const auto& control : shownControls)
        EXPECT_GT (differenceWithin (earlier, held, control.bounds).pixels, 0)
            << describe (control) << " looks the same at " << juce::String (control.earlier) << " and "
            << juce::String (control.held) << ": its pixels on the screen do not follow its value";

    const auto afterNaN = sendToAll (&ShownControl::nan);
    ASSERT_TRUE (afterNaN.isValid()) << "could not read the window back from the X server";

    for (const auto& control : shownControls)
    {
        const auto difference = differenceWithin (held, afterNaN, control.bounds);
        EXPECT_EQ (difference.pixels, 0) << describe (control) << " changed in " << difference.pixels
                                         << " pixels (within " << describe (difference.extent)
                                         << ") when the host sent " << control.nan << "; its parameter still holds "
                                         << juce::String (control.held);
    }

    // A drag up the knob with the real pointer: press at its centre, move up in steps.
    const auto& knob = shownControls[0];
    HostEdits hostEdits (plugin);
    const auto centre = knob.bounds.getCentre();
    ASSERT_TRUE (pointer.moveTo (*peer, centre));
    testsupport::pumpMessages (100);
    ASSERT_TRUE (pointer.press());
    testsupport::pumpMessages (100);

    for (int step = 1; step <= 12; ++step)
    {
        ASSERT_TRUE (pointer.moveTo (*peer, centre.translated (0, -5 * step)));
        testsupport::pumpMessages (30);
    }

    ASSERT_TRUE (pointer.release());
    testsupport::pumpMessages (100);

    const auto& edits = hostEdits.edits;
    EXPECT_FALSE (edits.empty()) << "a drag on the " << knob.name
                                 << " sent the host no edit: the pointer never reached the plug-in's window";

    std::vector<HostEdits::Edit> wrong;
    for (const auto& edit : edits)
        if (! std::isfinite (edit.value) || edit.parameter != "Shape")
            wrong.push_back (edit);

    if (! wrong.empty())
        ADD_FAILURE() << wrong.size() << " of the " << edits.size() << " edits a drag on the " << knob.name
                      << " sent the host are not numbers for Shape; the first: " << wrong.front().parameter << " = "
                      << wrong.front().value;

    editor.reset();
    testsupport::pumpMessages (50);
}

} // namespace
