#pragma once

#include "engine/rooms/DelayNetworkRoom.h"

// A nested all-pass on the input, a delay chain around a modulated all-pass, and a
// second nested section fed by the chain and the dry input again; three taps of weight 1.
class GardnerMediumRoom : public DelayNetworkRoom<10>
{
public:
    GardnerMediumRoom();

    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
};
