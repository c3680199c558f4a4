#include "ManualPlayHead.h"
#include "Noise.h"
#include "ParameterValues.h"

#include <benchmark/benchmark.h>

// processBlock at 48 kHz stereo while the transport plays. The "x_realtime" counter is
// seconds of audio rendered per second of CPU time: 100 means one percent of a core.

namespace
{
constexpr double rate = 48000.0;

enum class Settings
{
    defaults,
    everyStage
};

struct Rig
{
    Rig (int blockSize, Settings settings) : block (2, blockSize)
    {
        processor.setPlayConfigDetails (2, 2, rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        processor.setPlayHead (&head);

        if (settings == Settings::everyStage)
            for (const char* id : { "gainMix", "filterMix", "widthMix", "bendMix", "sliceMix" })
                quorvane::testsupport::setRaw (processor, id, 100.0f);
    }

    ~Rig() { processor.setPlayHead (nullptr); }

    void fillNoise (float level) { quorvane::testsupport::fillNoise (block, random, level); }

    TWQuorvaneAudioProcessor processor;
    quorvane::host::ManualPlayHead head { true, 120.0 };
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    juce::Random random { 1 };
};

void reportRealtime (benchmark::State& state, int blockSize)
{
    state.counters["x_realtime"] =
        benchmark::Counter ((double) blockSize / rate * (double) state.iterations(), benchmark::Counter::kIsRate);
}

void processBlockPlaying (benchmark::State& state, Settings settings)
{
    const int blockSize = (int) state.range (0);
    Rig rig (blockSize, settings);
    rig.fillNoise (0.5f);
    juce::AudioBuffer<float> input;
    input.makeCopyOf (rig.block);

    for (auto _ : state)
    {
        state.PauseTiming();
        rig.block.makeCopyOf (input, true);
        state.ResumeTiming();
        rig.processor.processBlock (rig.block, rig.midi);
        benchmark::DoNotOptimize (rig.block.getReadPointer (0));
    }
    reportRealtime (state, blockSize);
}

// Loud noise, then silence: the echo, room and filter tails decay towards the
// subnormal range. The cost per block must not rise as they do.
void processBlockSilenceAfterLoud (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    Rig rig (blockSize, Settings::everyStage);
    for (int n = 0; n < (int) (2.0 * rate) / blockSize; ++n)
    {
        rig.fillNoise (1.0f);
        rig.processor.processBlock (rig.block, rig.midi);
    }
    // Skip ahead so the tails are deep in their decay while we measure.
    for (int n = 0; n < (int) (30.0 * rate) / blockSize; ++n)
    {
        rig.block.clear();
        rig.processor.processBlock (rig.block, rig.midi);
    }

    for (auto _ : state)
    {
        rig.block.clear();
        rig.processor.processBlock (rig.block, rig.midi);
        benchmark::DoNotOptimize (rig.block.getReadPointer (0));
    }
    reportRealtime (state, blockSize);
}
} // namespace

BENCHMARK_CAPTURE (processBlockPlaying, defaults, Settings::defaults)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (processBlockPlaying, everyStage, Settings::everyStage)->Arg (64)->Arg (512);
BENCHMARK (processBlockSilenceAfterLoud)->Arg (512);
