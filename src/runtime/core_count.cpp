/*
 * Counts the cores the process may use, falling back to the hardware's count, and clamps the
 * result to 1..maxThreads.
 */
#include "runtime/core_count.h"

#include <algorithm>
#include <thread>

#include "runtime/os.h"

namespace gc {

int coreCount() {
    // This is initialised once, on the first call, and later calls return the same count.
    static const int cores = [] {
        int n = coresAllowed();
        if (n == 0) n = static_cast<int>(std::thread::hardware_concurrency());  // 0 when unknown
        return std::clamp(n, 1, maxThreads);
    }();
    return cores;
}

}  // namespace gc
