// Writes a generated "baza.txt" of N entries: gen_baza SEED N OUTPUT
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "BazaGenerator.h"

namespace {

// Accepts decimal digits only: a sign, a blank, trailing text as in "12x" or a number beyond 64
// bits gives false.
bool ParseCount(std::string_view text, std::uint64_t& value) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc{} && at == end && !text.empty();
}

// Reads errno, so it belongs right after the failing call.
int Fail(const char* what, const char* path) {
    std::fprintf(stderr, "gen_baza: %s %s: %s\n", what, path, std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::uint64_t seed = 0;
    std::uint64_t count = 0;
    if (argc != 4 || !ParseCount(argv[1], seed) || !ParseCount(argv[2], count)) {
        std::fprintf(stderr, "usage: gen_baza SEED N OUTPUT\n");
        return 2;
    }
    const char* path = argv[3];
    // Binary mode keeps the line ends as generated; text mode on Windows would add a second
    // carriage return.
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return Fail("cannot create", path);
    }
    // Bounds the memory used: 250000 entries go out as 100000, 100000 and 50000. Entries are
    // independent, so this size does not affect the output.
    constexpr std::uint64_t kChunk = 100000;
    std::string lines;
    for (std::uint64_t first = 0; first < count; first += kChunk) {
        lines.clear();
        bazagen::AppendLines(lines, seed, std::min(kChunk, count - first), first);
        if (std::fwrite(lines.data(), 1, lines.size(), file) != lines.size()) {
            std::fclose(file);
            return Fail("cannot write", path);
        }
    }
    // Closing flushes buffered data, so a full disk may show up only here.
    if (std::fclose(file) != 0) {
        return Fail("cannot write", path);
    }
    return 0;
}
