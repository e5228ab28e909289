/*
 * Registers the print pass of one name at scales 2, 4 and 8, with the saved state restored outside
 * the timing before each pass. It also registers the in-memory encoding of one painted card as BMP
 * and as PNG, with the last encoded size as a bytes counter.
 */
#include "print_pass.h"

#include <benchmark/benchmark.h>

#include <string>

#include "app/headless.h"
#include "output/image_file.h"

namespace gc::bench {

namespace {

void printPass(benchmark::State& bs, int scale) {
    HeadlessCard headless("ana novak", {}, scale);
    Card& card = headless.card();
    const PictureState start = card.state();
    for (auto _ : bs) {
        bs.PauseTiming();
        card.state() = start;
        bs.ResumeTiming();
        benchmark::DoNotOptimize(card.newpicture());
    }
}

void encode(benchmark::State& bs, ImageFormat format) {
    HeadlessCard headless("ana novak");
    headless.card().newpicture();
    std::size_t bytes = 0;
    // Every iteration encodes the same image with one name note, and only the last size is kept.
    for (auto _ : bs) bytes = encodeImage(headless.image(), format, {{"greetcard-name", "ana novak"}}).size();
    bs.counters["bytes"] = static_cast<double>(bytes);
}

}  // namespace

void registerPrintPasses() {
    // Scale 8 gets 5 repetitions and the smaller scales 9. Process CPU time is reported beside
    // wall time and sums the work over all the pass's threads.
    for (int scale : {2, 4, 8})
        benchmark::RegisterBenchmark(("print/scale-" + std::to_string(scale) + "/ana-novak").c_str(), printPass, scale)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime()
            ->Repetitions(scale == 8 ? 5 : 9)
            ->ReportAggregatesOnly(true);
    // Without UseRealTime, the encodes are timed by process CPU time alone.
    for (const auto& [label, format] : {std::pair{"bmp", ImageFormat::Bmp}, std::pair{"png", ImageFormat::Png}})
        benchmark::RegisterBenchmark((std::string("encode/") + label + "/ana-novak").c_str(), encode, format)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);
}

}  // namespace gc::bench
