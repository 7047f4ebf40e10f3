// Open as the main window runs it, from the answer Yes to the "Файл добавлен." box, with the
// work on its thread and the progress box on the offscreen platform, on generated registers
// in a temporary folder. Filter by size, e.g. ui_open_bench --benchmark_filter='n:1000000$'
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <chrono>
#include <cstdint>

#include "FolderWindow.h"
#include "PeakMemory.h"
#include "StallWatch.h"
#include "WindowBenchMain.h"

namespace {

void BM_OpenWindow(benchmark::State& bench) {
    TFolderWindow window(bench.range(0));
    const TBenchDialogs& dialogs = window.dialogs;
    QAction* const open = window.Action(QStringLiteral("ActionOpen"));
    // One Open first, untimed, in a program that holds no register yet.
    const std::size_t peakGrowth = PeakGrowthBytes([open] { open->trigger(); });
    TStallWatch stalls;
    for (auto _ : bench) {
        open->trigger();
        bench.SetIterationTime(
            std::chrono::duration<double>(dialogs.notified - dialogs.answered).count());
    }
    if (dialogs.lastText != QStringLiteral("Файл добавлен.")) {
        bench.SkipWithError(dialogs.lastText.toStdString().c_str());
        return;
    }
    const auto text = static_cast<double>(window.folder.TextBytes());
    bench.counters["text_MB"] = text / 1e6;
    bench.counters["peak_growth_per_text_byte"] = static_cast<double>(peakGrowth) / text;
    bench.counters["longest_freeze_ms"] = static_cast<double>(stalls.LongestMs());
}
BENCHMARK(BM_OpenWindow)->Apply(WindowSizes);

}  // namespace

ORVEL_WINDOW_BENCHMARK_MAIN()
