// Open (create "typefile", import "baza.txt", load the registry) and Save of a register of a
// million entries, about 100 MB of text, in a temporary folder.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "files/Files.h"

namespace {

constexpr int kEntries = 1'000'000;

// Windows-1251 words, lower case as users type them; the import fixes the case.
const char* const kModels[] = {"\xE2\xE0\xE7-2107", "\xEA\xE0\xEC\xE0\xE7-5320", "audi-a6",
                               "bmw-x5", "\xe3\xe0\xe7-3110"};
const char* const kColors[] = {"\xe1\xe5\xeb\xfb\xe9", "\xea\xf0\xe0\xf1\xed\xfb\xe9",
                               "\xf1\xe5\xf0\xe5\xe1\xf0\xe8\xf1\xf2\xfb\xe9", "black"};
const char* const kSurnames[] = {"\xe8\xe2\xe0\xed\xee\xe2", "\xef\xe5\xf2\xf0\xee\xe2",
                                 "\xf1\xe8\xe4\xee\xf0\xee\xe2\xe0", "smirnov"};
const char* const kNames[] = {"\xe8\xe2\xe0\xed", "\xef\xb8\xf2\xf0", "\xe0\xed\xed\xe0", "oleg"};

template <std::size_t N>
const char* Pick(const char* const (&words)[N], std::mt19937& random) {
    return words[random() % N];
}

// About 100 bytes a line, CR LF ended, as the program writes it.
std::string GenerateBaza(int entries) {
    std::mt19937 random(2024);
    std::string text;
    text.reserve(static_cast<std::size_t>(entries) * 104);
    for (int i = 0; i < entries; ++i) {
        text += Pick(kModels, random);
        text += ' ';
        text += Pick(kColors, random);
        text += " \xe0" + std::to_string(100 + random() % 900) + "\xe2\xf1 ";
        text += std::to_string(1 + random() % 99) + ' ';
        text += std::to_string(1990 + random() % 35) + ' ';
        text += Pick(kSurnames, random);
        text += ' ';
        text += Pick(kNames, random);
        text += " \xf3\xeb. \xeb\xe5\xed\xe8\xed\xe0, \xe4. " + std::to_string(random() % 200) +
                ", \xea\xe2. " + std::to_string(random() % 500) +
                ", \xe3. \xed\xee\xe2\xee\xf1\xe8\xe1\xe8\xf0\xf1\xea, " +
                std::to_string(630000 + random() % 9999) + "\r\n";
    }
    return text;
}

// A temporary working folder holding the generated "baza.txt", for the whole run.
class TBenchFolder {
public:
    TBenchFolder() {
        std::string pattern = std::filesystem::temp_directory_path() / "orvel-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary folder");
        }
        folder_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        const std::string text = GenerateBaza(kEntries);
        textBytes_ = text.size();
        std::ofstream(kBaseFileName, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    ~TBenchFolder() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    std::size_t TextBytes() const { return textBytes_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path previous_;
    std::size_t textBytes_ = 0;
};

TBenchFolder& Folder() {
    static TBenchFolder folder;
    return folder;
}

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
    const std::size_t textBytes = Folder().TextBytes();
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
    state.counters["entries"] = registry->Count();
    state.counters["text_MB"] = static_cast<double>(textBytes) / 1e6;
    state.counters["registry_bytes_per_entry"] =
        static_cast<double>(registry->MemoryBytes()) / registry->Count();
    // What the allocator really hands out for it, its own overhead included.
    state.counters["heap_bytes_per_entry"] =
        static_cast<double>(heapAfter - heapBefore) / registry->Count();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * textBytes));
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Save(benchmark::State& state) {
    Folder();
    const std::unique_ptr<Torvel> registry = Open();
    TBaseFile base{kBaseFileName};
    TTypeFile types{kTypeFileName};
    for (auto _ : state) {
        SaveBaseFiles(base, types, *registry);
    }
    state.counters["entries"] = registry->Count();
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
