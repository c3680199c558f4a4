#pragma once

#include "processor/PluginProcessor.h"

// Parameter access in the parameters' own units, as the processor's tests need it.
inline float raw (TWQuorvaneAudioProcessor& p, const juce::String& id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

inline void setRaw (TWQuorvaneAudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline void randomiseParameters (TWQuorvaneAudioProcessor& p, juce::Random& random)
{
    for (const auto& id : parameterIdsInLayoutOrder())
        p.parameters.getParameter (id)->setValueNotifyingHost (random.nextFloat());
}
