// Export and PDF as the main window runs them: from the answer in the save box to the file
// whole under its name, with the progress box on the offscreen platform, of every entry of a
// generated register that Show all has put in the table. Filter by kind and size, e.g.
// ui_export_bench --benchmark_filter='BM_ExportCsv/n:1000000'
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPdfWriter>
#include <chrono>
#include <cstdint>
#include <filesystem>

#include "BenchDialogs.h"
#include "BenchFolder.h"
#include "PeakMemory.h"
#include "WindowBenchMain.h"
#include "document/RegisterDocument.h"
#include "export/ExportTable.h"
#include "export/ShownRows.h"
#include "ui/dialogs/DialogQuestions.h"
#include "ui/export/RegisterPrinter.h"
#include "ui/main/MainWindow.h"

namespace {

// The kinds in the order the Export save box lists them.
constexpr int kCsvUtf8Semicolon = 0;
constexpr int kXlsx = 4;

// The main window with the folder's register open and every entry shown.
struct TOpenWindow {
    explicit TOpenWindow(std::int64_t entries) : folder(static_cast<std::uint64_t>(entries)) {
        window.ShowCentred();
        Trigger("ActionOpen");
        Trigger("ActionShowAll");
    }

    void Trigger(const char* action) {
        window.findChild<QAction*>(QString::fromLatin1(action))->trigger();
    }

    const TBenchFolder folder;
    TBenchDialogs dialogs;
    TDialogQuestions questions{dialogs};
    TRegisterDocument document{questions};
    TMainWindow window{document, dialogs};
};

// Runs the command into `file` and reports its time from the save box's answer and the memory
// the command added at its peak. Returns the last run's time in seconds.
double RunExport(benchmark::State& bench, TOpenWindow& open, const char* action, int kind,
                 const char* file) {
    open.dialogs.saveTo = {QDir::current().absoluteFilePath(QString::fromLatin1(file)), kind};
    open.dialogs.lastText.clear();  // Open's notice
    std::size_t peakGrowth = 0;
    double seconds = 0;
    for (auto _ : bench) {
        peakGrowth = PeakGrowthBytes([&] { open.Trigger(action); });
        const auto done = TBenchDialogs::TClock::now();
        seconds = std::chrono::duration<double>(done - open.dialogs.answered).count();
        bench.SetIterationTime(seconds);
        std::filesystem::remove(file);  // a new file each time, as a first export makes
    }
    if (!open.dialogs.lastText.isEmpty()) {
        bench.SkipWithError(open.dialogs.lastText.toStdString().c_str());
    }
    bench.counters["text_MB"] = static_cast<double>(open.folder.TextBytes()) / 1e6;
    bench.counters["peak_growth_MB"] = static_cast<double>(peakGrowth) / 1e6;
    return seconds;
}

void BM_ExportCsv(benchmark::State& bench) {
    TOpenWindow open(bench.range(0));
    RunExport(bench, open, "ActionExport", kCsvUtf8Semicolon, "export.csv");
}
BENCHMARK(BM_ExportCsv)
    ->ArgNames({"n"})
    ->Args({1'000'000})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ExportXlsx(benchmark::State& bench) {
    TOpenWindow open(bench.range(0));
    RunExport(bench, open, "ActionExport", kXlsx, "export.xlsx");
}
BENCHMARK(BM_ExportXlsx)
    ->ArgNames({"n"})
    ->Args({100'000})
    ->Args({1'000'000})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The pages a PDF of the shown entries takes, laid out as the command lays them out.
int PdfPages(const TRegisterDocument& document) {
    const TShownRows all = TShownRows::AllEntries("");
    const TExportTable table{*document.Register(), all, {}};
    QPdfWriter device(QDir::current().absoluteFilePath(QStringLiteral("pages.pdf")));
    const TRegisterRows rows(table);
    TRegisterPrinter printer(rows, {});
    TRegisterPrinter::SetUpPage(device);
    printer.LayOut(device);
    std::filesystem::remove("pages.pdf");
    return printer.PageCount();
}

void BM_ExportPdf(benchmark::State& bench) {
    TOpenWindow open(bench.range(0));
    const double seconds = RunExport(bench, open, "ActionExportPdf", 0, "export.pdf");
    const int pages = PdfPages(open.document);
    bench.counters["pages"] = pages;
    bench.counters["ms_per_page"] = seconds * 1e3 / pages;
}
BENCHMARK(BM_ExportPdf)
    ->ArgNames({"n"})
    ->Args({1'000})
    ->Args({100'000})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv);
}
