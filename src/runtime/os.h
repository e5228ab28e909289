#pragma once
// The few things the engine asks of the operating system that Linux,
// Windows and a WebAssembly runtime each offer differently. Everything
// system-specific in the engine is here, so the rest of it builds for every
// target unchanged.
#include <cstddef>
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

}  // namespace gc
