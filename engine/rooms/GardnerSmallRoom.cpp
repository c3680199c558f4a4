#include "engine/rooms/GardnerSmallRoom.h"

namespace
{
// Line times in ms, lines 0 to 5.
constexpr std::array<double, 6> smallRoomLineTimesMs { 24, 22, 8.3, 4.7, 30, 36 };

// Room for the 36 ms line at 192 kHz with the engine's stored size 1.75 and the right
// channel's offset, and 24 samples to spare; longer delays play at the capacity.
constexpr int smallRoomCapacity = 192 * 36 * 7 / 4 + 23 + 24;
} // namespace

GardnerSmallRoom::GardnerSmallRoom() : DelayNetworkRoom (smallRoomCapacity, smallRoomLineTimesMs) {}

void GardnerSmallRoom::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    runFrame (buffer,
              [] (auto& pass, auto x, auto)
              {
                  const auto t0 = pass.delay (0, x);

                  const auto sectionA = pass.openNested (3, 0.3, t0);
                  pass.modulate (1, pass.oscillator.normal);
                  const auto inner1 = pass.allPass (1, 0.4, sectionA.inner);
                  pass.closeNested (3, pass.allPass (2, 0.6, inner1));
                  pass.firstTap (2.0, sectionA.output);

                  const auto sectionB = pass.openNested (5, 0.1, sectionA.output);
                  pass.modulate (4, pass.oscillator.quadrature);
                  pass.closeNested (5, pass.allPass (4, 0.4, sectionB.inner));
                  pass.addTap (2.0, sectionB.output);

                  return sectionB.output;
              });
}
