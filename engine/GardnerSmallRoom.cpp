#include "engine/GardnerSmallRoom.h"

namespace
{
// Line times in ms, lines 0 to 5.
constexpr std::array<double, 6> smallRoomLineTimesMs { 24, 22, 8.3, 4.7, 30, 36 };

// Room for the 36 ms line at 192 kHz with the engine's stored size 1.75 and the right
// channel's offset, and 24 samples to spare; longer delays play at the capacity.
constexpr int smallRoomCapacity = 192 * 36 * 7 / 4 + 23 + 24;
} // namespace

GardnerSmallRoom::GardnerSmallRoom()
    : DelayNetworkRoom (smallRoomCapacity,
                        smallRoomLineTimesMs,
                        { 20000.0f, 0.35f, 0.75f, 0.0f, 0.35f, 1.0f },
                        { 0.0f, 23.0f })
{
}

GardnerSmallRoom::~GardnerSmallRoom() = default;

void GardnerSmallRoom::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runFrame (buffer, [this] (int c, float x, float)
    {
        const float t0 = delay (0, c, x);

        const auto sectionA = openNested (3, c, 0.3, t0);
        modulate (1, lfoOutput.normal);
        const float inner1 = allPass (1, c, 0.4, sectionA.inner);
        closeNested (3, c, allPass (2, c, 0.6, inner1));
        firstTap (c, 2.0, sectionA.output);

        const auto sectionB = openNested (5, c, 0.1, sectionA.output);
        modulate (4, lfoOutput.quadrature);
        closeNested (5, c, allPass (4, c, 0.4, sectionB.inner));
        addTap (c, 2.0, sectionB.output);

        return sectionB.output;
    });
}
