#include "DisplaySupport.h"

namespace juce::detail
{
// The event loop's own single step, which the framework's modal loops use; the plug-in
// and the hosting code are built without modal loops, so the tests call it directly.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace quorvane::testsupport
{

namespace
{
juce::String displayName() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}); }
} // namespace

bool haveDisplay() { return displayName().isNotEmpty(); }

void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    do
    {
        while (juce::detail::dispatchNextMessageOnSystemQueue (true))
        {}

        if (milliseconds > 0)
            juce::Thread::sleep (2);
    } while (juce::Time::getMillisecondCounter() < end);
}

DisplayWindowLock::DisplayWindowLock (int timeoutMilliseconds) :
    lock ("quorvane-editor-windows-" + displayName().removeCharacters (":."))
{
    held = lock.enter (timeoutMilliseconds);
}

DisplayWindowLock::~DisplayWindowLock()
{
    if (held)
        lock.exit();
}

} // namespace quorvane::testsupport
