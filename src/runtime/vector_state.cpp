#include "runtime/vector_state.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace gc {

#if defined(__x86_64__) || defined(__i386__)
namespace {
// Compiled for AVX on its own, so the rest of the program keeps its baseline.
[[gnu::target("avx")]] void zeroUpper() { _mm256_zeroupper(); }
// Worked out while statics are made, perhaps before the compiler's own
// processor check has run: hence the explicit init.
const bool hasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();
}  // namespace

void clearUpperVectorState() {
    if (hasAvx) zeroUpper();
}
#else
void clearUpperVectorState() {}
#endif

}  // namespace gc
