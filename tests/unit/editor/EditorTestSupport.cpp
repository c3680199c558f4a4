/*
 * Shared helpers for the editor tests. They map each Row to its parameter id, its control label
 * and its slider's position among the editor's children, and fetch those children with a type
 * check. EditorSession owns a processor and its editor, and showOnDesktop puts the editor in a
 * focused desktop window. Mouse, typeText and pressKey feed synthetic input straight to the
 * window's peer, and all mouse events share one file-wide clock, so timestamps keep rising across
 * Mouse objects. render paints a component onto black, and the pixel helpers read the result back
 * as brightness.
 */
#include "EditorTestSupport.h"

#include "ParameterValues.h"
#include "processor/ParameterIds.h"

namespace
{
// Starts at the real time and only moves forward: each event adds to it, so JUCE sees ordered
// events with the gaps each Mouse call chooses.
juce::int64 mouseClock = juce::Time::currentTimeMillis();
} // namespace

namespace editortest
{
// Indexes a table by Row, so the Row enumerators must run from 0 to 18 in exactly this order, and
// callers must pass one of them.
const char* parameterIdOf (Row row)
{
    static const char* const ids[] = { "rotateFixed", "rotateFree", "shape",     "space",      "echoFixed",
                                       "echoFree",    "gainColor",  "gainMix",   "filterFreq", "filterMix",
                                       "widthPan",    "widthMix",   "bendRange", "bendMix",    "sliceTime",
                                       "sliceMix",    "input",      "mix",       "output" };
    return ids[row];
}

// Same order as parameterIdOf; several rows share a label such as MIX, so a label alone does not
// identify a row.
const char* controlNameOf (Row row)
{
    static const char* const names[] = { "ROTATE", "ROTATE", "SHAPE", "SPACE", "ECHO", "ECHO",  "COLOR",
                                         "MIX",    "FREQ",   "MIX",   "PAN",   "MIX",  "RANGE", "MIX",
                                         "TIME",   "MIX",    "IN",    "MIX",   "OUT" };
    return names[row];
}

// Each row owns a slider followed by its label, and one extra child sits before the shape row and
// another before gainColor. With shape = 2 and gainColor = 6 as in the id table, rotateFree gives
// 2, shape gives 2*2+1 = 5, and gainColor gives 2*6+2 = 14.
int sliderChildIndex (Row row) { return 2 * (int) row + (row >= shape ? 1 : 0) + (row >= gainColor ? 1 : 0); }

namespace
{
template <typename ComponentType>
ComponentType& childAs (juce::Component& editor, int index)
{
    // getChildComponent returns null for an index out of range, so a bad index and a wrong type
    // both end in the exception below.
    auto* child = dynamic_cast<ComponentType*> (editor.getChildComponent (index));
    if (child == nullptr)
        throw std::runtime_error ("editor child " + std::to_string (index) + " is not of the expected type");
    return *child;
}
} // namespace

juce::Slider& sliderOf (juce::Component& editor, Row row)
{
    return childAs<juce::Slider> (editor, sliderChildIndex (row));
}
juce::Label& labelOf (juce::Component& editor, Row row)
{
    // The label is the child straight after its slider.
    return childAs<juce::Label> (editor, sliderChildIndex (row) + 1);
}
juce::ToggleButton& rotateSyncOf (juce::Component& editor)
{
    return childAs<juce::ToggleButton> (editor, rotateSyncChildIndex);
}
juce::ToggleButton& echoSyncOf (juce::Component& editor)
{
    return childAs<juce::ToggleButton> (editor, echoSyncChildIndex);
}

//==============================================================================
EditorSession::EditorSession() : editor (processor.createEditorIfNeeded()) {}

EditorSession::~EditorSession()
{
    // The editor is destroyed first, while the processor it came from still exists, and the pumped
    // messages then run anything queued during teardown.
    editor.reset();
    pumpMessages();
}

void showOnDesktop (juce::Component& editor)
{
    if (! quorvane::testsupport::haveDisplay())
        throw std::runtime_error ("the editor window tests need a display: run them under xvfb-run");

    // Once this process has windows it keeps the display's window lock until it ends.
    static const quorvane::testsupport::DisplayWindowLock windowLock;
    // The lock is a function static, taken on the first call and held until the process ends.
    if (! windowLock.isHeld())
        throw std::runtime_error ("could not take the editor window lock");

    editor.setTopLeftPosition (40, 40);
    // Flags of 0 ask for a plain window with no title bar or other decorations.
    editor.addToDesktop (0);
    editor.setVisible (true);
    editor.toFront (true);

    // Without a window manager the window is mapped and focused at once; give the
    // server a moment all the same.
    for (int i = 0; i < 200 && ! (editor.getPeer() != nullptr && editor.getPeer()->isFocused()); ++i)
    {
        // Up to 200 rounds of pumping and re-raising the window; if focus still has not arrived,
        // the check below throws.
        pumpMessages (5);
        editor.toFront (true);
    }

    if (editor.getPeer() == nullptr || ! editor.getPeer()->isFocused())
        throw std::runtime_error ("the editor window did not get the keyboard focus");
}

// Must only be called after showOnDesktop has given the editor a peer.
juce::ComponentPeer& EditorSession::peer() const { return *editor->getPeer(); }

float EditorSession::value (Row row) const { return value (parameterIdOf (row)); }

float EditorSession::value (const juce::String& parameterId) const
{
    return quorvane::testsupport::raw (processor, parameterId);
}

void EditorSession::setValue (const juce::String& parameterId, float plainValue)
{
    quorvane::testsupport::setRaw (processor, parameterId, plainValue);
}

//==============================================================================
void Mouse::send (juce::Component& target, juce::Point<float> local, juce::ModifierKeys mods, juce::int64 step)
{
    auto* peer = target.getPeer();
    if (peer == nullptr)
        throw std::runtime_error ("mouse events need the component on the desktop");

    mouseClock += step;
    lastPeer = peer;
    // The peer takes points in its own component's coordinates, so the point is converted from the
    // target. The peer and point are kept for release.
    lastPeerPosition = peer->getComponent().getLocalPoint (&target, local);

    // The window-system layer updates the global modifier state before it dispatches.
    juce::ModifierKeys::currentModifiers = mods;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, lastPeerPosition, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            mouseClock);
}

void Mouse::moveTo (juce::Component& target, juce::Point<float> local) { send (target, local, buttonsDown, 20); }

void Mouse::press (juce::Component& target, juce::Point<float> local, juce::ModifierKeys buttons)
{
    send (target, local, buttonsDown, 20); // arrive first, as a real pointer does
    // The second event carries the new buttons at the same spot, which the peer reads as the
    // press.
    buttonsDown = buttons;
    send (target, local, buttonsDown, 20);
}

void Mouse::dragTo (juce::Component& target, juce::Point<float> local) { send (target, local, buttonsDown, 20); }

void Mouse::release()
{
    // A null lastPeer means no event was sent yet, and isValidPeer catches a window closed since
    // then; either way only the button state is cleared.
    if (lastPeer == nullptr || ! juce::ComponentPeer::isValidPeer (lastPeer))
    {
        // The window went away under the pointer; release over whatever is left.
        buttonsDown = {};
        juce::ModifierKeys::currentModifiers = {};
        return;
    }

    buttonsDown = {};
    mouseClock += 20;
    juce::ModifierKeys::currentModifiers = {};
    // The button-up goes to the peer and point of the last event, so release needs no target.
    lastPeer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, lastPeerPosition, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                mouseClock);
    // The extra second after each release puts the next press well outside the double-click
    // interval, so separate clicks stay single.
    mouseClock += 1000;
}

void Mouse::click (juce::Component& target, juce::Point<float> local)
{
    press (target, local);
    release();
}

void Mouse::doubleClick (juce::Component& target, juce::Point<float> local)
{
    press (target, local);
    // The first button-up goes through send rather than release, which would add a second's gap
    // and split the pair; the second press follows 60 ms later.
    buttonsDown = {};
    send (target, local, {}, 20);
    buttonsDown = juce::ModifierKeys::leftButtonModifier;
    send (target, local, buttonsDown, 60);
    release();
}

void Mouse::wheel (juce::Component& target, juce::Point<float> local, float deltaY)
{
    // Moving first throws early when the target has no peer, and it sets lastPeerPosition, which
    // the wheel event then uses.
    moveTo (target, local);
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    mouseClock += 20;
    target.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, lastPeerPosition, mouseClock,
                                        details);
}

void typeText (juce::ComponentPeer& peer, const juce::String& text)
{
    for (auto character : text)
        peer.handleKeyPress (juce::KeyPress ((int) character, juce::ModifierKeys(), character));
}

void pressKey (juce::ComponentPeer& peer, int keyCode) { peer.handleKeyPress (juce::KeyPress (keyCode)); }

//==============================================================================
juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // Filling with black first means pixels the component leaves unpainted read as brightness 0.
    g.fillAll (juce::Colours::black);
    // Passing true ignores the component's own alpha level while painting.
    component.paintEntireComponent (g, true);
    return image;
}

Rgb pixel (const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt (x, y);
    return { c.getRed(), c.getGreen(), c.getBlue() };
}

std::ostream& operator<< (std::ostream& out, Rgb c)
{
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

int brightness (const juce::Image& image, int x, int y)
{
    const auto c = pixel (image, x, y);
    // Brightness is the largest channel, 0 to 255, so pure red and pure white both read 255.
    return std::max ({ c.r, c.g, c.b });
}

int maxBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    int result = 0;
    // The rectangle is half-open: { 30, 0, 148, 15 } covers x 30 to 177 and y 0 to 14, and an
    // empty area returns 0.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            result = std::max (result, brightness (image, x, y));
    return result;
}
} // namespace editortest
