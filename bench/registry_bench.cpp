// Speed and memory of the register at office and national sizes. Filter by size, e.g.
//   registry_bench --benchmark_filter='/1000000$'
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "registry/AutoArray.h"
#include "registry/EntryChecks.h"
#include "registry/EntryFinder.h"
#include "registry/PlateRepeats.h"
#include "registry/ValueCounts.h"
#include "tools/BazaGenerator.h"

namespace {

constexpr std::uint64_t kSeed = 1;

// The second number of statm counts resident pages, so 1'000 pages of 4'096 bytes give 4'096'000.
// The result is 0 when the file cannot be opened or does not hold two numbers.
std::size_t ResidentBytes() {
    long pages = 0;
    long resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) {
        return 0;
    }
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? static_cast<std::size_t>(resident) * sysconf(_SC_PAGESIZE) : 0;
}

// Entry i is made from the seed and its own index, the same pair BM_Add uses, so both fill a
// register with the same values in the same order.
std::unique_ptr<Torvel> Generate(std::int64_t count) {
    auto registry = std::make_unique<Torvel>();
    registry->Reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const auto values = bazagen::EntryValues(kSeed, static_cast<std::uint64_t>(i));
        registry->Add(values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                      values[7]);
    }
    return registry;
}

// One generated register per size, made once and shared by the benchmarks after it.
std::map<std::int64_t, std::unique_ptr<Torvel>>& Registers() {
    static std::map<std::int64_t, std::unique_ptr<Torvel>> registers;
    return registers;
}

// The reference stays good until BM_Memory erases that size. The benchmarks call this outside
// their timed work, except BM_Memory, which measures the building itself.
const Torvel& Register(std::int64_t count) {
    // Indexing the map adds an empty pointer for a new size, and that emptiness is the sign that
    // the register has still to be generated.
    auto& slot = Registers()[count];
    if (!slot) {
        slot = Generate(count);
    }
    return *slot;
}

// Measures the text of the same entries without keeping it: one buffer is refilled chunk by chunk,
// and only the sizes are added up.
std::size_t BazaBytes(std::int64_t count) {
    std::size_t bytes = 0;
    std::string lines;
    constexpr std::int64_t kChunk = 100000;
    for (std::int64_t first = 0; first < count; first += kChunk) {
        lines.clear();
        bazagen::AppendLines(lines, kSeed,
                             static_cast<std::uint64_t>(std::min(kChunk, count - first)),
                             static_cast<std::uint64_t>(first));
        bytes += lines.size();
    }
    return bytes;
}

// Runs first for each size, so that the resident growth is that of building the register.
void BM_Memory(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    // Worked out before the first resident reading, so that generating the text does not fall
    // between the two readings.
    const std::size_t baza = BazaBytes(count);
    for (auto _ : state) {
        // A register of this size kept from an earlier pass would be handed back as it is, and the
        // growth would come out near zero.
        Registers().erase(count);
        const std::size_t before = ResidentBytes();
        const Torvel& registry = Register(count);
        const std::size_t grown = ResidentBytes() - before;
        const double n = static_cast<double>(count);
        const auto held = static_cast<double>(registry.MemoryBytes());
        state.counters["baza_per_entry"] = static_cast<double>(baza) / n;
        state.counters["held_per_entry"] = held / n;
        state.counters["rss_per_entry"] = static_cast<double>(grown) / n;
        // Below 1 the register holds its entries in less room than their text takes: 60 bytes held
        // against 100 of text give 0.6.
        state.counters["held_to_baza"] = held / static_cast<double>(baza);
        state.counters["rss_to_baza"] = static_cast<double>(grown) / static_cast<double>(baza);
    }
}

// Filling a register, as the load does once per record: eight property writes per entry.
void BM_Add(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    // The values are all made before the loop, so the generator's cost stays out of the time for
    // Add.
    std::vector<bazagen::TEntryValues> values;
    values.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        values.push_back(bazagen::EntryValues(kSeed, static_cast<std::uint64_t>(i)));
    }
    for (auto _ : state) {
        auto registry = std::make_unique<Torvel>();
        registry->Reserve(static_cast<std::size_t>(count));
        for (const auto& v : values) {
            registry->Add(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        }
        benchmark::DoNotOptimize(registry->Count());
        // Without the pause, the register would be destroyed at the end of the loop body, and its
        // release would count as time spent adding.
        state.PauseTiming();
        registry.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_SortBy(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    const auto key = static_cast<std::int32_t>(state.range(1));
    const Torvel& source = Register(count);
    for (auto _ : state) {
        state.PauseTiming();
        auto registry = std::make_unique<Torvel>(source);
        state.ResumeTiming();
        registry->SortBy(static_cast<TSortKey>(key));
        benchmark::DoNotOptimize(registry->Count());
        state.PauseTiming();
        registry.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The register as it stands after the user sorted it by surname: the entries are no longer
// in the order their memory was allocated in.
const Torvel& SortedRegister(std::int64_t count) {
    static std::map<std::int64_t, std::unique_ptr<Torvel>> sorted;
    auto& slot = sorted[count];
    if (!slot) {
        slot = std::make_unique<Torvel>(Register(count));
        slot->SortBy(TSortKey::Surname);
    }
    return *slot;
}

// The Search window's search: every entry against eight criteria, most of them empty.
void BM_Find(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    const Torvel& registry = state.range(2) != 0 ? SortedRegister(count) : Register(count);
    // The criteria come from entry 0 of the same seed, which the register was built with. They are
    // views, so wanted has to outlive the search loop.
    const auto wanted = bazagen::EntryValues(kSeed, 0);
    TValueViews criteria{};
    criteria[static_cast<int>(TField::Surname)] = wanted[static_cast<int>(TField::Surname)];
    // Surname is a criterion in both cases; the value 3 adds Model and Tex, and the other five
    // stay empty.
    if (state.range(1) == 3) {
        criteria[static_cast<int>(TField::Model)] = wanted[static_cast<int>(TField::Model)];
        criteria[static_cast<int>(TField::Tex)] = wanted[static_cast<int>(TField::Tex)];
    }
    // Neither the register nor the criteria change between passes, so the count of the last pass
    // stands for them all.
    std::size_t found = 0;
    for (auto _ : state) {
        const std::vector<std::int32_t> positions = registry.Find(criteria);
        found = positions.size();
        benchmark::DoNotOptimize(positions.data());
    }
    state.counters["found"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * count);
}

// The find bar's scan alone, without the window: the common piece of a surname, a rare one
// and three words, as ui_find_bench types them.
void BM_EntryFinder(benchmark::State& state) {
    const Torvel& registry = Register(state.range(0));
    const std::string queries[] = {bazagen::detail::ToCp1251("ов"),
                                   bazagen::detail::ToCp1251("гусев"),
                                   bazagen::detail::ToCp1251("иванов сергей 77")};
    const TFindQuery query(queries[state.range(1)], std::nullopt, TFindHow::Contains);
    const std::atomic<bool> wanted{false};
    std::size_t found = 0;
    for (auto _ : state) {
        TEntryFinder finder;
        found = finder.Find(registry, query, wanted)->size();
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_EntryFinder)
    ->ArgNames({"n", "query"})
    ->ArgsProduct({{1'000'000, 10'000'000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The repeated plates alone, without the window.
void BM_PlateRepeats(benchmark::State& state) {
    const Torvel& registry = Register(state.range(0));
    std::size_t entries = 0;
    for (auto _ : state) {
        entries = FindPlateRepeats(registry).entries.size();
    }
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_PlateRepeats)
    ->ArgNames({"n"})
    ->Args({1'000'000})
    ->Args({10'000'000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The check of a typed plate against the register, which the Add and Edit windows make on the
// window's thread after each change of the number or the region: a plate nobody has, so the
// whole register is looked through.
void BM_FindSamePlate(benchmark::State& state) {
    const Torvel& registry = Register(state.range(0));
    const std::string plate = bazagen::detail::ToCp1251("Ж999ЖЖ");
    std::int32_t found = 0;
    for (auto _ : state) {
        found = FindSamePlate(registry, plate, "77", -1);
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_FindSamePlate)
    ->ArgNames({"n"})
    ->Args({1'000'000})
    ->Args({10'000'000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The counts of the registration numbers alone, without the window.
void BM_CountValues(benchmark::State& state) {
    const Torvel& registry = Register(state.range(0));
    std::size_t values = 0;
    for (auto _ : state) {
        values = CountValues(registry, TField::Number, TValueFold::Stored, true, {}).values.size();
    }
    state.counters["values"] = static_cast<double>(values);
}
BENCHMARK(BM_CountValues)
    ->ArgNames({"n"})
    ->Args({1'000'000})
    ->Args({10'000'000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

constexpr std::int64_t kSizes[] = {10'000, 1'000'000, 10'000'000};

// One pass is enough: each pass builds the whole register anew and overwrites the counters of the
// one before.
void MemoryArgs(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"n"})->Iterations(1);
    for (const std::int64_t n : kSizes) {
        bench->Args({n});
    }
}

void AddArgs(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"n"})->Args({10'000})->Args({1'000'000});
}

// Three sizes with four keys each make twelve runs, the key changing fastest, so runs on one size
// follow each other and share its register.
void SortArgs(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"n", "key"});
    for (const std::int64_t n : kSizes) {
        for (const std::int64_t key : {1, 2, 3, 4}) {
            bench->Args({n, key});
        }
    }
}

// The order flag changes fastest, so each search on the generated order is followed by the same
// search on the sorted one. Three sizes, two criteria counts and two orders make twelve runs.
void FindArgs(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"n", "criteria", "sorted"});
    for (const std::int64_t n : kSizes) {
        for (const std::int64_t criteria : {1, 3}) {
            for (const std::int64_t sorted : {0, 1}) {
                bench->Args({n, criteria, sorted});
            }
        }
    }
}

}  // namespace

// Benchmarks run in the order they are registered, so this one has to stay first. The registers it
// builds remain in Registers(), where BM_SortBy and BM_Find pick them up; if a filter leaves it
// out, they build their own before their loops start.
BENCHMARK(BM_Memory)->Apply(MemoryArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Add)->Apply(AddArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortBy)->Apply(SortArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Find)->Apply(FindArgs)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
