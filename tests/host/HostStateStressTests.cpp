// The state saved and restored, through the host and straight through the component,
// while audio runs and automation moves the parameters (see HostStressSupport.h).

#include "HostStressSupport.h"
#include "SavedStateBlock.h"
#include "Vst3MemoryStream.h"

#include <pluginterfaces/vst/ivstcomponent.h>

#include <atomic>
#include <cmath>
#include <map>
#include <thread>

namespace
{
using namespace quorvane;
using namespace quorvane::hosttest;

std::vector<std::uint8_t> componentState (Steinberg::Vst::IComponent& component)
{
    hosttest::Vst3MemoryStream stream;

    if (component.getState (&stream) != Steinberg::kResultOk)
        return {};

    return stream.data();
}

// The parameter values in what the component stores, by id, in the parameters' own units.
std::map<juce::String, double> storedValues (const std::vector<std::uint8_t>& state)
{
    std::map<juce::String, double> values;
    const auto text = testsupport::stateTextOf (state.data(), state.size());

    if (! text.has_value())
        return values;

    const auto xml = juce::parseXML (*text);

    if (xml == nullptr)
        return values;

    for (const auto* child : xml->getChildIterator())
        values[child->getStringAttribute ("id")] = child->getStringAttribute ("value").getDoubleValue();

    return values;
}

// Which thread does what. A DAW saves and restores on its message thread while its
// audio thread plays; some hosts (autosave, undo snapshots, validators) reach the
// component from a worker thread of their own while the audio runs elsewhere.
enum class StateRoute
{
    hostOnMessageThread,
    componentOnWorkerThread
};

void PrintTo (StateRoute route, std::ostream* stream)
{
    *stream << (route == StateRoute::hostOnMessageThread ? "host on message thread" : "component on worker thread");
}

class HostStressState : public ::testing::TestWithParam<StateRoute>
{};

TEST_P (HostStressState, SavedAndRestoredWhileProcessing)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 64;
    constexpr int minimumRoundTrips = 1000;
    constexpr juce::int64 minimumSamples = 5 * (juce::int64) sampleRate;

    auto session = hosttest::openSession (sampleRate, blockSize);
    ASSERT_NE (session, nullptr);
    auto& plugin = session->plugin();
    auto* component = hosttest::componentOf (plugin);
    ASSERT_NE (component, nullptr);

    const auto viaHost = GetParam() == StateRoute::hostOnMessageThread;
    const auto save = [&]() -> std::vector<std::uint8_t>
    {
        if (! viaHost)
            return componentState (*component);

        juce::MemoryBlock block;
        plugin.getStateInformation (block);
        return { (const std::uint8_t*) block.begin(), (const std::uint8_t*) block.end() };
    };
    const auto restore = [&] (const std::vector<std::uint8_t>& state)
    {
        if (viaHost)
        {
            plugin.setStateInformation (state.data(), (int) state.size());
            return true;
        }

        hosttest::Vst3MemoryStream stream (state);
        return component->setState (&stream) == Steinberg::kResultOk;
    };

    // States far apart, so that every restore moves many parameters at once.
    RandomAutomation automation (plugin, session->playHead, 21);
    StressSignal signal (sampleRate, 22);
    OutputScan scan;
    std::vector<std::vector<std::uint8_t>> states;
    std::vector<std::map<juce::String, double>> statesValues;

    for (int i = 0; i < 4; ++i)
    {
        for (size_t c = 0; c < automation.numControls() * 2; ++c)
            automation.change();

        automation.releaseBypass();
        playStress (*session, automation, signal, blockSize, blockSize, scan, "setting up");
        states.push_back (save());
        ASSERT_FALSE (states.back().empty());
        statesValues.push_back (storedValues (componentState (*component)));
        ASSERT_EQ (statesValues.back().size(), automation.numControls());
    }

    std::atomic<bool> audioDone { false };
    std::atomic<int> roundTrips { 0 }, failedCalls { 0 };
    std::atomic<juce::int64> samplesPlayed { 0 };

    const auto stateLoop = [&]
    {
        juce::Random random (23);

        while (! audioDone.load())
        {
            const auto saved = save();

            if (saved.empty())
                ++failedCalls;

            // Half the time the state just read, half the time one of the prepared ones.
            const auto& next =
                random.nextBool() || saved.empty() ? states[(size_t) random.nextInt ((int) states.size())] : saved;

            if (! restore (next))
                ++failedCalls;

            ++roundTrips;
        }
    };

    const auto audioLoop = [&]
    {
        while (roundTrips.load() < minimumRoundTrips || samplesPlayed.load() < minimumSamples)
        {
            playStress (*session, automation, signal, 16 * blockSize, blockSize, scan,
                        "state traffic on another thread");
            samplesPlayed += 16 * blockSize;
        }

        audioDone = true;
    };

    if (viaHost)
    {
        // JUCE's hosting keeps state calls on the message thread, which the test thread is.
        std::thread audio (audioLoop);
        stateLoop();
        audio.join();
    }
    else
    {
        std::thread worker (stateLoop);
        audioLoop();
        worker.join();
    }

    EXPECT_TRUE (scan.clean()) << scan.report();
    EXPECT_EQ (failedCalls.load(), 0);

    // Whatever the storm left behind is a state a host can store: all 21 values finite
    // and inside their ranges, which the plug-in's own texts for the ends give.
    const auto leftBehind = storedValues (componentState (*component));
    EXPECT_EQ (leftBehind.size(), automation.numControls());

    for (const auto& [id, value] : leftBehind)
    {
        auto* parameter = host::findParameter (plugin, id);
        ASSERT_NE (parameter, nullptr) << id;
        const auto lowest = parameter->getText (0.0f, 64).getDoubleValue();
        const auto highest = parameter->getText (1.0f, 64).getDoubleValue();
        EXPECT_TRUE (std::isfinite (value)) << id;
        EXPECT_GE (value, lowest - 0.01) << id;
        EXPECT_LE (value, highest + 0.01) << id;
    }

    // And what the host shows for them.
    for (auto* parameter : plugin.getParameters())
    {
        const auto value = parameter->getValue();
        EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f)
            << parameter->getName (64) << ": " << value;
    }

    // And the instance is still whole: a quiet restore brings back exactly what was saved.
    ASSERT_TRUE (restore (states[2]));
    const auto restored = storedValues (componentState (*component));

    for (const auto& [id, value] : statesValues[2])
    {
        ASSERT_EQ (restored.count (id), 1u) << id;
        EXPECT_NEAR (restored.at (id), value, 1.0e-4 * std::max (1.0, std::abs (value))) << id;
    }
}

INSTANTIATE_TEST_SUITE_P (Routes, HostStressState,
                          ::testing::Values (StateRoute::hostOnMessageThread, StateRoute::componentOnWorkerThread),
                          [] (const auto& info)
                          {
                              return info.param == StateRoute::hostOnMessageThread
                                         ? std::string ("HostOnMessageThread")
                                         : std::string ("ComponentOnWorkerThread");
                          });

} // namespace
