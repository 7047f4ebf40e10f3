#pragma once

// The main of a benchmark program that shows windows: on the offscreen platform, with the
// program's own font.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdint>

#include "ui/common/ProgramFont.h"

inline int RunWindowBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UseProgramFont();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The sizes of the benchmarks that drive the windows over a generated register in a folder,
// three runs each, timed by the benchmark itself.
inline void WindowSizes(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"n"})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
    for (const std::int64_t n : {10'000, 1'000'000, 10'000'000}) {
        bench->Args({n});
    }
}

#define ORVEL_WINDOW_BENCHMARK_MAIN()           \
    int main(int argc, char** argv) {           \
        return RunWindowBenchmarks(argc, argv); \
    }
