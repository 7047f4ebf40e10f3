// The find bar as the user meets it: from the key that completes a query to the refilled,
// painted table, on the offscreen platform, with the longest time the window's thread went
// without turning to its events, and the memory a find adds to the program's peak.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>
#include <memory>

#include "PeakMemory.h"
#include "WindowBenchMain.h"
#include "document/RegisterDocument.h"
#include "files/RegisterStore.h"
#include "registry/AutoArray.h"
#include "tools/BazaGenerator.h"
#include "ui/dialogs/DialogQuestions.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/main/MainWindow.h"
#include "ui/table/CurtableModel.h"

#include "BenchDialogs.h"
#include "GeneratedRegister.h"

namespace {

// The queries, as bench/compare.sh names them: a common piece of a surname, a rare one, and
// three words. compare.sh greps the first word of each, in its stored case.
const QString kQueries[] = {QStringLiteral("ов"), QStringLiteral("гусев"),
                            QStringLiteral("иванов сергей 77")};

struct Window {
    explicit Window(std::int64_t count) {
        document.Install({.registry = GeneratedRegister(count),
                          .baseFile = {kBaseFileName},
                          .typeFile = {},
                          .sharedRows = {},
                          .journalCopy = {}});
        form.ShowCentred();
        QApplication::processEvents();
        QAction* find = form.findChild<QAction*>(QStringLiteral("ActionFind"));
        find->setEnabled(true);  // as the Open command leaves it
        find->trigger();
        QObject::connect(&form.TableModel(), &TCurtableModel::modelReset, &form,
                         [this] { refilled = true; });
    }

    // Empties the field (which shows every entry at once, on this thread), then gives the
    // whole query as one edit, as a paste or the key that completes it, and turns the event
    // loop until the table is refilled and painted. Returns the longest time the thread spent
    // in one piece of that work, in ms.
    double Find(const QString& query) {
        text->clear();
        QApplication::processEvents();
        refilled = false;
        double longest = 0;
        QElapsedTimer piece;
        piece.start();
        text->insert(query);
        longest = std::max(longest, static_cast<double>(piece.nsecsElapsed()) / 1e6);
        while (!refilled) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        piece.restart();
        table->repaint();
        longest = std::max(longest, static_cast<double>(piece.nsecsElapsed()) / 1e6);
        return longest;
    }

    TBenchDialogs dialogs{TAnswer::No};
    TDialogQuestions questions{dialogs};
    TRegisterDocument document{questions};
    TMainWindow form{document, dialogs};
    QTableView* const table = form.findChild<QTableView*>(QStringLiteral("Curtable"));
    QLineEdit* const text = form.findChild<QLineEdit*>(QStringLiteral("FindText"));
    QLabel* const count = form.findChild<QLabel*>(QStringLiteral("FindCount"));
    bool refilled = false;
};

// One window per size for the whole run: building ten million entries takes longer than
// every find on them. It goes before the application does.
std::unique_ptr<Window> gWindow;
std::int64_t gWindowSize = -1;

void ReleaseWindow() {
    gWindow.reset();
}

Window& WindowOf(std::int64_t count) {
    if (gWindowSize != count) {
        gWindow.reset();
        gWindow = std::make_unique<Window>(count);
        gWindowSize = count;
        qAddPostRoutine(&ReleaseWindow);
    }
    return *gWindow;
}

void BM_FindAsYouType(benchmark::State& bench) {
    Window& window = WindowOf(bench.range(0));
    const QString& query = kQueries[bench.range(1)];
    double longest = 0;
    for (auto _ : bench) {
        longest = std::max(longest, window.Find(query));
    }
    bench.counters["found"] = static_cast<double>(window.form.TableModel().rowCount() - 1);
    bench.counters["longest_still_ms"] = longest;
    window.text->clear();
    QApplication::processEvents();
    const std::size_t growth = PeakGrowthBytes([&] { window.Find(query); });
    bench.counters["peak_growth_mb"] = static_cast<double>(growth) / 1e6;
}
BENCHMARK(BM_FindAsYouType)
    ->ArgNames({"n", "query"})
    ->ArgsProduct({{10'000, 1'000'000, 10'000'000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv);
}
