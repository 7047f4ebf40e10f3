#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

class TContentHash;
class TFd;

// Hands blocks of bytes from the thread that fills them to a thread of its own, which gives
// each, in the order they were handed over, to its consumer while the caller fills the next
// ones. What the consumer does ends up exactly as if it had taken each block at once when it
// was handed over: its first failure stops it for all later blocks, and that error reaches the
// caller ahead of any error of the caller's own. Two threads may fill and hand over blocks at
// once, each its own streams' (FreeBlock and Submit); the blocks of each keep their order.
class TBlockHandOff {
public:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 18;

    // A block as the consumer gets it: its bytes, and the file the caller named for them, for
    // a consumer that writes them.
    struct TBlock {
        std::string_view bytes;
        const TFd* file;
    };
    using TConsumer = std::function<void(const TBlock& block)>;

    // Blocks of `blockSize` bytes, of which `inFlight` may wait for the consumer before the
    // threads that fill them wait in turn.
    explicit TBlockHandOff(TConsumer consumer, std::size_t blockSize = kBlockSize,
                           std::size_t inFlight = 2);
    // Stops at once; blocks not yet consumed are dropped.
    ~TBlockHandOff();
    TBlockHandOff(const TBlockHandOff&) = delete;
    TBlockHandOff& operator=(const TBlockHandOff&) = delete;

    std::size_t BlockSize() const { return blockSize_; }

    // A block of BlockSize() bytes to fill: one already consumed, or a new one.
    std::unique_ptr<char[]> FreeBlock();

    // Throws the error of a block the consumer failed on.
    void Check();

    // Hands over the first `size` bytes of the block, with the file they are meant for. Waits
    // while the consumer is behind; throws the error of an earlier failure.
    void Submit(std::unique_ptr<char[]> block, std::size_t size, const TFd* file = nullptr);

    // Waits until every block handed over is consumed. Throws the first failure.
    void Finish();

    // Runs `work`. When it throws, the blocks handed over are consumed first, and a failure
    // among them is what the caller gets, as it would have come first.
    template <typename Work>
    void Run(Work&& work) {
        try {
            work();
        } catch (...) {
            Finish();
            throw;
        }
    }

private:
    struct TJob {
        std::unique_ptr<char[]> bytes;
        std::size_t size;
        const TFd* file;
    };

    void ConsumeJobs();
    void ThrowFailure() const;

    TConsumer consumer_;
    const std::size_t blockSize_;
    const std::size_t inFlight_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<TJob> queue_;                     // handed over, not yet consumed
    std::vector<std::unique_ptr<char[]>> spare_;  // consumed, free to fill again
    bool consuming_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

// The consumer that writes each block to its file. `startWriteback` starts the disk's work on every
// block as soon as it is written, for files that will be flushed to the disk at the end anyway.
TBlockHandOff::TConsumer WriteToFile(bool startWriteback);

// The bytes of one file, collected into blocks and handed over for that file; with a hash,
// every byte goes through it too, on the thread that fills the blocks, so that the consumer
// only writes.
class TBlockStream {
public:
    TBlockStream(TBlockHandOff& handOff, const TFd& file, TContentHash* hash = nullptr);

    std::size_t BlockSize() const { return handOff_.BlockSize(); }

    // A piece no longer than a block always lies within one block.
    void Append(std::string_view bytes);
    // Room for the next `size` bytes (no more than a block) within one block, to be filled
    // before the stream is used again.
    char* Extend(std::size_t size);
    // Hands over what has been collected.
    void Flush();

private:
    TBlockHandOff& handOff_;
    const TFd& file_;
    TContentHash* hash_;
    std::unique_ptr<char[]> block_;
    std::size_t used_ = 0;
};
