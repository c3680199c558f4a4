#include "AddressSpaceLimit.h"

#include <fstream>
#include <string>

namespace
{
// What the process has mapped now, in bytes; 0 when that cannot be read.
std::uint64_t mappedBytes()
{
    std::ifstream status ("/proc/self/status");

    for (std::string line; std::getline (status, line);)
        if (line.rfind ("VmSize:", 0) == 0)
            return std::stoull (line.substr (7)) * 1024; // "VmSize:   123456 kB"

    return 0;
}
} // namespace

namespace quorvane::testsupport
{

AddressSpaceLimit::AddressSpaceLimit (std::uint64_t headroomBytes)
{
    rlimit current {};
    const auto mapped = mappedBytes();

    if (mapped == 0 || getrlimit (RLIMIT_AS, &current) != 0)
        return;

    rlimit limited = current;
    limited.rlim_cur = (rlim_t) (mapped + headroomBytes);

    if (current.rlim_max != RLIM_INFINITY && limited.rlim_cur > current.rlim_max)
        return;

    if (setrlimit (RLIMIT_AS, &limited) == 0)
    {
        previous = current;
        set = true;
    }
}

AddressSpaceLimit::~AddressSpaceLimit()
{
    if (set)
        setrlimit (RLIMIT_AS, &previous);
}

} // namespace quorvane::testsupport

// AddressSanitizer ends the program with a report when a malloc fails, where the plain
// runtime returns null (and the framework throws std::bad_alloc). The programs that run
// out of memory on purpose need the plain behaviour to test what a host then gets.
#ifdef QUORVANE_ADDRESS_SANITIZER
extern "C" __attribute__ ((visibility ("default"), used)) const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif
