// The inspector's questions as a clerk waits for them: from the click on the menu item (or the
// choice in the summary) to the table showing the answer and painted, over a register opened
// through the window from a generated "baza.txt". Counters: the longest time the window's thread
// stood still and when the progress box came (-1: none). Filter by size, e.g.
// --benchmark_filter='n:1000000$'
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <optional>

#include "BoxWatch.h"
#include "FolderWindow.h"
#include "StallWatch.h"
#include "WindowBenchMain.h"
#include "ui/table/CurtableModel.h"

namespace {

void BM_PlateRepeatsWindow(benchmark::State& bench) {
    TFolderWindow window(bench.range(0));
    window.Action(QStringLiteral("ActionOpen"))->trigger();
    QAction* const repeats = window.Action(QStringLiteral("ActionPlateRepeats"));
    auto* const table = window.form.findChild<QTableView*>(QStringLiteral("Curtable"));
    qint64 longestStill = 0;
    qint64 boxAfter = -1;
    for (auto _ : bench) {
        QApplication::processEvents();
        QElapsedTimer clicked;
        {
            const TStallWatch stalls;
            const TBoxWatch box(window.form);
            clicked.start();
            repeats->trigger();
            table->repaint();
            bench.SetIterationTime(static_cast<double>(clicked.nsecsElapsed()) / 1e9);
            longestStill = std::max(longestStill, stalls.LongestMs());
            boxAfter = std::max(boxAfter, box.ShownAfterMs().value_or(-1));
        }
    }
    bench.counters["shown"] = window.form.TableModel().rowCount() - 1;
    bench.counters["longest_still_ms"] = static_cast<double>(longestStill);
    bench.counters["box_after_ms"] = static_cast<double>(boxAfter);
}
BENCHMARK(BM_PlateRepeatsWindow)->Apply(WindowSizes);

// The summary of the registration numbers (the third value of a line, as `cut -f3` takes it):
// from the choice of the column in the open summary to its table refilled and painted.
void BM_SummaryOfNumbers(benchmark::State& bench) {
    TFolderWindow window(bench.range(0));
    window.Action(QStringLiteral("ActionOpen"))->trigger();
    qint64 longestStill = 0;
    qint64 boxAfter = -1;
    double values = 0;
    // The summary counts its first column before it shows: wait until it is up.
    QTimer up;
    up.callOnTimeout([&] {
        QWidget* summary = QApplication::activeModalWidget();
        if (summary == nullptr || summary->objectName() != QStringLiteral("SummaryBox")) {
            return;
        }
        up.stop();
        auto* field = summary->findChild<QComboBox*>(QStringLiteral("SummaryField"));
        auto* table = summary->findChild<QTableView*>(QStringLiteral("SummaryTable"));
        for (auto _ : bench) {
            field->setCurrentIndex(0);
            QApplication::processEvents();
            QElapsedTimer chosen;
            const TStallWatch stalls;
            const TBoxWatch box(*summary);
            chosen.start();
            field->setCurrentIndex(2);
            table->repaint();
            bench.SetIterationTime(static_cast<double>(chosen.nsecsElapsed()) / 1e9);
            longestStill = std::max(longestStill, stalls.LongestMs());
            boxAfter = std::max(boxAfter, box.ShownAfterMs().value_or(-1));
        }
        values = table->model()->rowCount();
        summary->close();
    });
    up.start(5);
    window.Action(QStringLiteral("ActionSummary"))->trigger();
    bench.counters["values"] = values;
    bench.counters["longest_still_ms"] = static_cast<double>(longestStill);
    bench.counters["box_after_ms"] = static_cast<double>(boxAfter);
}
BENCHMARK(BM_SummaryOfNumbers)->Apply(WindowSizes);

}  // namespace

ORVEL_WINDOW_BENCHMARK_MAIN()
