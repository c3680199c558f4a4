#pragma once

#include "processor/PluginProcessor.h"

// Parameter access in the parameters' own units ("1200" for a 1200 ms period), for the
// programs that hold the processor itself.
namespace quorvane::testsupport
{

inline float raw (const TWQuorvaneAudioProcessor& p, const juce::String& id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

// As the editor sets a value: through the parameter, so that the host hears of it.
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

} // namespace quorvane::testsupport
