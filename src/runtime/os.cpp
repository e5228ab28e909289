/*
 * Gives the operating-system calls for Windows, Linux and other POSIX targets, with each body
 * chosen at compile time. Each function stands alone and keeps no state between calls.
 */
#include "runtime/os.h"

#include <cstdlib>

#if defined(_WIN32)
// WaitOnAddress and its wakes: Windows 8 and later.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0602
#endif
#include <malloc.h>
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#include <sys/mman.h>
#endif

namespace gc {

std::tm localTime(std::time_t t) {
    std::tm parts{};
#if defined(_WIN32)
    // The reentrant forms fill the caller's struct, so threads calling at once never share one
    // static result.
    localtime_s(&parts, &t);
#else
    localtime_r(&t, &parts);
#endif
    return parts;
}

std::tm utcTime(std::time_t t) {
    std::tm parts{};
#if defined(_WIN32)
    gmtime_s(&parts, &t);
#else
    gmtime_r(&t, &parts);
#endif
    return parts;
}

void* allocateAligned(std::size_t alignment, std::size_t bytes) {
#if defined(_WIN32)
    return _aligned_malloc(bytes, alignment);
#else
    void* p = nullptr;
    // Success is a zero return, not a non-null p, so the pointer is used only then.
    return posix_memalign(&p, alignment, bytes) == 0 ? p : nullptr;
#endif
}

void freeAligned(void* p) {
#if defined(_WIN32)
    _aligned_free(p);
#else
    std::free(p);
#endif
}

void adviseHugePages([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t huge = std::size_t{2} << 20;
    // huge is 2 MiB, and the length is rounded down to whole huge pages: 5 MiB advises 4 MiB, and
    // less than 2 MiB makes no call.
    if (bytes >= huge) madvise(p, bytes / huge * huge, MADV_HUGEPAGE);
#endif
}

int coresAllowed() {
#if defined(__linux__)
    // Fails on machines with more cores than the set can name.
    cpu_set_t set;
    CPU_ZERO(&set);
    // A failed call or an empty set falls through to 0.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    return 0;
}

#if defined(_WIN32)
namespace detail {
void waitOnAddress(const void* address, std::uint32_t old) {
    WaitOnAddress(const_cast<void*>(address), &old, sizeof old, INFINITE);
}
void wakeAddress(const void* address, bool all) {
    if (all)
        WakeByAddressAll(const_cast<void*>(address));
    else
        WakeByAddressSingle(const_cast<void*>(address));
}
}  // namespace detail
#endif

}  // namespace gc
