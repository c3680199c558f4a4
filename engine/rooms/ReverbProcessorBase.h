#pragma once

#include "engine/rooms/RoomParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

// A reverb room: turns each block handed to process into its fully wet response.
// Call prepare before the first process; setParameters and reset between blocks.
class ReverbProcessorBase
{
public:
    virtual ~ReverbProcessorBase() {}

    virtual void prepare (const juce::dsp::ProcessSpec& spec) = 0;
    virtual void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) = 0;
    virtual void reset() = 0;
    virtual RoomParameters* getParameters() = 0;
    virtual void setParameters (const RoomParameters& newParameters) = 0;
};
