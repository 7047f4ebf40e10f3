/*
 * Passes filled blocks to a writing thread through a short queue and takes the used blocks back
 * for refilling. A stream packs pieces into its block and submits it when the next piece does not
 * fit; the first failure is kept and thrown again by later calls to Submit and Finish. One mutex
 * guards the queue, the spare blocks and the flags, and one condition variable wakes both sides. A
 * stream needs its Flush before Finish, since nothing else hands over its last, partly filled
 * block.
 */
#include "files/BlockWriter.h"

#include <cstring>
#include <utility>

#include "files/BaseIdentity.h"
#include "files/FileIo.h"

namespace {

// Blocks handed over and not yet written: enough to keep both threads busy.
constexpr std::size_t kBlocksInFlight = 2;

}  // namespace

// `thread_` is the last member declared, so the mutex, the queue and the flags exist before
// WriteJobs starts to use them.
TBlockWriter::TBlockWriter(bool startWriteback, TReader reader, TWritesOn writesOn)
    : startWriteback_(startWriteback),
      reader_(std::move(reader)),
      writesOn_(writesOn),
      thread_([this] { WriteJobs(); }) {}

TBlockWriter::~TBlockWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    // A block being written is still completed: the flag is read only between blocks, and join
    // waits for that.
    changed_.notify_all();
    thread_.join();
}

std::unique_ptr<char[]> TBlockWriter::FreeBlock() {
    {
        const std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
            auto block = std::move(spare_.back());
            spare_.pop_back();
            return block;
        }
    }
    return std::make_unique_for_overwrite<char[]>(kBlockSize);
}

void TBlockWriter::Submit(const TFd& file, std::unique_ptr<char[]> block, std::size_t size,
                          TContentHash* hash) {
    if (writesOn_ == TWritesOn::CallerThread) {
        {
            const std::lock_guard lock(mutex_);
            ThrowFailure();
        }
        WriteBlock(file, {block.get(), size}, hash);
    }
    std::unique_lock lock(mutex_);
    ThrowFailure();
    // Only the addresses of the file and the hash are queued, so both must outlive the job.
    queue_.push_back({&file, std::move(block), size, hash});
    changed_.notify_all();
    // The job in progress has left the queue. With A being written and B and C queued, handing
    // over D makes three, so the caller waits until B is taken.
    changed_.wait(lock, [this] { return failure_ || queue_.size() <= kBlocksInFlight; });
    ThrowFailure();
}

void TBlockWriter::Finish() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough, as the last job leaves it before its bytes are written.
    changed_.wait(lock, [this] { return failure_ || (queue_.empty() && !writing_); });
    ThrowFailure();
}

void TBlockWriter::ThrowFailure() const {
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

void TBlockWriter::WriteJobs() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return stopping_ || (!queue_.empty() && !failure_); });
        if (stopping_) {
            return;
        }
        TJob job = std::move(queue_.front());
        queue_.erase(queue_.begin());
        writing_ = true;
        lock.unlock();
        std::exception_ptr failure;
        try {
            Write(job);
        } catch (...) {
            // An exception leaving the thread's function would end the program, so it is carried
            // to the caller instead.
            failure = std::current_exception();
        }
        lock.lock();
        writing_ = false;
        if (failure) {
            failure_ = failure;
            // Blocks behind the failed one must not reach their files, and `failure_` is never
            // reset, so no later job starts.
            queue_.clear();
        }
        spare_.push_back(std::move(job.bytes));
        changed_.notify_all();
    }
}

void TBlockWriter::Write(const TJob& job) const {
    if (reader_) {
        reader_({job.bytes.get(), job.size});
    }
    if (writesOn_ == TWritesOn::OwnThread) {
        WriteBlock(*job.file, {job.bytes.get(), job.size}, job.hash);
    }
}

void TBlockWriter::WriteBlock(const TFd& file, std::string_view bytes, TContentHash* hash) const {
    if (hash != nullptr) {
        hash->Update(bytes);
    }
    WriteAll(file, bytes);
    if (startWriteback_) {
        StartWriteback(file);
    }
}

TBlockStream::TBlockStream(TBlockWriter& writer, const TFd& file, TContentHash* hash)
    : writer_(writer), file_(file), hash_(hash), block_(writer.FreeBlock()) {}

void TBlockStream::Append(std::string_view bytes) {
    // With 44 bytes left, a piece of 100 starts a new block; one of 300,000 fills the 44, then a
    // whole block, and leaves 37,812 in a third.
    if (bytes.size() > TBlockWriter::kBlockSize - used_ &&
        bytes.size() <= TBlockWriter::kBlockSize) {
        Flush();
    }
    while (!bytes.empty()) {
        if (used_ == TBlockWriter::kBlockSize) {
            Flush();
        }
        const std::size_t part = std::min(bytes.size(), TBlockWriter::kBlockSize - used_);
        std::memcpy(block_.get() + used_, bytes.data(), part);
        used_ += part;
        bytes.remove_prefix(part);
    }
}

char* TBlockStream::Extend(std::size_t size) {
    if (size > TBlockWriter::kBlockSize - used_) {
        Flush();
    }
    char* room = block_.get() + used_;
    used_ += size;
    return room;
}

void TBlockStream::Flush() {
    if (used_ > 0) {
        // `used_` returns to zero as the block is given away, so the count never describes a block
        // the stream no longer owns.
        writer_.Submit(file_, std::move(block_), std::exchange(used_, 0), hash_);
        block_ = writer_.FreeBlock();
    }
}
