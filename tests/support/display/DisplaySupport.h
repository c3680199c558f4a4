#pragma once

// What the test programs that put windows on the screen need of the display and of the
// message thread. Compiled into each program with that program's own framework
// settings, since the unit tests carry the plug-in's copy of the framework and the host
// tests the hosting one.

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorvane::testsupport
{

// Whether there is an X server to show windows on (DISPLAY is set).
bool haveDisplay();

// Delivers whatever the message queue holds (posted callbacks, window-system events),
// repeating for at least the given wall time.
void pumpMessages (int milliseconds = 0);

// Creates the window-manager atoms a bare X server lacks, before the framework opens its
// display, and keeps them alive for the process (see X11Support.cpp). True when they
// exist; false without a display or when the server cannot be reached.
bool createWindowManagerAtoms();
void releaseWindowManagerAtoms();

// What the X server shows of a window, read back from the server.
juce::Image captureWindowFromServer (juce::ComponentPeer& peer, int width, int height);

// The pointer as the X server itself moves and presses it (through its XTEST
// extension), so that the events reach whatever window lies under it as a user's would:
// a plug-in's own window inside a host's among them, which events handed to the host's
// peer never reach. Gives back a button it still holds and puts the pointer where it
// found it when it goes. Only while holding the DisplayWindowLock.
class ServerPointer
{
public:
    ServerPointer();
    ~ServerPointer();

    // False without a display, or when the server or its client library lacks XTEST.
    bool usable() const noexcept;

    // To a point given in a window's own coordinates (it may lie outside the window).
    bool moveTo (juce::ComponentPeer& peer, juce::Point<int> position);
    bool press();
    bool release();

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
    bool pressed = false;
};

// ctest runs test programs in parallel on one X server, where a window that takes the
// keyboard focus takes it from another program's window (an open label editor loses its
// text to it). A program holds this lock, named after the display, while it has windows
// on the screen.
class DisplayWindowLock
{
public:
    // Waits at most the given time for the lock; a negative time waits as long as it takes.
    explicit DisplayWindowLock (int timeoutMilliseconds = -1);
    ~DisplayWindowLock();

    bool isHeld() const noexcept { return held; }

private:
    juce::InterProcessLock lock;
    bool held = false;
};

} // namespace quorvane::testsupport
