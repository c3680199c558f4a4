#include "processor/ParameterTable.h"

namespace
{
// Two rows with one id would make one parameter of two; two rows feeding one engine copy
// would leave another copy at its default whatever the host sets.
constexpr bool eachIdAndEngineCopyHasOneRow()
{
    for (int i = 0; i < numParameters; ++i)
        for (int j = i + 1; j < numParameters; ++j)
            if (&parameterTable[i].id == &parameterTable[j].id
                || parameterTable[i].engineCopy == parameterTable[j].engineCopy)
                return false;

    return true;
}

// The framework only asserts these in debug builds; a default outside its range would
// reach the engine before any host value does.
constexpr bool eachRangeHoldsItsDefault()
{
    for (const auto& row : parameterTable)
        if (! (row.start < row.end && row.interval > 0.0f && row.skew > 0.0f && row.start <= row.defaultValue
               && row.defaultValue <= row.end))
            return false;

    return true;
}

static_assert (eachIdAndEngineCopyHasOneRow());
static_assert (eachRangeHoldsItsDefault());
} // namespace

const std::array<juce::String, numParameters>& parameterIdsInLayoutOrder()
{
    static const auto ids = []
    {
        std::array<juce::String, numParameters> inOrder;
        for (size_t i = 0; i < inOrder.size(); ++i)
            inOrder[i] = parameterTable[i].id;
        return inOrder;
    }();

    return ids;
}
