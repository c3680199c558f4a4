#pragma once

#include "engine/rooms/DelayNetworkRoom.h"

// A delay into two nested all-pass sections in series, each tapped with weight 2.
class GardnerSmallRoom : public DelayNetworkRoom<6>
{
public:
    GardnerSmallRoom();

    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
};
