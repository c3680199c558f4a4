#include "engine/GardnerMediumRoom.h"

namespace
{
// Line times in ms, lines 0 to 9.
constexpr std::array<double, 10> mediumRoomLineTimesMs { 8.3, 22, 4.7, 5, 30, 67, 15, 9.8, 29.2, 108 };

// Room for the 108 ms line at 192 kHz with the engine's stored size 1.75 and the right
// channel's offset, and 24 samples to spare; longer delays play at the capacity.
constexpr int mediumRoomCapacity = 192 * 108 * 7 / 4 + 23 + 24;
} // namespace

GardnerMediumRoom::GardnerMediumRoom()
    : DelayNetworkRoom (mediumRoomCapacity,
                        mediumRoomLineTimesMs,
                        { 20000.0f, 0.35f, 0.75f, 0.0f, 0.35f, 1.0f },
                        { 0.0f, 23.0f })
{
}

GardnerMediumRoom::~GardnerMediumRoom() = default;

void GardnerMediumRoom::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The second half takes the dry sample again; it is read before the frame overwrites
    // it, so no copy of the block is needed.
    runFrame (buffer, [this] (int c, float x, float input)
    {
        const auto sectionA = openNested (2, c, 0.3, x);
        const float inner0 = allPass (0, c, 0.7, sectionA.inner);
        modulate (1, lfoOutput.normal);
        closeNested (2, c, allPass (1, c, 0.5, inner0));
        firstTap (c, 1.0, sectionA.output);

        const float t3 = delay (3, c, sectionA.output);
        modulate (4, lfoOutput.quadrature);
        const float y4 = allPass (4, c, 0.5, t3);
        const float t5 = delay (5, c, y4);
        addTap (c, 1.0, t5);
        const float t6 = delay (6, c, t5);

        const float x2 = parameters.feedback * t6 + input;
        const auto sectionB = openNested (7, c, 0.3, x2);
        closeNested (7, c, allPass (8, c, 0.6, sectionB.inner));
        addTap (c, 1.0, sectionB.output);

        return delay (9, c, sectionB.output);
    });
}
