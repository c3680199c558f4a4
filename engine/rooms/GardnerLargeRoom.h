#pragma once

#include "engine/rooms/DelayNetworkRoom.h"

// The space stage's room: two all-passes, a delay chain and two nested all-pass
// sections (one inner all-pass, then two), tapped at three points, fed back from the end.
class GardnerLargeRoom : public DelayNetworkRoom<11>
{
public:
    GardnerLargeRoom();

    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
};
