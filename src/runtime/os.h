#pragma once
// The few things the engine asks of the operating system that Linux,
// Windows and a WebAssembly runtime each offer differently. Everything
// system-specific in the engine is here, so the rest of it builds for every
// target unchanged.
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <ctime>

namespace gc {

// The broken-down time of a moment, in the local time zone and in UTC.
std::tm localTime(std::time_t t);
std::tm utcTime(std::time_t t);

// Memory aligned to `alignment` (a power of two, a multiple of the pointer
// size); null when there is none. Only freeAligned gives it back: Windows
// frees aligned memory with its own call.
void* allocateAligned(std::size_t alignment, std::size_t bytes);
void freeAligned(void* p);

// Asks for the whole huge pages in [p, p + bytes) where the system has them;
// elsewhere it does nothing. Only a hint: nothing depends on it.
void adviseHugePages(void* p, std::size_t bytes);

// The processor cores this process may run on where the system can say
// (a CPU mask or a container may allow fewer than the machine has); 0 when
// it cannot.
int coresAllowed();

// Sleeps while `a` holds `old` (it may return early: the caller looks
// again), and wakes the threads sleeping on `a`. Where the C++ library has
// no futex to build atomic waits on (libstdc++ 12 on Windows), its own
// wait can miss a wake-up and sleep for ever, so Windows waits on the
// address with its own call.
namespace detail {
void waitOnAddress(const void* address, std::uint32_t old);
void wakeAddress(const void* address, bool all);
}  // namespace detail

template <typename T>
void waitWhileEqual(const std::atomic<T>& a, T old) {
#if defined(_WIN32)
    static_assert(sizeof(std::atomic<T>) == 4 && std::atomic<T>::is_always_lock_free);
    detail::waitOnAddress(&a, std::bit_cast<std::uint32_t>(old));
#else
    a.wait(old, std::memory_order_acquire);
#endif
}

template <typename T>
void wakeAll(std::atomic<T>& a) {
#if defined(_WIN32)
    detail::wakeAddress(&a, true);
#else
    a.notify_all();
#endif
}

template <typename T>
void wakeOne(std::atomic<T>& a) {
#if defined(_WIN32)
    detail::wakeAddress(&a, false);
#else
    a.notify_one();
#endif
}

}  // namespace gc
