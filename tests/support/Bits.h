#pragma once

#include <cstdint>
#include <cstring>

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

} // namespace quorvane::testsupport
