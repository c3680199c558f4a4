#include "engine/rooms/GardnerMediumRoom.h"

namespace
{
// Line times in ms, lines 0 to 9.
constexpr std::array<double, 10> mediumRoomLineTimesMs { 8.3, 22, 4.7, 5, 30, 67, 15, 9.8, 29.2, 108 };

// Room for the 108 ms line at 192 kHz with the engine's stored size 1.75 and the right
// channel's offset, and 24 samples to spare; longer delays play at the capacity.
constexpr int mediumRoomCapacity = 192 * 108 * 7 / 4 + 23 + 24;
} // namespace

GardnerMediumRoom::GardnerMediumRoom() : DelayNetworkRoom (mediumRoomCapacity, mediumRoomLineTimesMs) {}

void GardnerMediumRoom::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The second half takes the dry sample again; it is read before the frame overwrites
    // it, so no copy of the block is needed.
    runFrame (buffer,
              [this] (auto& pass, auto x, auto input)
              {
                  const auto sectionA = pass.openNested (2, 0.3, x);
                  const auto inner0 = pass.allPass (0, 0.7, sectionA.inner);
                  pass.modulate (1, pass.oscillator.normal);
                  pass.closeNested (2, pass.allPass (1, 0.5, inner0));
                  pass.firstTap (1.0, sectionA.output);

                  const auto t3 = pass.delay (3, sectionA.output);
                  pass.modulate (4, pass.oscillator.quadrature);
                  const auto y4 = pass.allPass (4, 0.5, t3);
                  const auto t5 = pass.delay (5, y4);
                  pass.addTap (1.0, t5);
                  const auto t6 = pass.delay (6, t5);

                  const auto x2 = pass.broadcast (parameters.feedback) * t6 + input;
                  const auto sectionB = pass.openNested (7, 0.3, x2);
                  pass.closeNested (7, pass.allPass (8, 0.6, sectionB.inner));
                  pass.addTap (1.0, sectionB.output);

                  return pass.delay (9, sectionB.output);
              });
}
