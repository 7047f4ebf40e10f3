// Open as the main window runs it, from the answer Yes to the "Файл добавлен." box, with the
// work on its thread and the progress box on the offscreen platform, on generated registers
// in a temporary folder. Filter by size, e.g. ui_open_bench --benchmark_filter='n:1000000$'
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>

#include "BenchFolder.h"
#include "PeakMemory.h"
#include "WindowBenchMain.h"
#include "document/RegisterDocument.h"
#include "ui/DialogQuestions.h"
#include "ui/Dialogs.h"
#include "ui/MainWindow.h"

namespace {

using TClock = std::chrono::steady_clock;

// Answers Yes and notes when the last question was answered and when the last box came.
class TimedDialogs : public TDialogs {
public:
    TAnswer Ask(TBoxKind, const QString&) override {
        answered = TClock::now();
        return TAnswer::Yes;
    }
    void Notify(TBoxKind, const QString& text) override {
        notified = TClock::now();
        lastText = text;
    }
    void ShowError(const QString& text) override { lastText = text; }
    QString InputBox(const QString&, const QString&) override { return {}; }
    QString ChooseFolder(const QString&, const QString&) override { return {}; }
    int ChooseItem(const QString&, const QString&, const QStringList&) override { return -1; }

    TClock::time_point answered;
    TClock::time_point notified;
    QString lastText;
};

// The longest time the window's thread went without turning to its events: how long the
// window stood frozen at the worst.
class StallWatch {
public:
    StallWatch() {
        tick_.callOnTimeout([this] { longest_ = std::max(longest_, sinceLast_.restart()); });
        sinceLast_.start();
        tick_.start(5);
    }
    qint64 LongestMs() const { return longest_; }

private:
    QTimer tick_;
    QElapsedTimer sinceLast_;
    qint64 longest_ = 0;
};

void BM_OpenWindow(benchmark::State& bench) {
    const TBenchFolder folder(static_cast<std::uint64_t>(bench.range(0)));
    TimedDialogs dialogs;
    TDialogQuestions questions(dialogs);
    TRegisterDocument document(questions);
    TMainWindow form(document, dialogs);
    form.ShowCentred();
    QApplication::processEvents();
    QAction* const open = form.findChild<QAction*>(QStringLiteral("ActionOpen"));
    // One Open first, untimed, in a program that holds no register yet.
    const std::size_t peakGrowth = PeakGrowthBytes([open] { open->trigger(); });
    StallWatch stalls;
    for (auto _ : bench) {
        open->trigger();
        bench.SetIterationTime(
            std::chrono::duration<double>(dialogs.notified - dialogs.answered).count());
    }
    if (dialogs.lastText != QStringLiteral("Файл добавлен.")) {
        bench.SkipWithError(dialogs.lastText.toStdString().c_str());
        return;
    }
    const auto text = static_cast<double>(folder.TextBytes());
    bench.counters["text_MB"] = text / 1e6;
    bench.counters["peak_growth_per_text_byte"] = static_cast<double>(peakGrowth) / text;
    bench.counters["longest_freeze_ms"] = static_cast<double>(stalls.LongestMs());
}
BENCHMARK(BM_OpenWindow)
    ->ArgNames({"n"})
    ->Args({10'000})
    ->Args({1'000'000})
    ->Args({10'000'000})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv);
}
