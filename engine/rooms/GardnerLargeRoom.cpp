/*
 * Builds the large room on DelayNetworkRoom with eleven line times and a fixed capacity, and its
 * process hands runFrame a per-sample lambda that wires the lines: two all-passes, a tapped delay
 * chain and two nested sections. The lambda's return value ends each sample's path.
 */
#include "engine/rooms/GardnerLargeRoom.h"

namespace
{
// Line times in ms, lines 0 to 10.
constexpr std::array<double, 11> largeRoomLineTimesMs { 8, 12, 4, 17, 62, 25, 31, 3, 76, 30, 24 };

// Half a second at 44.1 kHz. At 176.4 kHz and above the 76 ms line no longer fits and
// plays shorter; every other line still does.
constexpr int largeRoomCapacity = 22050;
} // namespace

GardnerLargeRoom::GardnerLargeRoom() : DelayNetworkRoom (largeRoomCapacity, largeRoomLineTimesMs) {}

void GardnerLargeRoom::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runFrame (buffer,
              [] (auto& pass, auto x, auto)
              {
                  const auto y0 = pass.allPass (0, 0.3, x);
                  pass.modulate (1, pass.oscillator.normal);
                  const auto y1 = pass.allPass (1, 0.3, y0);

                  const auto t1 = pass.delay (2, y1);
                  pass.firstTap (0.68, t1);
                  const auto t2 = pass.delay (3, t1);

                  const auto sectionA = pass.openNested (5, 0.5, t2);
                  pass.modulate (4, pass.oscillator.quadrature);
                  pass.closeNested (5, pass.allPass (4, 0.25, sectionA.inner));

                  const auto t3 = pass.delay (6, sectionA.output);
                  pass.addTap (0.28, t3);
                  const auto t4 = pass.delay (7, t3);

                  const auto sectionB = pass.openNested (10, 0.5, t4);
                  const auto inner8 = pass.allPass (8, 0.25, sectionB.inner);
                  pass.closeNested (10, pass.allPass (9, 0.25, inner8));
                  pass.addTap (0.28, sectionB.output);

                  return sectionB.output;
              });
}
