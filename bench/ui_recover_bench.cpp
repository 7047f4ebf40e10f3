// Open after a crash that followed a restore from a kept copy, as the main window runs it:
// "baza.txt" is read, then the copy the journal names is read again and the journal's change
// made on it. Beside it, its peer: the plain Open of the same folder with no journal. Timed
// from the trigger of the command to its end, every box answered Yes at once; with the
// longest time the window stood still. Filter by size, e.g. --benchmark_filter='n:1000000$'
#include <benchmark/benchmark.h>

#include <QAction>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FolderWindow.h"
#include "StallWatch.h"
#include "WindowBenchMain.h"
#include "files/Backups.h"
#include "files/JournalOnDisk.h"
#include "files/RegisterStore.h"
#include "os/Progress.h"
#include "registry/Change.h"

namespace {

using TClock = std::chrono::steady_clock;

class TNoProgress : public TProgress {
public:
    void Report(std::uint64_t, std::uint64_t) override {}
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a crash leaves: the journal as a new file under its name, which the window does not
// hold as its own.
void LeaveJournal(const std::string& bytes) {
    const std::string path = JournalName("baza.txt");
    std::ofstream(path + ".bench", std::ios::binary) << bytes;
    std::filesystem::rename(path + ".bench", path);
}

// The window loads, saves (which keeps the copy), restores that copy and deletes one entry of
// it; the journal it wrote is then left behind before each timed Open.
void BM_OpenAfterRestoreCrash(benchmark::State& bench) {
    TFolderWindow window(bench.range(0));
    QAction* const open = window.Action(QStringLiteral("ActionOpen"));
    open->trigger();
    window.document.Apply(TChange::Delete(1));
    window.Action(QStringLiteral("ActionSave"))->trigger();
    TNoProgress progress;
    window.document.InstallRestored(
        window.document.RestoreWork(window.document.Backups().at(0))(progress));
    window.document.Apply(TChange::Delete(1));
    const std::string journal = ReadAll(JournalName("baza.txt"));
    TStallWatch stalls;
    for (auto _ : bench) {
        LeaveJournal(journal);
        const auto start = TClock::now();
        open->trigger();
        bench.SetIterationTime(std::chrono::duration<double>(TClock::now() - start).count());
        if (window.document.Count() != bench.range(0) - 1 || window.document.Saved()) {
            bench.SkipWithError("the restore and its change were not recovered");
            return;
        }
    }
    bench.counters["longest_freeze_ms"] = static_cast<double>(stalls.LongestMs());
}

void BM_OpenPlain(benchmark::State& bench) {
    TFolderWindow window(bench.range(0));
    QAction* const open = window.Action(QStringLiteral("ActionOpen"));
    open->trigger();
    TStallWatch stalls;
    for (auto _ : bench) {
        const auto start = TClock::now();
        open->trigger();
        bench.SetIterationTime(std::chrono::duration<double>(TClock::now() - start).count());
    }
    bench.counters["longest_freeze_ms"] = static_cast<double>(stalls.LongestMs());
}

void Sizes(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"n"})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
    for (const std::int64_t n : {10'000, 1'000'000}) {
        bench->Args({n});
    }
}

BENCHMARK(BM_OpenAfterRestoreCrash)->Apply(Sizes);
BENCHMARK(BM_OpenPlain)->Apply(Sizes);

}  // namespace

ORVEL_WINDOW_BENCHMARK_MAIN()
