#include "engine/GardnerLargeRoom.h"

namespace
{
// Line times in ms, lines 0 to 10.
constexpr std::array<double, 11> largeRoomLineTimesMs { 8, 12, 4, 17, 62, 25, 31, 3, 76, 30, 24 };

// Half a second at 44.1 kHz. At 176.4 kHz and above the 76 ms line no longer fits and
// plays shorter; every other line still does.
constexpr int largeRoomCapacity = 22050;
} // namespace

GardnerLargeRoom::GardnerLargeRoom()
    : DelayNetworkRoom (largeRoomCapacity,
                        largeRoomLineTimesMs,
                        { 20000.0f, 0.35f, 0.75f, 0.0f, 0.35f, 1.0f },
                        { 0.0f, 23.0f })  // the right channel's lines run 23 samples longer
{
}

GardnerLargeRoom::~GardnerLargeRoom() = default;

void GardnerLargeRoom::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runFrame (buffer, [this] (int c, float x, float)
    {
        const float y0 = allPass (0, c, 0.3, x);
        modulate (1, lfoOutput.normal);
        const float y1 = allPass (1, c, 0.3, y0);

        const float t1 = delay (2, c, y1);
        firstTap (c, 0.68, t1);
        const float t2 = delay (3, c, t1);

        const auto sectionA = openNested (5, c, 0.5, t2);
        modulate (4, lfoOutput.quadrature);
        closeNested (5, c, allPass (4, c, 0.25, sectionA.inner));

        const float t3 = delay (6, c, sectionA.output);
        addTap (c, 0.28, t3);
        const float t4 = delay (7, c, t3);

        const auto sectionB = openNested (10, c, 0.5, t4);
        const float inner8 = allPass (8, c, 0.25, sectionB.inner);
        closeNested (10, c, allPass (9, c, 0.25, inner8));
        addTap (c, 0.28, sectionB.output);

        return sectionB.output;
    });
}
