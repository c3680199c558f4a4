#pragma once

#include "engine/rooms/LfoOutput.h"

// Something that yields one LfoOutput per call at a given sample rate.
class IAudioSignalGenerator
{
public:
    virtual ~IAudioSignalGenerator() = default;

    virtual bool reset (double sampleRate) = 0;
    virtual LfoOutput renderOutput() = 0;
};
