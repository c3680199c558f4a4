#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>

// A float parameter that never holds a value that is not a number. The framework
// passes a host's normalised value through unchecked, and a NaN there would reach the
// engine and the audio; such a value is refused and the previous one stays.
class FiniteParameterFloat : public juce::AudioParameterFloat
{
public:
    FiniteParameterFloat (const juce::ParameterID& parameterId, const juce::String& parameterName,
                          juce::NormalisableRange<float> normalisableRange, float defaultValue,
                          const juce::AudioParameterFloatAttributes& attributes = {}) :
        juce::AudioParameterFloat (parameterId, parameterName, normalisableRange, defaultValue, attributes),
        lastFiniteValue (defaultValue)
    {}

    // The base class stores a NaN before valueChanged can put the previous value back.
    // Another thread that reads the parameter in that moment (the audio thread taking a
    // host's automation, whose listeners copy the parameter into the engine) gets the
    // previous value instead; a finite value reads exactly as the base class gives it.
    float getValue() const override
    {
        const float current = get();
        return convertTo0to1 (std::isnan (current) ? lastFiniteValue.load (std::memory_order_relaxed) : current);
    }

protected:
    void valueChanged (float newValue) override
    {
        if (std::isnan (newValue))
        {
            // The base class stores before it calls us; put the previous value back
            // through the framework's own setter.
            static_cast<juce::AudioProcessorParameter&> (*this).setValue (
                convertTo0to1 (lastFiniteValue.load (std::memory_order_relaxed)));
            return;
        }

        lastFiniteValue.store (newValue, std::memory_order_relaxed);
    }

private:
    std::atomic<float> lastFiniteValue;
};
