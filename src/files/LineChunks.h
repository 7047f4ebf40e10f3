#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class TContentHash;
class TFd;
class TProgress;

// A run of whole lines of "baza.txt", as the reader cut it from the file.
struct TLineChunk {
    std::uint64_t index = 0;       // counted from the start of the file
    std::unique_ptr<char[]> text;  // followed by kReadSlack bytes that may be read
    std::size_t capacity = 0;
    std::size_t size = 0;   // the bytes of its lines
    std::uint64_t end = 0;  // bytes of the file up to the end of its lines
};

// Cuts the text into runs of whole lines, one after another in the order of the file: each
// run ends after a line feed, but the last, which ends where the file does. A run holds about
// `chunkBytes` bytes and at most a line for every sixteen of them, so that what the lines
// become stays about as large; a line longer than that makes a run of its own. Every byte read
// goes through the hash once, in the order of the file. Not for two threads at once.
class TLineChunkReader {
public:
    TLineChunkReader(const TFd& file, TContentHash& hash, std::size_t chunkBytes);

    // Fills the chunk with the next run of lines; false once the file has no more.
    bool Next(TLineChunk& chunk);

    // Reads what is left of the file for the hash alone, once its lines are not wanted,
    // telling `progress` (when given) how far it has come after each block, of `total`.
    void ReadRest(TProgress* progress, std::uint64_t total);

private:
    std::size_t LinesWithin(const char* text, std::size_t size) const;

    const TFd& file_;
    TContentHash& hash_;
    const std::size_t chunkBytes_;
    const std::size_t maxLines_;
    std::string carry_;  // read already, after the last run's end
    std::uint64_t handedOut_ = 0;
    std::uint64_t read_ = 0;
    bool ended_ = false;
};
