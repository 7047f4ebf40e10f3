#pragma once

// The main of a benchmark program that shows windows: on the offscreen platform, with the
// program's own font.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "ui/ProgramFont.h"

inline int RunWindowBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UseProgramFont();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
