// Open (create "typefile", import "baza.txt", load the registry) and Save of generated
// registers of office and national sizes, in a temporary folder. Filter by size, e.g.
//   files_bench --benchmark_filter='n:1000000$'
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <memory>
#include <string>

#include "BenchFolder.h"
#include "PeakMemory.h"
#include "files/Files.h"

namespace {

// Processor time of the whole process, every thread and the kernel's work for it included:
// what the work costs when the other core is busy with something else.
double ProcessCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::unique_ptr<Torvel> Open() {
    TBaseFile base{kBaseFileName};
    TTypeFile types;
    std::unique_ptr<Torvel> registry;
    OpenBaseFiles(base, types, registry);
    return registry;
}

void BM_Open(benchmark::State& state) {
    const TBenchFolder folder(static_cast<std::uint64_t>(state.range(0)));
    // One Open first, untimed, in a process that holds no register yet.
    std::unique_ptr<Torvel> registry;
    const std::size_t peakGrowth = PeakGrowthBytes([&registry] { registry = Open(); });
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) {
        state.PauseTiming();
        registry.reset();
        state.ResumeTiming();
        registry = Open();
        benchmark::DoNotOptimize(registry.get());
    }
    state.counters["process_cpu_ms"] =
        (ProcessCpuSeconds() - cpuBefore) * 1e3 / static_cast<double>(state.iterations());
    const auto text = static_cast<double>(folder.TextBytes());
    state.counters["text_MB"] = text / 1e6;
    state.counters["registry_per_text_byte"] = static_cast<double>(registry->MemoryBytes()) / text;
    // What Open adds to the process at its peak, every buffer and thread of its own included.
    state.counters["peak_growth_per_text_byte"] = static_cast<double>(peakGrowth) / text;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.TextBytes()));
}

void SaveOf(benchmark::State& state, bool sorted) {
    const TBenchFolder folder(static_cast<std::uint64_t>(state.range(0)));
    const std::unique_ptr<Torvel> registry = Open();
    if (sorted) {
        registry->SortBy(
            TSortKey::Surname);  // by surname: the entries no longer in the order of their memory
    }
    TBaseFile base{kBaseFileName};
    TTypeFile types{kTypeFileName};
    for (auto _ : state) {
        SaveBaseFiles(base, types, *registry);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.TextBytes()));
}

void BM_Save(benchmark::State& state) {
    SaveOf(state, false);
}

// As a clerk saves after sorting.
void BM_SaveSorted(benchmark::State& state) {
    SaveOf(state, true);
}

void Sizes(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"n"})->Iterations(3)->Unit(benchmark::kMillisecond);
    for (const std::int64_t n : {10'000, 1'000'000, 10'000'000}) {
        bench->Args({n});
    }
}

}  // namespace

BENCHMARK(BM_Open)->Apply(Sizes);
BENCHMARK(BM_Save)->Apply(Sizes);
BENCHMARK(BM_SaveSorted)->Apply(Sizes);

BENCHMARK_MAIN();
