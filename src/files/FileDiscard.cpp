#include "files/FileDiscard.h"

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "files/SysCalls.h"

namespace {

// Closes the descriptors handed to it, one after another, on its own thread: the last close
// of an unlinked file is what frees it.
class TCloser {
public:
    ~TCloser() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    void Close(int fd) {
        {
            const std::lock_guard lock(mutex_);
            pending_.push_back(fd);
            if (!thread_.joinable()) {
                thread_ = std::thread([this] { Run(); });
            }
        }
        changed_.notify_all();
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (pending_.empty()) {
                return;  // stopping, with nothing left to close
            }
            const int fd = pending_.back();
            pending_.pop_back();
            lock.unlock();
            ::close(fd);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

TCloser& Closer() {
    static TCloser closer;
    return closer;
}

}  // namespace

void DiscardFile(const std::string& path) noexcept {
    const int fd = Sys().Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    Sys().Unlink(path.c_str());
    if (fd < 0) {
        return;
    }
    try {
        Closer().Close(fd);
    } catch (...) {  // no thread to be had: the caller pays for the freeing itself
        ::close(fd);
    }
}
