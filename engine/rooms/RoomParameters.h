#pragma once

// Settings of a reverb room, handed over whole.
struct RoomParameters
{
    float cutoffHz;  // feedback low-pass cutoff, applied once per block
    float feedback;  // gain of the fed-back signal, read at every sample
    float spare;     // kept and compared, otherwise unused
    float modDepth;  // modulated delays swing by up to 24 x modDepth samples either way
    float modRateHz; // rate of the per-channel oscillators
    float size;      // multiplier of every line's delay (rooms store it as size x 1.5 + 0.25)
};
