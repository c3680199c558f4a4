// A host's editor thread and its audio thread moving the same parameter at once. The
// editor side hands the controller values that are not numbers, which the plug-in must
// refuse, while the audio side automates that parameter block after block. However the
// two threads interleave, every output sample must stay a number.

#include "ExpectedParameters.h"
#include "Vst3Automation.h"
#include "Vst3Fixtures.h"

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Steinberg;
using namespace quorvane::hosttest;

namespace
{

constexpr double sampleRate = 48000.0;
constexpr double pi = 3.141592653589793;

// Small blocks: the automation reaches the processor at the start of a block, so the
// shorter the blocks, the more often the audio side meets the editor side.
constexpr int32 blockSize = 16;
constexpr int32 channelCount = 2;

// The race is usually lost within a fraction of a second; the rest is margin for a busy
// machine. When nothing goes wrong this is how long each case runs.
constexpr auto raceLength = std::chrono::seconds (3);

// The two sides only meet while they run at the same moment. Left to itself the
// scheduler tends to wake a thread next to the one that woke it through a lock, and on a
// busy machine the two can then take turns on one core for seconds; so each side keeps
// to a core of its own. Where the process may use only one, nothing is pinned.
struct Cores
{
    int audio = -1, editor = -1;

    // The audio side stays on the core it runs on now; the editor side takes another.
    static Cores pick()
    {
        cpu_set_t allowed;
        CPU_ZERO (&allowed);
        const int current = sched_getcpu();

        if (sched_getaffinity (0, sizeof allowed, &allowed) != 0 || current < 0 || ! CPU_ISSET (current, &allowed))
            return {};

        for (int core = 0; core < CPU_SETSIZE; ++core)
            if (core != current && CPU_ISSET (core, &allowed))
                return { current, core };

        return {};
    }
};

void pinCallingThread (int core)
{
    if (core < 0)
        return;

    cpu_set_t set;
    CPU_ZERO (&set);
    CPU_SET (core, &set);
    pthread_setaffinity_np (pthread_self(), sizeof set, &set);
}

// Pins the calling thread for as long as it lives, then gives it back the cores it had:
// the tests that follow run on this thread too.
class PinnedForScope
{
public:
    explicit PinnedForScope (int core)
    {
        CPU_ZERO (&previous);
        restore = core >= 0 && pthread_getaffinity_np (pthread_self(), sizeof previous, &previous) == 0;

        if (restore)
            pinCallingThread (core);
    }

    ~PinnedForScope()
    {
        if (restore)
            pthread_setaffinity_np (pthread_self(), sizeof previous, &previous);
    }

    PinnedForScope (const PinnedForScope&) = delete;
    PinnedForScope& operator= (const PinnedForScope&) = delete;

private:
    cpu_set_t previous;
    bool restore = false;
};

// Values that are not numbers, of either sign, and now and then a real one.
const Vst::ParamValue mostlyNotNumbers[] = {
    std::numeric_limits<double>::quiet_NaN(),
    -std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::quiet_NaN(),
    -std::numeric_limits<double>::quiet_NaN(),
    0.3,
};

// The editor side: sets the parameter through the controller over and over, to those
// values in turn, until stopped. Joined when it goes out of scope, whatever the
// test did meanwhile.
class EditorThread
{
public:
    EditorThread (Vst::IEditController& controller, Vst::ParamID id, int core) :
        thread ([this, &controller, id, core] { run (controller, id, core); })
    {}

    ~EditorThread() { stop(); }

    // The audio side waits for this, so that the two sides overlap from the first block.
    void waitUntilRunning() const
    {
        while (! running.load (std::memory_order_acquire))
            std::this_thread::yield();
    }

    void stop()
    {
        stopRequested = true;

        if (thread.joinable())
            thread.join();
    }

private:
    void run (Vst::IEditController& controller, Vst::ParamID id, int core)
    {
        pinCallingThread (core);

        for (size_t i = 0; ! stopRequested.load (std::memory_order_relaxed); ++i)
        {
            controller.setParamNormalized (id, mostlyNotNumbers[i % std::size (mostlyNotNumbers)]);
            running.store (true, std::memory_order_release);
        }
    }

    std::atomic<bool> running { false }, stopRequested { false };
    std::thread thread;
};

Vst::ParamID vst3IdOf (const std::string& stringId)
{
    for (const auto& parameter : quorvane::expected::parameters)
        if (stringId == parameter.stringId)
            return parameter.vst3Id;

    ADD_FAILURE() << "no parameter " << stringId;
    return 0;
}

// A steady, non-silent input that differs between the channels, so that every stage has
// something to work on and a NaN anywhere in the chain shows in the output.
void fillInput (std::array<std::vector<float>, channelCount>& input, int64 firstSample)
{
    for (int32 channel = 0; channel < channelCount; ++channel)
    {
        const double frequency = channel == 0 ? 220.0 : 331.0;

        for (int32 i = 0; i < blockSize; ++i)
        {
            const double t = (double) (firstSample + i) / sampleRate;
            input[(size_t) channel][(size_t) i] = (float) (0.5 * std::sin (2.0 * pi * frequency * t));
        }
    }
}

struct RaceCase
{
    const char* raced;

    // The transport stops and plays by turns, for a parameter whose stage only runs
    // while it plays; otherwise it stays stopped, where the race comes round most often.
    bool playsByTurns;

    // Set through the controller before the race, so that the raced parameter is heard.
    std::vector<std::pair<const char*, Vst::ParamValue>> settings;
};

void PrintTo (const RaceCase& raceCase, std::ostream* out) { *out << raceCase.raced; }

class Vst3ParameterRace : public Vst3Instance, public ::testing::WithParamInterface<RaceCase>
{};

TEST_P (Vst3ParameterRace, EditorNaNsDuringAutomationNeverReachTheOutput)
{
    const auto& raceCase = GetParam();
    const auto id = vst3IdOf (raceCase.raced);
    ASSERT_NE (id, 0u);

    auto& processor = plugin.processor;
    ASSERT_TRUE (prepare (plugin, channelCount, blockSize, sampleRate));

    // Nothing has played yet, so the controller passes these on to the processor.
    for (const auto& [stringId, value] : raceCase.settings)
        ASSERT_EQ (controller->setParamNormalized (vst3IdOf (stringId), value), kResultTrue) << stringId;

    std::array<std::vector<float>, channelCount> input, output;
    std::array<float*, channelCount> inputPointers {}, outputPointers {};

    for (size_t channel = 0; channel < channelCount; ++channel)
    {
        input[channel].assign ((size_t) blockSize, 0.0f);
        output[channel].assign ((size_t) blockSize, 0.0f);
        inputPointers[channel] = input[channel].data();
        outputPointers[channel] = output[channel].data();
    }

    Vst::AudioBusBuffers inputBus {};
    inputBus.numChannels = channelCount;
    inputBus.channelBuffers32 = inputPointers.data();

    Vst::AudioBusBuffers outputBus {};
    outputBus.numChannels = channelCount;
    outputBus.channelBuffers32 = outputPointers.data();

    Vst::ProcessContext context {};
    context.sampleRate = sampleRate;
    context.tempo = 120.0;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;

    AutomationChanges changes;
    changes.queue.id = id;

    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = blockSize;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    data.inputParameterChanges = &changes;
    data.processContext = &context;

    std::string failure;
    bool heard = false;

    {
        const auto cores = Cores::pick();
        const PinnedForScope audioSide (cores.audio);
        EditorThread editor (*controller, id, cores.editor);
        editor.waitUntilRunning();

        const auto start = std::chrono::steady_clock::now();

        // Steps through [0, 1] by the golden ratio, so no two automated blocks carry the
        // same value and every change reaches the processor.
        double automated = 0.0;

        for (int64 block = 0; failure.empty() && std::chrono::steady_clock::now() - start < raceLength; ++block)
        {
            const int64 firstSample = block * blockSize;
            fillInput (input, firstSample);

            // While the transport is stopped the controller passes the editor's values on
            // to the processor, and the automation rides on those blocks. A playing block
            // brings no automation of its own, so the stages that only run then use
            // whatever value the stopped block before it left in the processor.
            const bool playing = raceCase.playsByTurns && block % 2 == 1;
            context.state = Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kTimeSigValid
                            | (playing ? (uint32) Vst::ProcessContext::kPlaying : 0u);
            context.projectTimeSamples = firstSample;
            context.continousTimeSamples = firstSample;

            changes.queue.clear();

            if (! playing)
            {
                automated = std::fmod (automated + 0.6180339887498949, 1.0);
                int32 pointIndex = 0;
                changes.queue.addPoint (0, automated, pointIndex);
            }

            if (processor->process (data) != kResultOk)
            {
                failure = "process failed at block " + std::to_string (block);
                break;
            }

            // A value that is not a number can also send a delay line's read outside the
            // line; the program then ends here, which fails the case just the same.
            for (int32 channel = 0; channel < channelCount && failure.empty(); ++channel)
                for (int32 i = 0; i < blockSize; ++i)
                {
                    const float sample = output[(size_t) channel][(size_t) i];
                    heard = heard || sample != 0.0f;

                    if (! std::isfinite (sample))
                    {
                        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
                        std::ostringstream text;
                        text << raceCase.raced << ": output sample " << firstSample + i << " (block " << block
                             << ", offset " << i << ", channel " << channel << ", transport "
                             << (playing ? "playing" : "stopped") << ") is " << sample << ", " << elapsed.count()
                             << " s into the race";
                        failure = text.str();
                        break;
                    }
                }
        }
    }

    processor->setProcessing (false);
    component->setActive (false);

    EXPECT_EQ (failure, "");

    // Silence would pass the check above without the race having been run at all.
    if (failure.empty())
    {
        EXPECT_TRUE (heard) << "the output stayed silent";
    }
}

const RaceCase raceCases[] = {
    { "mix", false, {} },
    // The free time counts only with sync off.
    { "echoFree", true, { { "echoSync", 0.0 } } },
    // At full mix the bend is heard.
    { "bendRange", true, { { "bendMix", 1.0 } } },
};

INSTANTIATE_TEST_SUITE_P (EditorAgainstAutomation, Vst3ParameterRace, ::testing::ValuesIn (raceCases),
                          [] (const ::testing::TestParamInfo<RaceCase>& info) { return std::string (info.param.raced); });

} // namespace
