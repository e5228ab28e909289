#include "runtime/core_count.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace gc {

namespace {

int coresAllowed() {
#if defined(__linux__)
    // Fails on machines with more cores than the set can name; then the
    // machine's count has to do.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    return static_cast<int>(std::thread::hardware_concurrency());  // 0 when unknown
}

}  // namespace

int coreCount() {
    static const int cores = std::clamp(coresAllowed(), 1, maxThreads);
    return cores;
}

}  // namespace gc
