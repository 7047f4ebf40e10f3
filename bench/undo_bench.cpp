// Undo through the register document, as the main window's command runs it: the record
// journaled and made durable, the change made, the observer told. Beside each, the change it
// takes back, timed the same way: the Sort for the undo of a Sort, the Delete for the undo of
// a Delete. The Delete is of the first entry, so that every entry after it moves.
//   undo_bench --benchmark_filter='/n:1000000$'
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "BenchFolder.h"
#include "document/RegisterDocument.h"
#include "files/DocumentQuestions.h"
#include "files/RegisterStore.h"
#include "os/Progress.h"

namespace {

constexpr TSortKey kSurname = TSortKey::Surname;

class TNoQuestions : public TDocumentQuestions {
public:
    bool LoadBesideAnotherCopy() override { return true; }
    bool ReplaceChangedFile() override { return true; }
    bool RestoreChanges(const TRestoreOffer&) override { return false; }
    void JournalSetAside(const TJournalSetAside&) override {}
    void ChangesUnprotected(const TUnprotected&) override {}
    void ChangedElsewhere(std::optional<std::int32_t>) override {}
};

class TNoProgress : public TProgress {
public:
    void Report(std::uint64_t, std::uint64_t) override {}
};

// A register opened from a generated "baza.txt" in a folder of its own, one per size, kept
// for the benchmarks after it.
struct TOpenedDocument {
    explicit TOpenedDocument(std::int64_t entries) : folder(static_cast<std::uint64_t>(entries)) {
        TNoProgress progress;
        document.BeginOpen();
        document.Install(document.OpenWork()(progress));
        document.Recover();
    }

    TBenchFolder folder;
    TNoQuestions questions;
    TRegisterDocument document{questions};
};

// One register in memory at a time.
TRegisterDocument& Document(std::int64_t entries) {
    static std::int64_t size = 0;
    static std::unique_ptr<TOpenedDocument> opened;
    if (!opened || size != entries) {
        opened.reset();
        opened = std::make_unique<TOpenedDocument>(entries);
        size = entries;
    }
    return opened->document;
}

// Each iteration starts from the register as opened: the Sort is taken back after it.
void BM_Sort(benchmark::State& state) {
    TRegisterDocument& document = Document(state.range(0));
    for (auto _ : state) {
        document.Apply(TChange::Sort(kSurname));
        state.PauseTiming();
        document.Undo();
        state.ResumeTiming();
    }
}

void BM_UndoSort(benchmark::State& state) {
    TRegisterDocument& document = Document(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        document.Apply(TChange::Sort(kSurname));
        state.ResumeTiming();
        document.Undo();
    }
}

void BM_Delete(benchmark::State& state) {
    TRegisterDocument& document = Document(state.range(0));
    for (auto _ : state) {
        document.Apply(TChange::Delete(1));
        state.PauseTiming();
        document.Undo();
        state.ResumeTiming();
    }
}

void BM_UndoDelete(benchmark::State& state) {
    TRegisterDocument& document = Document(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        document.Apply(TChange::Delete(1));
        state.ResumeTiming();
        document.Undo();
    }
}

void BM_RedoDelete(benchmark::State& state) {
    TRegisterDocument& document = Document(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        document.Apply(TChange::Delete(1));
        document.Undo();
        state.ResumeTiming();
        document.Redo();
        state.PauseTiming();
        document.Undo();
        state.ResumeTiming();
    }
}

}  // namespace

// Grouped by size, so that each register is generated and opened once.
BENCHMARK(BM_Sort)->Arg(1'000'000)->ArgName("n")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoSort)->Arg(1'000'000)->ArgName("n")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete)->Arg(1'000'000)->ArgName("n")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoDelete)->Arg(1'000'000)->ArgName("n")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoDelete)->Arg(1'000'000)->ArgName("n")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->Arg(10'000'000)->ArgName("n")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoSort)->Arg(10'000'000)->ArgName("n")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete)->Arg(10'000'000)->ArgName("n")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoDelete)->Arg(10'000'000)->ArgName("n")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoDelete)->Arg(10'000'000)->ArgName("n")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
