#include <gtest/gtest.h>

#if defined(__linux__)
#include <sched.h>
#endif

#include "runtime/core_count.h"

namespace gc {
namespace {

#if defined(__linux__)
// A process held to some cores (a container's limit, a CPU mask) must not
// start a thread for every core of the machine. The count is worked out
// once, so the mask is set before anything here asks for it.
TEST(CoreCount, OnlyTheCoresTheProcessMayUse) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(coreCount(), 1);
    sched_setaffinity(0, sizeof all, &all);
    // Worked out once: the same answer however the mask changes later.
    EXPECT_EQ(coreCount(), 1);
}
#endif

}  // namespace
}  // namespace gc
