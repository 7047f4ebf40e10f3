/*
 * Queues filled blocks under one mutex for a consumer thread, and cuts a file's bytes into such
 * blocks. A stream fills a block from FreeBlock and submits it; ConsumeJobs runs the consumer
 * outside the lock, then leaves the block in spare_ to be filled again. Both sides wait on one
 * condition variable, hence notify_all.
 */
#include "os/BlockHandOff.h"

#include <cstring>
#include <utility>

#include "os/ContentHash.h"
#include "os/FileIo.h"

// The thread starts last, as thread_ is the last member declared, so ConsumeJobs finds all the
// others initialised.
TBlockHandOff::TBlockHandOff(TConsumer consumer, std::size_t blockSize, std::size_t inFlight)
    : consumer_(std::move(consumer)),
      blockSize_(blockSize),
      inFlight_(inFlight),
      thread_([this] { ConsumeJobs(); }) {}

TBlockHandOff::~TBlockHandOff() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    changed_.notify_all();
    thread_.join();
}

std::unique_ptr<char[]> TBlockHandOff::FreeBlock() {
    {
        const std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
            auto block = std::move(spare_.back());
            spare_.pop_back();
            return block;
        }
    }
    return std::make_unique_for_overwrite<char[]>(blockSize_);
}

void TBlockHandOff::Check() {
    const std::lock_guard lock(mutex_);
    ThrowFailure();
}

void TBlockHandOff::Submit(std::unique_ptr<char[]> block, std::size_t size, const TFd* file) {
    std::unique_lock lock(mutex_);
    ThrowFailure();
    queue_.push_back({std::move(block), size, file});
    changed_.notify_all();
    // The job being consumed has left the queue, so with inFlight_ at 2 this can return with three
    // blocks outstanding.
    changed_.wait(lock, [this] { return failure_ || queue_.size() <= inFlight_; });
    ThrowFailure();
}

void TBlockHandOff::Finish() {
    std::unique_lock lock(mutex_);
    // The last job leaves the queue before it is consumed, so an empty queue alone is not the end.
    changed_.wait(lock, [this] { return failure_ || (queue_.empty() && !consuming_); });
    ThrowFailure();
}

void TBlockHandOff::ThrowFailure() const {
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

void TBlockHandOff::ConsumeJobs() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return stopping_ || (!queue_.empty() && !failure_); });
        if (stopping_) {
            return;
        }
        TJob job = std::move(queue_.front());
        queue_.erase(queue_.begin());
        consuming_ = true;
        lock.unlock();
        std::exception_ptr failure;
        try {
            consumer_({{job.bytes.get(), job.size}, job.file});
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        consuming_ = false;
        if (failure) {
            failure_ = failure;
            // failure_ is never reset: the thread now sleeps until the destructor stops it, and
            // each later Submit or Finish throws the same error.
            queue_.clear();
        }
        spare_.push_back(std::move(job.bytes));
        changed_.notify_all();
    }
}

TBlockHandOff::TConsumer WriteToFile(bool startWriteback) {
    return [startWriteback](const TBlockHandOff::TBlock& block) {
        WriteAll(*block.file, block.bytes);
        if (startWriteback) {
            StartWriteback(*block.file);
        }
    };
}

TBlockStream::TBlockStream(TBlockHandOff& handOff, const TFd& file, TContentHash* hash)
    : handOff_(handOff), file_(file), hash_(hash), block_(handOff.FreeBlock()) {}

void TBlockStream::Append(std::string_view bytes) {
    // With 100 bytes left, a piece of 150 goes whole into the next block, while one longer than a
    // block fills those 100 first and is split.
    if (bytes.size() > BlockSize() - used_ && bytes.size() <= BlockSize()) {
        Flush();
    }
    while (!bytes.empty()) {
        if (used_ == BlockSize()) {
            Flush();
        }
        const std::size_t part = std::min(bytes.size(), BlockSize() - used_);
        std::memcpy(block_.get() + used_, bytes.data(), part);
        used_ += part;
        bytes.remove_prefix(part);
    }
}

char* TBlockStream::Extend(std::size_t size) {
    if (size > BlockSize() - used_) {
        Flush();
    }
    char* room = block_.get() + used_;
    used_ += size;
    return room;
}

void TBlockStream::Flush() {
    if (used_ > 0) {
        // The hash must read the bytes before Submit gives the block away to be consumed and
        // refilled.
        if (hash_ != nullptr) {
            hash_->Update({block_.get(), used_});
        }
        handOff_.Submit(std::move(block_), std::exchange(used_, 0), &file_);
        block_ = handOff_.FreeBlock();
    }
}
