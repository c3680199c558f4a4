#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <limits>

// The filter stage: a low-pass per side (filter 0 for the even channels, 1 for the odd
// ones), mixed in by the stage's amount. The filters run at every playing sample
// whatever the amount, so switching the mix on meets a settled filter.
class FilterStage
{
public:
    void reset() noexcept
    {
        for (auto& filter : filters)
            filter.reset();
    }

    // Designs the low-pass for a frequency and puts it into both filters, which keep their
    // state. The design is only defined below half the rate, so it is held just under it:
    // rates below 24 kHz stay stable at the top of the range.
    void design (float sampleRate, float frequency)
    {
        const auto highest = sampleRate * highestDesignFractionOfRate;
        const auto coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (
            (double) sampleRate, std::min (frequency, highest), 0.7f);

        // Assigned into the filters' own storage, so nothing is allocated.
        for (auto& filter : filters)
            *filter.coefficients = coefficients;

        designedFrequency = frequency;
    }

    // The design is a pure function of the rate and the frequency, and every prepare
    // designs for the new rate; so designing again only when the frequency moves gives
    // what a design at every sample would give.
    void follow (float sampleRate, float frequency)
    {
        if (frequency != designedFrequency)
            design (sampleRate, frequency);
    }

    float apply (int channel, float sliced, float amount) noexcept
    {
        const float filtered = filters[(size_t) (channel % 2)].processSample (sliced);
        return filtered * amount + (1.0f - amount) * sliced;
    }

private:
    static constexpr float highestDesignFractionOfRate = 0.49f;

    std::array<juce::dsp::IIR::Filter<float>, 2> filters;
    float designedFrequency = std::numeric_limits<float>::quiet_NaN();
};
