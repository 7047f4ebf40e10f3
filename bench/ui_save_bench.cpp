// Save as the main window runs it, from the click on Save to its end: the check of "baza.txt"
// on disk, the work on its thread with the progress box on the offscreen platform, the copy
// of the replaced file, the journal started afresh. The register is opened through the window
// from a generated "baza.txt" in a temporary folder, and the disk is synced before each Save,
// as before its floor. Filter by size, e.g. ui_save_bench --benchmark_filter='n:1000000$'
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QAction>
#include <QElapsedTimer>
#include <cstdint>

#include "FolderWindow.h"
#include "WindowBenchMain.h"

namespace {

void BM_SaveWindow(benchmark::State& bench) {
    TFolderWindow window(bench.range(0));
    window.Action(QStringLiteral("ActionOpen"))->trigger();
    TBenchDialogs& dialogs = window.dialogs;
    TRegisterDocument& document = window.document;
    QAction* const save = window.Action(QStringLiteral("ActionSave"));
    dialogs.lastText.clear();
    for (auto _ : bench) {
        document.MarkUnsaved();  // as after any change: Save is enabled only then
        ::sync();
        QElapsedTimer clicked;
        clicked.start();
        save->trigger();
        bench.SetIterationTime(static_cast<double>(clicked.nsecsElapsed()) / 1e9);
        if (!document.Saved() || !dialogs.lastText.isEmpty()) {
            bench.SkipWithError(dialogs.lastText.toStdString().c_str());
            return;
        }
    }
    bench.counters["text_MB"] = static_cast<double>(window.folder.TextBytes()) / 1e6;
}
BENCHMARK(BM_SaveWindow)->Apply(WindowSizes);

}  // namespace

ORVEL_WINDOW_BENCHMARK_MAIN()
