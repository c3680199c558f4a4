#include "engine/rooms/GardnerLargeRoom.h"
#include "engine/rooms/GardnerMediumRoom.h"
#include "engine/rooms/GardnerSmallRoom.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
// One room rendering 512-sample blocks at 48 kHz with the engine's settings, on noise
// so that every line carries signal. Stereo runs both channels side by side; mono runs
// the one-channel pass that also serves channels sharing their samples.
template <typename Room, int channels>
void roomProcess (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    Room room;
    room.prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) channels });
    room.setParameters ({ 20000.0f, 0.6f, 0.3f, 0.4f, 2.25f, 1.0f });
    room.reset();

    juce::AudioBuffer<float> input (channels, blockSize);
    std::mt19937 generator (1);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);

    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < blockSize; ++n)
            input.setSample (c, n, distribution (generator));

    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;

    // Warm the room past its longest line so the timed blocks run a full network.
    for (int i = 0; i < 64; ++i)
    {
        block.makeCopyOf (input, true);
        room.process (block, midi);
    }

    for (auto _ : state)
    {
        for (int c = 0; c < channels; ++c)
            block.copyFrom (c, 0, input, c, 0, blockSize);

        room.process (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

BENCHMARK (roomProcess<GardnerLargeRoom, 2>)->Name ("Room/Large/48k/stereo/512");
BENCHMARK (roomProcess<GardnerMediumRoom, 2>)->Name ("Room/Medium/48k/stereo/512");
BENCHMARK (roomProcess<GardnerSmallRoom, 2>)->Name ("Room/Small/48k/stereo/512");
BENCHMARK (roomProcess<GardnerLargeRoom, 1>)->Name ("Room/Large/48k/mono/512");
BENCHMARK (roomProcess<GardnerMediumRoom, 1>)->Name ("Room/Medium/48k/mono/512");
BENCHMARK (roomProcess<GardnerSmallRoom, 1>)->Name ("Room/Small/48k/mono/512");
