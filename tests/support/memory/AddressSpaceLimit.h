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

#if defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define QUORVANE_ADDRESS_SANITIZER 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) && ! defined(QUORVANE_ADDRESS_SANITIZER)
 #define QUORVANE_ADDRESS_SANITIZER 1
#endif

// Under AddressSanitizer a `new` that cannot be served ends the program with a report,
// whatever the runtime is told; only what is allocated with malloc (the framework's
// buffers) fails there as in release.
#ifdef QUORVANE_ADDRESS_SANITIZER
constexpr bool newThrowsWhenMemoryRunsOut = false;
#else
constexpr bool newThrowsWhenMemoryRunsOut = true;
#endif

} // namespace quorvane::testsupport
