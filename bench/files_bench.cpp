// Open (create "typefile", import "baza.txt", load the registry) and Save of generated
// registers of office and national sizes, in a temporary folder. Filter by size, e.g.
//   files_bench --benchmark_filter='n:1000000$'
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "files/Files.h"
#include "tools/BazaGenerator.h"

namespace {

constexpr std::uint64_t kSeed = 1;  // the same register as the other benchmarks

// A temporary working folder holding a generated "baza.txt" of the given size.
class TBenchFolder {
public:
    explicit TBenchFolder(std::uint64_t entries) {
        std::string pattern = std::filesystem::temp_directory_path() / "orvel-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary folder");
        }
        folder_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        WriteBaza(entries);
    }
    ~TBenchFolder() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    TBenchFolder(const TBenchFolder&) = delete;
    TBenchFolder& operator=(const TBenchFolder&) = delete;

    std::uint64_t TextBytes() const { return textBytes_; }

private:
    void WriteBaza(std::uint64_t entries) {
        std::ofstream out(kBaseFileName, std::ios::binary);
        constexpr std::uint64_t kChunk = 100'000;
        std::string lines;
        for (std::uint64_t first = 0; first < entries; first += kChunk) {
            lines.clear();
            bazagen::AppendLines(lines, kSeed, std::min(kChunk, entries - first), first);
            out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
            textBytes_ += lines.size();
        }
        if (!out.flush()) {
            throw std::runtime_error("cannot write the generated baza.txt");
        }
    }

    std::filesystem::path folder_;
    std::filesystem::path previous_;
    std::uint64_t textBytes_ = 0;
};

std::unique_ptr<Torvel> Open() {
    TBaseFile base{kBaseFileName};
    TTypeFile types;
    std::unique_ptr<Torvel> registry;
    OpenTypeFile(types);
    ImportBaseFile(base, types);
    LoadTypeFile(types, registry);
    return registry;
}

std::size_t HeapInUse() {
    return ::mallinfo2().uordblks;
}

void BM_Open(benchmark::State& state) {
    const TBenchFolder folder(static_cast<std::uint64_t>(state.range(0)));
    std::unique_ptr<Torvel> registry;
    std::size_t heapBefore = 0;
    std::size_t heapAfter = 0;
    for (auto _ : state) {
        registry.reset();
        heapBefore = HeapInUse();
        registry = Open();
        heapAfter = HeapInUse();
        benchmark::DoNotOptimize(registry.get());
    }
    const double entries = registry->Count();
    state.counters["text_MB"] = static_cast<double>(folder.TextBytes()) / 1e6;
    state.counters["registry_bytes_per_entry"] =
        static_cast<double>(registry->MemoryBytes()) / entries;
    // What the allocator really hands out for it, its own overhead included.
    state.counters["heap_bytes_per_entry"] = static_cast<double>(heapAfter - heapBefore) / entries;
    state.counters["heap_per_text_byte"] =
        static_cast<double>(heapAfter - heapBefore) / static_cast<double>(folder.TextBytes());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.TextBytes()));
}

void BM_Save(benchmark::State& state) {
    const TBenchFolder folder(static_cast<std::uint64_t>(state.range(0)));
    const std::unique_ptr<Torvel> registry = Open();
    TBaseFile base{kBaseFileName};
    TTypeFile types{kTypeFileName};
    for (auto _ : state) {
        SaveBaseFiles(base, types, *registry);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.TextBytes()));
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

BENCHMARK_MAIN();
