#pragma once

#include <cstring>

// Holds the result of a pure function for as long as its input stays the same, bit for
// bit. Parameters change rarely compared with the sample rate, so the power functions
// behind decibel gains and filter designs run once per change instead of per sample,
// and the result is exactly what a fresh computation would give.
template <typename Input, typename Result>
class ValueCache
{
public:
    template <typename Function>
    Result get (Input input, Function&& function) noexcept
    {
        if (! valid || std::memcmp (&input, &lastInput, sizeof (Input)) != 0)
        {
            lastInput = input;
            lastResult = function (input);
            valid = true;
        }
        return lastResult;
    }

    void invalidate() noexcept { valid = false; }

private:
    Input lastInput {};
    Result lastResult {};
    bool valid = false;
};
