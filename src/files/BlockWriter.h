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

// Writes blocks of bytes to their files on a thread of its own, in the order they were
// handed over, while the caller fills the next ones. The files end up exactly as if each
// block had been written at once when it was handed over: the first failed write stops all
// later ones, and its error reaches the caller ahead of any error of the caller's own.
class TBlockWriter {
public:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 18;

    // Called on the writing thread with each block before it is written.
    using TReader = std::function<void(std::string_view block)>;

    // Where the blocks are written: on the thread of their own, or at once by the thread that
    // fills them, when the reader's work is enough for the other thread.
    enum class TWritesOn { OwnThread, CallerThread };

    // `startWriteback` starts the disk's work on every block as soon as it is written, for
    // files that will be flushed to the disk at the end anyway. `reader`, when given, sees
    // every block, in order, on the thread of its own, and takes work off the thread that
    // fills them.
    explicit TBlockWriter(bool startWriteback, TReader reader = {},
                          TWritesOn writesOn = TWritesOn::OwnThread);
    // Stops at once; blocks not yet written are dropped.
    ~TBlockWriter();
    TBlockWriter(const TBlockWriter&) = delete;
    TBlockWriter& operator=(const TBlockWriter&) = delete;

    // A block of kBlockSize bytes to fill: one already written, or a new one.
    std::unique_ptr<char[]> FreeBlock();

    // Hands over the first `size` bytes of the block for `file`, and for `hash` when one is
    // given: the writing thread feeds the hash before it writes, and the caller may read it
    // once Finish has returned. Waits while the thread is behind; throws the error of an
    // earlier failed write.
    void Submit(const TFd& file, std::unique_ptr<char[]> block, std::size_t size,
                TContentHash* hash = nullptr);

    // Waits until every block handed over is written. Throws the first write error.
    void Finish();

    // Runs `work`. When it throws, the blocks handed over are written first, and a write
    // error among them is what the caller gets, as it would have come first.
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
        const TFd* file;
        std::unique_ptr<char[]> bytes;
        std::size_t size;
        TContentHash* hash;
    };

    void WriteJobs();
    void Write(const TJob& job) const;
    void WriteBlock(const TFd& file, std::string_view bytes, TContentHash* hash) const;
    void ThrowFailure() const;

    bool startWriteback_;
    TReader reader_;
    TWritesOn writesOn_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<TJob> queue_;                     // handed over, not yet written
    std::vector<std::unique_ptr<char[]>> spare_;  // written, free to fill again
    bool writing_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

// The bytes of one file, collected into the blocks of a TBlockWriter; with a hash, every
// byte written goes through it too.
class TBlockStream {
public:
    TBlockStream(TBlockWriter& writer, const TFd& file, TContentHash* hash = nullptr);

    // A piece no longer than a block always lies within one block.
    void Append(std::string_view bytes);
    // Room for the next `size` bytes (no more than a block) within one block, to be filled
    // before the stream is used again.
    char* Extend(std::size_t size);
    // Hands over what has been collected.
    void Flush();

private:
    TBlockWriter& writer_;
    const TFd& file_;
    TContentHash* hash_;
    std::unique_ptr<char[]> block_;
    std::size_t used_ = 0;
};
