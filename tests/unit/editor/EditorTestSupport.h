#pragma once

// Helpers for the editor tests: reaching the editor's controls, and driving them with
// the same mouse, keyboard and focus events the window system delivers.

#include "DisplaySupport.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace editortest
{
using quorvane::testsupport::captureWindowFromServer;
using quorvane::testsupport::pumpMessages;

// The 19 parameter controls in layout order.
enum Row
{
    rotateFixed,
    rotateFree,
    shape,
    space,
    echoFixed,
    echoFree,
    gainColor,
    gainMix,
    filterFreq,
    filterMix,
    widthPan,
    widthMix,
    bendRange,
    bendMix,
    sliceTime,
    sliceMix,
    input,
    mix,
    output,
    numRows
};

const char* parameterIdOf (Row row);

// The name a control's label shows at rest.
const char* controlNameOf (Row row);

// The editor adds its 40 controls as children in layout order (each slider, then its
// label, with the two Sync toggles after the rotate and echo pairs), so a child's index
// tells which control it is.
int sliderChildIndex (Row row);
constexpr int rotateSyncChildIndex = 4;
constexpr int echoSyncChildIndex = 13;

juce::Slider& sliderOf (juce::Component& editor, Row row);
juce::Label& labelOf (juce::Component& editor, Row row);
juce::ToggleButton& rotateSyncOf (juce::Component& editor);
juce::ToggleButton& echoSyncOf (juce::Component& editor);

// Puts an editor on the desktop as a window of its own and gives it keyboard focus.
void showOnDesktop (juce::Component& editor);

// A processor with an editor made the way a host makes it.
struct EditorSession
{
    EditorSession();
    ~EditorSession();

    void showOnDesktop() { editortest::showOnDesktop (*editor); }
    juce::ComponentPeer& peer() const;

    float value (Row row) const;
    float value (const juce::String& parameterId) const;
    void setValue (const juce::String& parameterId, float plainValue);

    TWQuorvaneAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// The desktop's main mouse, moved and clicked through a window's peer. Times come from
// a clock of its own that leaves a second between separate clicks, so two clicks only
// make a double-click when asked to.
class Mouse
{
public:
    void moveTo (juce::Component& target, juce::Point<float> local);
    void press (juce::Component& target, juce::Point<float> local,
                juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void dragTo (juce::Component& target, juce::Point<float> local);
    void release();
    void click (juce::Component& target, juce::Point<float> local);
    void doubleClick (juce::Component& target, juce::Point<float> local);
    void wheel (juce::Component& target, juce::Point<float> local, float deltaY);

    void press (juce::Component& target) { press (target, target.getLocalBounds().getCentre().toFloat()); }
    void click (juce::Component& target) { click (target, target.getLocalBounds().getCentre().toFloat()); }

private:
    void send (juce::Component& target, juce::Point<float> local, juce::ModifierKeys mods, juce::int64 step);

    juce::ComponentPeer* lastPeer = nullptr;
    juce::Point<float> lastPeerPosition;
    juce::ModifierKeys buttonsDown;
};

// Keys go to the focused component through the window's peer, as typed keys do.
void typeText (juce::ComponentPeer& peer, const juce::String& text);
void pressKey (juce::ComponentPeer& peer, int keyCode);

// Renders a component and its children offscreen at 1:1.
juce::Image render (juce::Component& component);

struct Rgb
{
    int r, g, b;
};
std::ostream& operator<< (std::ostream& out, Rgb c);
Rgb pixel (const juce::Image& image, int x, int y);
int brightness (const juce::Image& image, int x, int y);
int maxBrightness (const juce::Image& image, juce::Rectangle<int> area);
} // namespace editortest
