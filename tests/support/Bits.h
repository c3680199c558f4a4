#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace quorvane::testsupport
{

// A float's bit pattern, for checks that must hold to the last bit (and that tell a
// NaN's payload or a zero's sign apart, which comparing values does not).
inline std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

// Both sequences equal to the last bit; otherwise where they first differ.
template <typename Value>
::testing::AssertionResult sameBits (const std::vector<Value>& actual, const std::vector<Value>& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " values instead of " << expected.size();

    for (size_t i = 0; i < actual.size(); ++i)
        if (std::memcmp (&actual[i], &expected[i], sizeof (Value)) != 0)
            return ::testing::AssertionFailure() << "first difference at " << i << " of " << actual.size() << ": "
                                                 << +actual[i] << " instead of " << +expected[i];

    return ::testing::AssertionSuccess();
}

} // namespace quorvane::testsupport
