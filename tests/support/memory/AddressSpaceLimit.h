#pragma once

#include <sys/resource.h>

#include <cstdint>

namespace quorvane::testsupport
{

// Makes allocations fail the way they do where memory runs out, whatever the machine
// has: while one of these lives, the process can map only `headroomBytes` more than it
// had mapped when the limit was made. Under AddressSanitizer a failed allocation then
// returns null, as it does in release, instead of ending the program (see the .cpp).
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit (std::uint64_t headroomBytes);
    ~AddressSpaceLimit();

    AddressSpaceLimit (const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator= (const AddressSpaceLimit&) = delete;

    // False when the limit could not be set (the test cannot show anything then).
    bool isSet() const noexcept { return set; }

private:
    rlimit previous {};
    bool set = false;
};

constexpr std::uint64_t megabytes (std::uint64_t count) { return count << 20; }

} // namespace quorvane::testsupport
