// greetcard-bench: how long a card's picture pass takes, against the
// straightforward way of painting it. Google Benchmark's flags are accepted
// (--benchmark_filter=ana-novak, --benchmark_out=FILE
// --benchmark_out_format=json); every pass is repeated 15 times so that the
// closing table compares medians.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryFile>
#include <iostream>

#include "animation.h"
#include "median_table.h"
#include "desktop_commands.h"
#include "desktop_pass.h"
#include "picture_pass.h"
#include "print_pass.h"

int main(int argc, char** argv) {
    // The caption needs the toolkit's font machinery, without a display; the
    // window is timed on screens of three pixel densities.
    QTemporaryFile screens(QDir::tempPath() + QStringLiteral("/greetcard-bench-screens-XXXXXX.json"));
    if (!screens.open()) return 1;
    screens.write(R"({"screens": [
        {"name": "desk", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "double", "x": 1024, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2},
        {"name": "half-again", "x": 2048, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96,
         "dpr": 1.5}]})");
    screens.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    gc::bench::registerPicturePasses();
    gc::bench::registerPrintPasses();
    gc::bench::registerDesktopPasses();
    gc::bench::registerDesktopCommands();
    gc::bench::registerAnimations();
    gc::bench::MedianTable reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable(std::cout);
    benchmark::Shutdown();
    return 0;
}
