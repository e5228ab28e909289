/*
 * Registers one real-time benchmark per name. Each iteration builds a new headless card and paints
 * it as an animated WebP, and the last file's size is reported in megabytes beside the time.
 */
#include "animation.h"

#include <benchmark/benchmark.h>

#include "app/animation.h"

namespace gc::bench {

namespace {

void animated(benchmark::State& bs, const char* name) {
    std::size_t bytes = 0;
    for (auto _ : bs) {
        HeadlessCard headless(name);
        const Animation animation = paintAnimation(headless, defaultAnimationSeconds);
        // paintAnimation sets problem whenever bytes is empty, so this dereference always has a
        // message.
        if (animation.bytes.empty()) bs.SkipWithError(animation.problem->c_str());
        bytes = animation.bytes.size();
    }
    bs.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

}  // namespace

void registerAnimations() {
    for (const char* name : {"ana novak", "zoe"})
        benchmark::RegisterBenchmark((std::string("animation/") + name).c_str(), animated, name)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
}

}  // namespace gc::bench
