// "Добавить из файла…" as a clerk waits for it, beside the Open of the same entries: a CSV of
// the register's entries as ORVEL's export writes it (UTF-8, ";", a title row), brought in
// through the main window from the click to the entries appended and the table painted, the
// reading and the counting on their worker behind the progress box, the preview confirmed as
// it comes. Each iteration opens "baza.txt" again first (the Open timed from the answer Yes to
// its "Файл добавлен." box), so that the two alternate on the same register. Counters: both
// means, their ratio, the longest time the window's thread stood still during the bringing in,
// and when the progress box came (-1: none). Filter by size, e.g.
// --benchmark_filter='n:1000000$'
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <algorithm>
#include <chrono>

#include "BoxWatch.h"
#include "FolderWindow.h"
#include "StallWatch.h"
#include "WindowBenchMain.h"
#include "export/CsvWriter.h"
#include "export/ShownRows.h"
#include "os/Progress.h"
#include "ui/common/Cp1251.h"
#include "ui/table/CurtableModel.h"

namespace {

class TSilentProgress : public TProgress {
public:
    void Report(std::uint64_t, std::uint64_t) override {}
};

// The open register exported as the window's Export writes a CSV.
void ExportList(const TFolderWindow& window, const std::string& path) {
    std::array<std::string, kExportColumns> titles;
    for (int column = 0; column < kExportColumns; ++column) {
        titles[static_cast<std::size_t>(column)] =
            ToCp1251(TCurtableModel::Title(column)).value_or(std::string());
    }
    const TShownRows all = TShownRows::AllEntries("");
    TSilentProgress progress;
    WriteCsv({*window.document.Register(), all, titles}, path, {}, progress);
}

void BM_BringInCsvBesideOpen(benchmark::State& bench) {
    TFolderWindow window(bench.range(0));
    QAction* const open = window.Action(QStringLiteral("ActionOpen"));
    QAction* const bringIn = window.Action(QStringLiteral("ActionAddFromFile"));
    auto* const table = window.form.findChild<QTableView*>(QStringLiteral("Curtable"));
    open->trigger();
    const std::int32_t entries = window.document.Count();
    ExportList(window, "list.csv");
    window.dialogs.openPath = QStringLiteral("list.csv");
    // Every entry of the list repeats one of the register: all of them come in.
    window.dialogs.takeListRepeats = true;
    double openSeconds = 0;
    double bringInSeconds = 0;
    qint64 longestStill = 0;
    qint64 boxAfter = -1;
    for (auto _ : bench) {
        open->trigger();
        openSeconds +=
            std::chrono::duration<double>(window.dialogs.notified - window.dialogs.answered)
                .count();
        QApplication::processEvents();
        QElapsedTimer clicked;
        {
            const TStallWatch stalls;
            const TBoxWatch box(window.form);
            clicked.start();
            bringIn->trigger();
            table->repaint();
            const double seconds = static_cast<double>(clicked.nsecsElapsed()) / 1e9;
            bench.SetIterationTime(seconds);
            bringInSeconds += seconds;
            longestStill = std::max(longestStill, stalls.LongestMs());
            boxAfter = std::max(boxAfter, box.ShownAfterMs().value_or(-1));
        }
        if (window.document.Count() != 2 * entries) {
            bench.SkipWithError(window.dialogs.lastText.toStdString().c_str());
            return;
        }
    }
    const auto runs = static_cast<double>(bench.iterations());
    bench.counters["open_ms"] = 1e3 * openSeconds / runs;
    bench.counters["bring_in_ms"] = 1e3 * bringInSeconds / runs;
    bench.counters["bring_in_per_open"] = bringInSeconds / openSeconds;
    bench.counters["longest_still_ms"] = static_cast<double>(longestStill);
    bench.counters["box_after_ms"] = static_cast<double>(boxAfter);
}
BENCHMARK(BM_BringInCsvBesideOpen)->Apply(WindowSizes);

}  // namespace

ORVEL_WINDOW_BENCHMARK_MAIN()
