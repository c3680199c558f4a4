#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

// libFuzzer entry: any bytes a host might hand back as saved state. A restore may
// accept or refuse them, but must never crash or leave a parameter outside its range
// or at a value that is not a finite number.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static auto* processor = new TWQuorvaneAudioProcessor();

    processor->setStateInformation (data, (int) std::min (size, (size_t) std::numeric_limits<int>::max()));

    for (const auto& id : parameterIdsInLayoutOrder())
    {
        const float value = processor->parameters.getRawParameterValue (id)->load();
        const auto& range = processor->parameters.getParameter (id)->getNormalisableRange();

        if (! std::isfinite (value) || value < range.start || value > range.end)
        {
            std::fprintf (stderr, "parameter %s left at %g\n", id.toRawUTF8(), (double) value);
            std::abort();
        }
    }

    return 0;
}
