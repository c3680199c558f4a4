// Stress of the kind plug-in validators apply, through the built bundle: every sample
// rate and block size under automation that never rests, the state saved and restored
// while audio runs, and the editor coming and going while the parameters move. Every
// output sample must be a normal number or zero: a NaN or an infinity reaches the
// speakers and poisons whatever the host mixes it into, and subnormals make some CPUs
// run many times slower.

#include "DisplaySupport.h"
#include "ExpectedParameters.h"
#include "HostTestSupport.h"
#include "Vst3MemoryStream.h"

#include <pluginterfaces/vst/ivstcomponent.h>

#include <atomic>
#include <cmath>
#include <iomanip>
#include <map>
#include <sstream>
#include <thread>

namespace
{
using namespace quorvane;

constexpr int automationInterval = 32;

//==============================================================================
// Counts output samples that are neither normal nor zero, and keeps the first of them
// with the circumstances under which it came out.
class OutputScan
{
public:
    // `context` describes the circumstances; it is asked only for the first fault.
    template <typename Context>
    void scan (const juce::AudioBuffer<float>& audio, int numSamples, juce::int64 position, Context&& context)
    {
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        {
            const auto* samples = audio.getReadPointer (channel);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto kind = std::fpclassify (samples[i]);

                if (kind == FP_NORMAL || kind == FP_ZERO)
                    continue;

                (kind == FP_SUBNORMAL ? subnormal : nonFinite)++;

                if (first.empty())
                {
                    std::ostringstream text;
                    text << std::setprecision (9) << samples[i] << " at sample " << (position + i) << ", channel "
                         << channel << ", " << context();
                    first = text.str();
                }
            }
        }

        checked += numSamples;
    }

    bool clean() const noexcept { return nonFinite == 0 && subnormal == 0; }
    juce::int64 samplesChecked() const noexcept { return checked; }

    std::string report() const
    {
        std::ostringstream text;
        text << nonFinite << " NaN or infinite and " << subnormal << " subnormal output samples in " << checked
             << " sample frames; the first: " << first;
        return text.str();
    }

private:
    juce::int64 nonFinite = 0, subnormal = 0, checked = 0;
    std::string first;
};

//==============================================================================
// Input that keeps changing character: full-scale noise, a square wave slamming between
// the rails, lone clicks, quiet and very quiet noise (whose products inside filters and
// rooms fall below the smallest normal float) and silence, in stretches of random length.
// Every value is normal or zero, so whatever else comes out was made by the plug-in.
class StressSignal
{
public:
    StressSignal (double sampleRate, juce::int64 seed) : rate (sampleRate), random (seed) {}

    void fill (juce::AudioBuffer<float>& block, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            if (remaining-- <= 0)
                startSegment();

            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                block.setSample (channel, i, next (channel));

            ++phase;
        }
    }

private:
    enum Kind
    {
        loudNoise,
        square,
        clicks,
        quietNoise,
        tinyNoise,
        silence,
        numKinds
    };

    void startSegment()
    {
        kind = (Kind) random.nextInt (numKinds);
        remaining = (int) (rate * (0.01 + 0.12 * random.nextDouble()));
        phase = 0;
    }

    float noise (float level) { return level * (2.0f * random.nextFloat() - 1.0f); }

    float next (int channel)
    {
        switch (kind)
        {
            case loudNoise: return noise (1.0f);
            case square: return (phase / (int) (rate / 100.0)) % 2 == 0 ? 1.0f : -1.0f;
            case clicks: return phase % (int) (rate / 20.0) == 0 ? (channel == 0 ? 1.0f : -1.0f) : 0.0f;
            case quietNoise: return noise (1.0e-4f);
            case tinyNoise: return noise (1.0e-30f);
            case silence:
            case numKinds: break;
        }

        return 0.0f;
    }

    double rate;
    juce::Random random;
    Kind kind = silence;
    int remaining = 0;
    juce::int64 phase = 0;
};

//==============================================================================
// A host's automation: a change to a random parameter falls due every 32 samples of
// audio; occasionally the host's bypass switch flips or the tempo moves. Through JUCE's
// VST3 hosting a change reaches the plug-in at the start of the next block, so the
// changes due within a block are made just before it: for blocks under 32 samples that
// is one change every few blocks, for longer ones several parameters move at once.
// Blocks are not split for it, since the block size is what is under test.
class RandomAutomation
{
public:
    RandomAutomation (juce::AudioPluginInstance& plugin, host::ManualPlayHead& head, juce::int64 seed)
        : playHead (head), bypass (plugin.getBypassParameter()), random (seed)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter != bypass)
                controls.push_back (parameter);
    }

    size_t numControls() const noexcept { return controls.size(); }
    bool hasBypass() const noexcept { return bypass != nullptr; }

    void beforeBlock (int numSamples)
    {
        while (dueIn < numSamples)
        {
            change();
            dueIn += automationInterval;
        }

        dueIn -= numSamples;
    }

    // So that what follows is the plug-in's own processing, not the bypass.
    void releaseBypass()
    {
        if (bypass != nullptr)
            bypass->setValue (0.0f);
    }

    void change()
    {
        // A quarter of the values sit on the ends of the ranges, where designs break.
        const auto pick = random.nextInt (8);
        const auto value = pick == 0 ? 0.0f : pick == 1 ? 1.0f : random.nextFloat();
        controls[(size_t) random.nextInt ((int) controls.size())]->setValue (value);

        // Short bypassed stretches now and then: bypassed, the plug-in is not under test.
        if (bypass != nullptr && random.nextInt (bypass->getValue() < 0.5f ? 256 : 8) == 0)
            bypass->setValue (bypass->getValue() < 0.5f ? 1.0f : 0.0f);

        if (random.nextInt (200) == 0)
            playHead.bpm = 30.0 + 270.0 * random.nextDouble();
    }

private:
    host::ManualPlayHead& playHead;
    juce::AudioProcessorParameter* bypass;
    std::vector<juce::AudioProcessorParameter*> controls;
    juce::Random random;
    int dueIn = 0;
};

// Plays `numSamples` of stress signal through the plug-in in blocks whose sizes
// `nextBlockSize` chooses, automating as it goes, and scans everything that comes out.
template <typename BlockSizes>
void playStress (hosttest::Session& session, RandomAutomation& automation, StressSignal& signal, juce::int64 numSamples,
                 int maximumBlockSize, BlockSizes&& nextBlockSize, OutputScan& scan, const juce::String& context)
{
    auto& plugin = session.plugin();
    juce::AudioBuffer<float> block (plugin.getTotalNumOutputChannels(), maximumBlockSize);
    juce::MidiBuffer midi;

    for (juce::int64 played = 0; played < numSamples;)
    {
        const auto length = (int) std::min<juce::int64> (nextBlockSize(), numSamples - played);
        automation.beforeBlock (length);
        signal.fill (block, length);

        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), 0, length);
        plugin.processBlock (view, midi);
        midi.clear();

        scan.scan (view, length, played, [&] {
            auto* bypass = plugin.getBypassParameter();
            return context + ", block of " + juce::String (length) + ", bypass "
                   + (bypass != nullptr && bypass->getValue() >= 0.5f ? "on" : "off") + ", "
                   + juce::String (session.playHead.bpm.value_or (0.0), 1) + " bpm";
        });
        session.playHead.advance (length);
        played += length;
    }
}

//==============================================================================
// Every sample rate a host offers, each with every block size in a shuffled order on one
// instance that is re-prepared between them as a host does when its settings change, and
// then with block sizes that vary from call to call below the prepared maximum.

struct RateCase
{
    double sampleRate;
    int numChannels;
};

const RateCase rateCases[] = {
    { 22050.0, 2 }, { 44100.0, 2 }, { 48000.0, 2 },  { 88200.0, 2 }, { 96000.0, 2 },
    { 176400.0, 2 }, { 192000.0, 2 }, { 44100.0, 1 }, { 96000.0, 1 },
};

void PrintTo (const RateCase& rateCase, std::ostream* stream)
{
    *stream << rateCase.sampleRate << " Hz " << (rateCase.numChannels == 1 ? "mono" : "stereo");
}

const int blockSizes[] = { 1, 2, 7, 32, 64, 100, 441, 512, 1024, 4096 };

// Two seconds of audio at each block size, and at least 64 calls, which for the largest
// blocks at the lowest rates is several times that.
juce::int64 stressLength (double sampleRate, int blockSize)
{
    return std::max<juce::int64> ((juce::int64) (2.0 * sampleRate), 64 * (juce::int64) blockSize);
}

class HostStressRates : public ::testing::TestWithParam<RateCase>
{
};

TEST_P (HostStressRates, EveryBlockSizeUnderRandomAutomation)
{
    const auto [sampleRate, numChannels] = GetParam();
    const auto seed = (juce::int64) sampleRate * 10 + numChannels;

    auto session = hosttest::openSession (sampleRate, 512, numChannels);
    ASSERT_NE (session, nullptr);
    auto& plugin = session->plugin();

    RandomAutomation automation (plugin, session->playHead, seed);
    ASSERT_EQ (automation.numControls(), expected::parameters.size() - 1);
    ASSERT_TRUE (automation.hasBypass());

    StressSignal signal (sampleRate, seed + 1);
    juce::Random order (seed + 2);
    std::vector<int> sizes (std::begin (blockSizes), std::end (blockSizes));

    for (size_t i = sizes.size() - 1; i > 0; --i)
        std::swap (sizes[i], sizes[(size_t) order.nextInt ((int) i + 1)]);

    OutputScan scan;

    for (const auto blockSize : sizes)
    {
        plugin.releaseResources();
        juce::String error;
        ASSERT_TRUE (host::prepare (plugin, session->playHead, sampleRate, blockSize, numChannels, error)) << error;

        playStress (*session, automation, signal, stressLength (sampleRate, blockSize), blockSize,
                    [blockSize] { return blockSize; }, scan, "prepared for " + juce::String (blockSize));
    }

    // Some hosts hand over whatever the audio device delivered, any size up to the one
    // they prepared for; the small ones come often.
    constexpr int largest = 4096;
    plugin.releaseResources();
    juce::String error;
    ASSERT_TRUE (host::prepare (plugin, session->playHead, sampleRate, largest, numChannels, error)) << error;

    playStress (
        *session, automation, signal, stressLength (sampleRate, largest), largest,
        [&order] { return order.nextBool() ? 1 + order.nextInt (64) : 1 + order.nextInt (largest); }, scan,
        "prepared for 4096, sizes varying");

    EXPECT_TRUE (scan.clean()) << scan.report();
    EXPECT_GT (scan.samplesChecked(), 0);
}

INSTANTIATE_TEST_SUITE_P (Rates, HostStressRates, ::testing::ValuesIn (rateCases), [] (const auto& info) {
    return std::to_string ((int) info.param.sampleRate) + (info.param.numChannels == 1 ? "Mono" : "Stereo");
});

//==============================================================================
// State traffic while audio runs.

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

    if (state.size() < 9 || std::string (state.begin(), state.begin() + 4) != "VC2!")
        return values;

    const auto textLength = (size_t) state[4] | (size_t) state[5] << 8 | (size_t) state[6] << 16 | (size_t) state[7] << 24;

    if (textLength + 8 > state.size())
        return values;

    const auto xml = juce::parseXML (juce::String::fromUTF8 ((const char*) state.data() + 8, (int) textLength));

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
{
};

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
    const auto save = [&]() -> std::vector<std::uint8_t> {
        if (! viaHost)
            return componentState (*component);

        juce::MemoryBlock block;
        plugin.getStateInformation (block);
        return { (const std::uint8_t*) block.begin(), (const std::uint8_t*) block.end() };
    };
    const auto restore = [&] (const std::vector<std::uint8_t>& state) {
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
        playStress (*session, automation, signal, blockSize, blockSize, [n = blockSize] { return n; }, scan, "setting up");
        states.push_back (save());
        ASSERT_FALSE (states.back().empty());
        statesValues.push_back (storedValues (componentState (*component)));
        ASSERT_EQ (statesValues.back().size(), automation.numControls());
    }

    std::atomic<bool> audioDone { false };
    std::atomic<int> roundTrips { 0 }, failedCalls { 0 };
    std::atomic<juce::int64> samplesPlayed { 0 };

    const auto stateLoop = [&] {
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

    const auto audioLoop = [&] {
        while (roundTrips.load() < minimumRoundTrips || samplesPlayed.load() < minimumSamples)
        {
            playStress (*session, automation, signal, 16 * blockSize, blockSize, [n = blockSize] { return n; }, scan,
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
        EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << parameter->getName (64) << ": " << value;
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
                          [] (const auto& info) {
                              return info.param == StateRoute::hostOnMessageThread ? std::string ("HostOnMessageThread")
                                                                                   : std::string ("ComponentOnWorkerThread");
                          });

//==============================================================================
// The editor.

// A host opens and closes the plug-in's window while the audio thread plays and
// automates, and its own generic controls move parameters on the message thread. Half
// the rounds only build and drop the editor, as a host does to measure it; the other
// half put it in a window on the screen, which attaches the plug-in's view, hands the
// plug-in's event handling to the host's loop and lets it paint and run its timers.
TEST (HostStressEditor, OpenedAndClosedWhileProcessingAndAutomating)
{
    if (! testsupport::haveDisplay())
        GTEST_SKIP() << "No display (DISPLAY is unset): the editor stress needs an X server; run under xvfb-run";

    ASSERT_TRUE (testsupport::createWindowManagerAtoms())
        << "could not reach the X server on " << juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});

    // The editor unit tests run in parallel processes on the same server and need their
    // windows to keep the keyboard focus; they and this test take turns by this lock.
    const testsupport::DisplayWindowLock windowLock (10 * 60 * 1000);
    ASSERT_TRUE (windowLock.isHeld()) << "could not take the editor window lock";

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

    std::thread audio ([&] {
        while (! editorDone.load())
            playStress (*session, automation, signal, 8 * blockSize, blockSize, [n = blockSize] { return n; }, scan,
                        "editor opening and closing on the message thread");
    });

    juce::Random random (33);
    std::vector<juce::AudioProcessorParameter*> controls;

    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter())
            controls.push_back (parameter);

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
