#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

// A piece of one of several streams of bytes.
struct TChunk {
    std::size_t source = 0;
    std::string bytes;
};

// Hands chunks of bytes from threads to another, holding at most `capacity` of them: the
// one that pushes waits while the queue is full, so memory stays bounded whichever is slower.
class TChunkQueue {
public:
    TChunkQueue(std::size_t capacity, std::size_t sources) : capacity_(capacity), open_(sources) {}

    void Push(TChunk chunk);
    // No more chunks come after this from one of the `sources` that push; once all are
    // closed, the queue is.
    void Close();
    // The next chunk, waiting for it; none once the queue is closed and empty.
    std::optional<TChunk> Pop();

private:
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<TChunk> chunks_;
    std::size_t open_;
};
