// The editor opened and closed while audio runs and the parameters move (see
// HostStressSupport.h).

#include "HostEditorOnScreen.h"
#include "HostStressSupport.h"

#include <atomic>
#include <thread>

namespace
{
using namespace quorvane;
using namespace quorvane::hosttest;

// A host opens and closes the plug-in's window while the audio thread plays and
// automates, and its own generic controls move parameters on the message thread. Half
// the rounds only build and drop the editor, as a host does to measure it; the other
// half put it in a window on the screen, which attaches the plug-in's view, hands the
// plug-in's event handling to the host's loop and lets it paint and run its timers.
using HostStressEditor = EditorOnScreen;

TEST_F (HostStressEditor, OpenedAndClosedWhileProcessingAndAutomating)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 128;
    constexpr int rounds = 24;

    auto session = hosttest::openSession (sampleRate, blockSize);
    ASSERT_NE (session, nullptr);
    auto& plugin = session->plugin();
    ASSERT_TRUE (plugin.hasEditor());

    RandomAutomation automation (plugin, session->playHead, 31);
    StressSignal signal (sampleRate, 32);
    OutputScan scan;
    std::atomic<bool> editorDone { false };

    std::thread audio (
        [&]
        {
            while (! editorDone.load())
                playStress (*session, automation, signal, 8 * blockSize, blockSize, scan,
                            "editor opening and closing on the message thread");
        });

    juce::Random random (33);
    const auto controls = controlsOf (plugin);

    for (int round = 0; round < rounds; ++round)
    {
        const auto onScreen = round % 2 == 1;
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
        EXPECT_NE (editor, nullptr) << "round " << round;

        if (editor == nullptr)
            break;

        // The host's shell takes the size the plug-in's view asks for.
        EXPECT_GT (editor->getWidth(), 100) << "round " << round;
        EXPECT_GT (editor->getHeight(), 100) << "round " << round;

        if (onScreen)
        {
            editor->setTopLeftPosition (20 + 10 * round, 20 + 10 * round);
            editor->addToDesktop (0);
            editor->setVisible (true);
            EXPECT_TRUE (editor->isShowing()) << "round " << round;
        }

        for (int step = 0; step < 10; ++step)
        {
            controls[(size_t) random.nextInt ((int) controls.size())]->setValue (random.nextFloat());
            testsupport::pumpMessages (3);
        }

        editor.reset();
        testsupport::pumpMessages (2);
    }

    editorDone = true;
    audio.join();

    EXPECT_EQ (plugin.getActiveEditor(), nullptr);
    EXPECT_TRUE (scan.clean()) << scan.report();
    EXPECT_GT (scan.samplesChecked(), 0);
}

} // namespace
