#pragma once
// How many threads work that keeps every core busy should use.

namespace gc {

// Past this many threads a card's pass gains nothing, and a batch's workers
// only add memory.
inline constexpr int maxThreads = 64;

// The processor cores this process may run on, worked out once: those the
// system lets it use (a container or a CPU mask may allow fewer than the
// machine has), else the number the machine reports; at least 1 and at most
// maxThreads.
int coreCount();

}  // namespace gc
