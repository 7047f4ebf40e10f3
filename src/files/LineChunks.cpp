#include "files/LineChunks.h"

#include <algorithm>
#include <cstring>

#include "files/ContentHash.h"
#include "files/FileIo.h"

namespace {

void MakeRoom(TLineChunk& chunk, std::size_t capacity, std::size_t keep) {
    if (chunk.capacity >= capacity) {
        return;
    }
    auto larger = std::make_unique_for_overwrite<char[]>(capacity);
    if (keep > 0) {
        std::memcpy(larger.get(), chunk.text.get(), keep);
    }
    chunk.text = std::move(larger);
    chunk.capacity = capacity;
}

}  // namespace

TLineChunkReader::TLineChunkReader(const TFd& file, TContentHash& hash, std::size_t chunkBytes)
    : file_(file),
      hash_(hash),
      chunkBytes_(std::max<std::size_t>(chunkBytes, 1)),
      maxLines_(std::max<std::size_t>(chunkBytes / 16, 1)) {}

bool TLineChunkReader::Next(TLineChunk& chunk) {
    if (ended_ && carry_.empty()) {
        return false;
    }
    MakeRoom(chunk, std::max(chunkBytes_, carry_.size() + 1), 0);
    std::size_t held = carry_.size();
    if (held > 0) {
        std::memcpy(chunk.text.get(), carry_.data(), held);
    }
    carry_.clear();
    std::size_t lines = 0;
    for (;;) {
        if (!ended_) {
            if (held == chunk.capacity) {  // one line longer than the run
                MakeRoom(chunk, chunk.capacity * 2, held);
            }
            const std::size_t wanted = chunk.capacity - held;
            const std::size_t got = ReadFull(file_, chunk.text.get() + held, wanted);
            hash_.Update({chunk.text.get() + held, got});
            ended_ = got < wanted;
            held += got;
        }
        if (ended_) {
            lines = held;
            break;
        }
        const void* lineFeed = ::memrchr(chunk.text.get(), '\n', held);
        if (lineFeed != nullptr) {
            lines =
                static_cast<std::size_t>(static_cast<const char*>(lineFeed) - chunk.text.get()) + 1;
            break;
        }
    }
    lines = LinesWithin(chunk.text.get(), lines);
    carry_.assign(chunk.text.get() + lines, held - lines);
    if (lines == 0) {
        return false;
    }
    chunk.size = lines;
    handedOut_ += lines;
    chunk.end = handedOut_;
    return true;
}

// Where the run must end to hold no more than its share of lines: after that many line
// feeds, found a line at a time, which costs little for the usual lines of a hundred bytes.
std::size_t TLineChunkReader::LinesWithin(const char* text, std::size_t size) const {
    const char* at = text;
    const char* const end = text + size;
    for (std::size_t line = 0; line < maxLines_; ++line) {
        const void* lineFeed = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        if (lineFeed == nullptr) {
            return size;
        }
        at = static_cast<const char*>(lineFeed) + 1;
    }
    return static_cast<std::size_t>(at - text);
}

void TLineChunkReader::ReadRest() {
    carry_.clear();
    if (ended_) {
        return;
    }
    const auto buffer = std::make_unique_for_overwrite<char[]>(chunkBytes_);
    while (!ended_) {
        const std::size_t got = ReadFull(file_, buffer.get(), chunkBytes_);
        hash_.Update({buffer.get(), got});
        ended_ = got < chunkBytes_;
    }
}
