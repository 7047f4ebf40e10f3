/*
 * Passes chunks between threads under one mutex and one condition variable; chunks still queued
 * after the last Close are handed out before Pop reports the end.
 */
#include "server/ChunkQueue.h"

#include <utility>

void TChunkQueue::Push(TChunk chunk) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return chunks_.size() < capacity_; });
    chunks_.push_back(std::move(chunk));
    // Wakes all, since pushers and poppers wait on the same condition and a single wakeup could
    // reach the wrong kind.
    changed_.notify_all();
}

void TChunkQueue::Close() {
    const std::lock_guard lock(mutex_);
    --open_;
    changed_.notify_all();
}

std::optional<TChunk> TChunkQueue::Pop() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !chunks_.empty() || open_ == 0; });
    if (chunks_.empty()) {
        return std::nullopt;
    }
    TChunk chunk = std::move(chunks_.front());
    chunks_.pop_front();
    changed_.notify_all();
    return chunk;
}
