#pragma once

// For the host-level tests that put the plug-in's editor on the X server.

#include "DisplaySupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorvane::hosttest
{

// Skipped without a display. Otherwise the window-manager atoms a bare server lacks exist,
// and the display's window lock is held for the whole test: the editor unit tests run in
// parallel processes on the same server, and need their windows to keep the keyboard focus
// and the pointer where they put it.
class EditorOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! testsupport::haveDisplay())
            GTEST_SKIP() << "No display (DISPLAY is unset): the editor must be on an X server; run under xvfb-run";

        ASSERT_TRUE (testsupport::createWindowManagerAtoms())
            << "could not reach the X server on " << juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});

        windowLock = std::make_unique<testsupport::DisplayWindowLock> (10 * 60 * 1000);
        ASSERT_TRUE (windowLock->isHeld()) << "could not take the editor window lock";
    }

private:
    std::unique_ptr<testsupport::DisplayWindowLock> windowLock;
};

} // namespace quorvane::hosttest
