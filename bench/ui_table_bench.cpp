// Showing a big register in the main table: the model reset behind Show all, a sort with the
// refill that follows it, a jump to the last row with the paint that follows, and the Delete
// key on an entry's row, on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <memory>

#include "BenchDialogs.h"
#include "GeneratedRegister.h"
#include "WindowBenchMain.h"
#include "document/RegisterDocument.h"
#include "files/RegisterStore.h"
#include "registry/AutoArray.h"
#include "registry/Change.h"
#include "tools/BazaGenerator.h"
#include "ui/dialogs/DialogQuestions.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/main/MainWindow.h"
#include "ui/table/CurtableModel.h"

namespace {

void Sizes(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"n"})->Unit(benchmark::kMillisecond);
    for (const std::int64_t n : {10'000, 1'000'000, 10'000'000}) {
        bench->Args({n});
    }
}

void Install(TRegisterDocument& document, std::unique_ptr<Torvel> registry) {
    document.Install({.registry = std::move(registry),
                      .baseFile = {kBaseFileName},
                      .typeFile = {},
                      .sharedRows = {},
                      .journalCopy = {}});
}

struct Window {
    explicit Window(std::int64_t count, TAnswer answer = TAnswer::No) : dialogs(answer) {
        Install(document, GeneratedRegister(count));
        form.ShowCentred();
        QApplication::processEvents();
    }
    void ShowAll() { showAll->trigger(); }

    TBenchDialogs dialogs;
    TDialogQuestions questions{dialogs};
    TRegisterDocument document{questions};
    TMainWindow form{document, dialogs};
    QTableView* const table = form.findChild<QTableView*>(QStringLiteral("Curtable"));
    QAction* const showAll = form.findChild<QAction*>(QStringLiteral("ActionShowAll"));
};

void BM_ShowAll(benchmark::State& bench) {
    Window window(bench.range(0));
    for (auto _ : bench) {
        window.ShowAll();
        window.table->repaint();
    }
    bench.counters["rows"] = static_cast<double>(window.form.TableModel().rowCount());
}
BENCHMARK(BM_ShowAll)->Apply(Sizes);

// The Sort window's button: the sort through the register document, then the table refilled
// and painted.
void BM_SortByAndShowAll(benchmark::State& bench) {
    Window window(bench.range(0));
    const Torvel unsorted = *window.document.Register();
    const auto key = static_cast<std::int32_t>(bench.range(1));
    for (auto _ : bench) {
        bench.PauseTiming();
        Install(window.document, std::make_unique<Torvel>(unsorted));
        bench.ResumeTiming();
        window.document.Apply(TChange::Sort(static_cast<TSortKey>(key)));
        window.table->repaint();
    }
}
BENCHMARK(BM_SortByAndShowAll)
    ->ArgNames({"n", "key"})
    ->Args({10'000, 4})
    ->Args({1'000'000, 4})
    ->Args({10'000'000, 4})
    ->Unit(benchmark::kMillisecond);

void BM_ScrollToLastRowAndPaint(benchmark::State& bench) {
    Window window(bench.range(0));
    window.ShowAll();
    QScrollBar* bar = window.table->verticalScrollBar();
    for (auto _ : bench) {
        bar->setValue(bar->minimum());
        window.table->repaint();
        window.table->scrollToBottom();
        window.table->repaint();
    }
}
BENCHMARK(BM_ScrollToLastRowAndPaint)->Apply(Sizes);

// The way back, to compare with the jump to the end.
void BM_ScrollToFirstRowAndPaint(benchmark::State& bench) {
    Window window(bench.range(0));
    window.ShowAll();
    for (auto _ : bench) {
        window.table->scrollToBottom();
        window.table->repaint();
        window.table->scrollToTop();
        window.table->repaint();
    }
}
BENCHMARK(BM_ScrollToFirstRowAndPaint)->Apply(Sizes);

// The Delete key on an entry's row in the middle of the table, the question answered Yes: the
// delete through the register document (journaled, undoable), the table refilled with what it
// showed, less the entry, and painted. Shown: every entry (0) or every tenth, as a search's
// result (1).
void BM_DeleteKey(benchmark::State& bench) {
    Window window(bench.range(0), TAnswer::Yes);
    window.form.findChild<QAction*>(QStringLiteral("ActionDelete"))->setEnabled(true);
    if (bench.range(1) != 0) {
        std::vector<std::int32_t> everyTenth;
        for (std::int32_t entry = 0; entry < bench.range(0); entry += 10) {
            everyTenth.push_back(entry);
        }
        window.form.ShowRows(std::move(everyTenth), QStringLiteral("every tenth"));
    } else {
        window.form.ShowAllEntries();  // Show all's action waits for an Open
    }
    window.table->setFocus();
    for (auto _ : bench) {
        const QModelIndex middle =
            window.form.TableModel().index(window.form.TableModel().rowCount() / 2, 6);
        window.table->setCurrentIndex(middle);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(window.table, &press);
        window.table->repaint();
    }
    bench.counters["rows"] = static_cast<double>(window.form.TableModel().rowCount());
}
BENCHMARK(BM_DeleteKey)
    ->ArgNames({"n", "result"})
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Args({10'000'000, 0})
    ->Args({10'000'000, 1})
    ->Unit(benchmark::kMillisecond);

// An Edit of the entry in the middle of the register, as the Edit window makes it: through the
// register document (journaled, undoable), the table following it and painted. Shown: every
// entry (0) or every tenth, as a search's result (1).
void BM_EditInWindow(benchmark::State& bench) {
    Window window(bench.range(0));
    window.ShowAll();
    const auto middle = static_cast<std::int32_t>(bench.range(0) / 2);
    window.table->setCurrentIndex(window.form.TableModel().index(middle + 1, 6));
    TChange::TValues values{"Lada", "b", "c", "d", "e", "f", "g", "h"};
    for (auto _ : bench) {
        values[1] = values[1] == "b" ? "c" : "b";
        window.document.Apply(TChange::Edit(middle, values));
        window.table->repaint();
    }
}
BENCHMARK(BM_EditInWindow)
    ->ArgNames({"n"})
    ->Args({1'000'000})
    ->Args({10'000'000})
    ->Unit(benchmark::kMillisecond);

// An Add, as the Add window makes it: the new entry at the end, current and scrolled into view.
void BM_AddInWindow(benchmark::State& bench) {
    Window window(bench.range(0));
    window.ShowAll();
    const TChange::TValues values{"Lada", "b", "c", "d", "e", "f", "g", "h"};
    for (auto _ : bench) {
        window.document.Apply(TChange::Add(values));
        window.table->repaint();
    }
}
BENCHMARK(BM_AddInWindow)
    ->ArgNames({"n"})
    ->Args({1'000'000})
    ->Args({10'000'000})
    ->Unit(benchmark::kMillisecond);

// Its peer: the same delete through the register document with no window to follow it.
void BM_DeleteInDocument(benchmark::State& bench) {
    TBenchDialogs dialogs;
    TDialogQuestions questions{dialogs};
    TRegisterDocument document{questions};
    Install(document, GeneratedRegister(bench.range(0)));
    for (auto _ : bench) {
        document.Apply(TChange::Delete(document.Count() / 2));
    }
}
BENCHMARK(BM_DeleteInDocument)
    ->ArgNames({"n"})
    ->Args({1'000'000})
    ->Args({10'000'000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv);
}
