/*
 * Cuts a file into runs of whole lines while feeding what it reads to a hash. Next fills the
 * caller's buffer, ends the run after a line feed and keeps the bytes beyond it in carry_, which
 * open the next run without being hashed again. ReadRest drops the carry and hashes on to the end,
 * after which Next returns false.
 */
#include "files/LineChunks.h"

#include <algorithm>
#include <cstring>

#include "files/BaseText.h"
#include "os/ContentHash.h"
#include "os/FileIo.h"
#include "os/Progress.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The text is followed by kReadSlack bytes that may be read, zero bytes at first.
void MakeRoom(TLineChunk& chunk, std::size_t capacity, std::size_t keep) {
    if (chunk.capacity >= capacity) {
        return;
    }
    // The new memory is uninitialised, so the slack has to be zeroed here.
    auto larger = std::make_unique_for_overwrite<char[]>(capacity + kReadSlack);
    std::memset(larger.get() + capacity, 0, kReadSlack);
    if (keep > 0) {
        std::memcpy(larger.get(), chunk.text.get(), keep);
    }
    chunk.text = std::move(larger);
    chunk.capacity = capacity;
}

}  // namespace

// Both limits are at least 1: a block of zero bytes would never read short, so ReadRest would not
// end, and a limit of zero lines would make Next return false with text left.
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
                // Doubling keeps the copies few, and the `held` bytes of the unfinished line move
                // along.
                MakeRoom(chunk, chunk.capacity * 2, held);
            }
            const std::size_t wanted = chunk.capacity - held;
            const std::size_t got = ReadFull(file_, chunk.text.get() + held, wanted);
            hash_.Update({chunk.text.get() + held, got});
            read_ += got;
            // Only a short read marks the end; a file that exactly fills the buffer is found to
            // end one read later.
            ended_ = got < wanted;
            held += got;
        }
        // The last line may lack a line feed, so everything held goes out.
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
    // The carry can hold whole lines too: with chunkBytes 1024 the limit is 64 lines, so of 100
    // short ones 36 wait here, even after the file has ended.
    carry_.assign(chunk.text.get() + lines, held - lines);
    if (lines == 0) {
        return false;
    }
    chunk.size = lines;
    handedOut_ += lines;
    chunk.end = handedOut_;
    return true;
}

namespace {

// The line feeds among the bytes, sixteen at a time where the processor can: each lane counts
// its own in a byte, and the lanes are summed before a byte could overflow.
std::size_t CountLineFeeds(const char* text, std::size_t size) {
    std::size_t count = 0;
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    while (at + 16 <= size) {
        __m128i lanes = _mm_setzero_si128();
        // A match compares as -1, so subtracting adds 1; 255 steps, or 4080 bytes, are the most a
        // byte lane can count.
        for (int step = 0; step < 255 && at + 16 <= size; ++step, at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, lineFeed));
        }
        // Adds the lanes into two halves of at most 8 * 255 = 2040 each.
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums) +
                                          _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    return count + static_cast<std::size_t>(std::count(text + at, text + size, '\n'));
}

}  // namespace

// Where the run must end to hold no more than its share of lines.
std::size_t TLineChunkReader::LinesWithin(const char* text, std::size_t size) const {
    if (CountLineFeeds(text, size) <= maxLines_) {
        return size;
    }
    const char* at = text;
    // More than maxLines_ line feeds were counted, so memchr finds one each time.
    for (std::size_t line = 0; line < maxLines_; ++line) {
        at = static_cast<const char*>(
                 std::memchr(at, '\n', size - static_cast<std::size_t>(at - text))) +
             1;
    }
    return static_cast<std::size_t>(at - text);
}

void TLineChunkReader::ReadRest(TProgress* progress, std::uint64_t total) {
    carry_.clear();
    if (ended_) {
        return;
    }
    const auto buffer = std::make_unique_for_overwrite<char[]>(chunkBytes_);
    while (!ended_) {
        const std::size_t got = ReadFull(file_, buffer.get(), chunkBytes_);
        hash_.Update({buffer.get(), got});
        read_ += got;
        ended_ = got < chunkBytes_;
        if (progress != nullptr) {
            // A file grown beyond `total` still never reports more done than there is.
            progress->Report(read_, std::max(read_, total));
        }
    }
}
