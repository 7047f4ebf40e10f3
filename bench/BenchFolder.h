/*
 * Building the object makes a uniquely named folder, moves the process into it and writes the
 * register text there; destroying it undoes both. The working folder belongs to the whole process,
 * so relative paths resolve in the new folder for as long as the object lives. The bytes counted
 * while writing become the text size that the benchmarks divide by.
 */
#pragma once

// A temporary working folder holding a generated "baza.txt", for the benchmarks of Open
// and Save.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "files/Files.h"
#include "tools/BazaGenerator.h"

// The same register as the other benchmarks.
inline constexpr std::uint64_t kBenchSeed = 1;

class TBenchFolder {
public:
    explicit TBenchFolder(std::uint64_t entries) {
        std::string pattern = std::filesystem::temp_directory_path() / "orvel-bench-XXXXXX";
        // mkdtemp writes the name it chose over the X's in pattern itself, which is why folder_ is
        // taken from it only afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary folder");
        }
        folder_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        WriteBaza(entries);
    }
    ~TBenchFolder() {
        // The process steps out first, so that it is not left standing in a deleted folder.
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
            // The last chunk is cut to what remains: 250'000 entries go out as 100'000, 100'000
            // and 50'000.
            bazagen::AppendLines(lines, kBenchSeed, std::min(kChunk, entries - first), first);
            out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
            textBytes_ += lines.size();
        }
        // One check after the loop is enough, since a stream that failed once stays failed.
        if (!out.flush()) {
            throw std::runtime_error("cannot write the generated baza.txt");
        }
    }

    std::filesystem::path folder_;
    std::filesystem::path previous_;
    std::uint64_t textBytes_ = 0;
};
