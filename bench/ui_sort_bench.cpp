// Sort by surname as a clerk waits for it: from the click on "Сортировать" in the Sort window
// to the refilled, painted table, with the order computed on its threads and the progress box
// on the offscreen platform, over a register opened through the window from a generated
// "baza.txt" (so the Sort is journaled as the program journals it). Each sort is undone,
// untimed, before the next. Filter by size, e.g. ui_sort_bench --benchmark_filter='n:1000000$'
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <optional>

#include "BoxWatch.h"
#include "FolderWindow.h"
#include "StallWatch.h"
#include "WindowBenchMain.h"
#include "ui/tools/SortWindow.h"

namespace {

void BM_SortWindow(benchmark::State& bench) {
    TFolderWindow window(bench.range(0));
    TSortWindow sortWindow(window.document, window.form, window.dialogs);
    window.form.SetToolWindows(nullptr, nullptr, nullptr, &sortWindow);
    window.Action(QStringLiteral("ActionOpen"))->trigger();
    const TRegisterDocument& document = window.document;
    QAction* const sort = window.Action(QStringLiteral("ActionSort"));
    QAction* const undo = window.Action(QStringLiteral("ActionUndo"));
    auto* const table = window.form.findChild<QTableView*>(QStringLiteral("Curtable"));
    auto* const bySurname = sortWindow.findChild<QRadioButton*>(QStringLiteral("RadioButton4"));
    auto* const sortButton = sortWindow.findChild<QPushButton*>(QStringLiteral("Button1"));
    qint64 longestStill = 0;
    qint64 boxAfter = -1;
    for (auto _ : bench) {
        sort->trigger();
        bySurname->click();
        QApplication::processEvents();
        QElapsedTimer clicked;
        {
            const TStallWatch stalls;
            const TBoxWatch box(sortWindow);
            clicked.start();
            sortButton->click();
            table->repaint();
            bench.SetIterationTime(static_cast<double>(clicked.nsecsElapsed()) / 1e9);
            longestStill = std::max(longestStill, stalls.LongestMs());
            boxAfter = std::max(boxAfter, box.ShownAfterMs().value_or(-1));
        }
        if (sortWindow.isVisible() || document.NextUndo() == nullptr) {
            bench.SkipWithError("the sort did not complete");
            return;
        }
        undo->trigger();
    }
    bench.counters["longest_still_ms"] = static_cast<double>(longestStill);
    bench.counters["box_after_ms"] = static_cast<double>(boxAfter);  // -1: no box came
}
BENCHMARK(BM_SortWindow)->Apply(WindowSizes);

}  // namespace

ORVEL_WINDOW_BENCHMARK_MAIN()
