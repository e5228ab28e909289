// A maths-heavy job must start with the wide vector registers' upper halves
// marked unused, whatever ran on its thread before (the toolkit's image code
// leaves them in use, and every maths library call then runs several times
// slower). Readable only where the processor reports which state is in use.
#include <gtest/gtest.h>

#include <atomic>

#include "runtime/vector_state.h"
#include "runtime/workers.h"

#if defined(__x86_64__)
#include <cpuid.h>

namespace {

bool canSeeUpperState() {
    unsigned a, b, c, d;
    // XGETBV with ECX = 1 reports the state components in use.
    return __builtin_cpu_supports("avx") && __get_cpuid_count(0xD, 1, &a, &b, &c, &d) && (a & (1u << 2)) != 0;
}

bool upperStateInUse() {
    unsigned lo, hi;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return (lo & (1u << 2)) != 0;
}

// What a toolkit routine built for AVX does: a 256-bit instruction and no
// clean-up after it (written out, as the compiler would add the clean-up).
void dirtyUpperState() { asm volatile("vpcmpeqd %%ymm0, %%ymm0, %%ymm0" ::: "xmm0"); }

}  // namespace

TEST(VectorState, ClearingMarksTheUpperHalvesUnused) {
    if (!canSeeUpperState()) GTEST_SKIP() << "the processor does not report its vector state";
    dirtyUpperState();
    ASSERT_TRUE(upperStateInUse());
    gc::clearUpperVectorState();
    EXPECT_FALSE(upperStateInUse());
}

TEST(VectorState, EveryWorkersJobStartsClean) {
    if (!canSeeUpperState()) GTEST_SKIP() << "the processor does not report its vector state";
    for (int threads : {1, 2, 3}) {
        gc::Workers workers(threads);
        workers.run([](int) { dirtyUpperState(); });
        std::atomic<int> dirty{0};
        workers.run([&dirty](int) {
            if (upperStateInUse()) ++dirty;
        });
        EXPECT_EQ(dirty.load(), 0) << threads << " threads";
    }
}
#endif
