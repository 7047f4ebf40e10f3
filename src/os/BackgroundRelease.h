#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

// Destroys what it is given on a thread of its own, in the order given. A register of a
// million entries holds about a hundred megabytes, and a replaced file as many: the system
// takes a while to take those pages back, and nobody need wait for it. Nothing else may
// still refer to an object handed over. Handing over never waits; the destructor waits for
// every object handed over, so nothing is left behind when the program ends.
template <typename T>
class TBackgroundRelease {
public:
    TBackgroundRelease() = default;
    ~TBackgroundRelease() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    TBackgroundRelease(const TBackgroundRelease&) = delete;
    TBackgroundRelease& operator=(const TBackgroundRelease&) = delete;

    // Never throws, since it runs once the object is already out of use: where no thread can
    // be started or no memory is left, the object is destroyed here, on the caller's thread.
    void Release(std::unique_ptr<T> object) noexcept {
        if (!object) {
            return;
        }
        try {
            {
                const std::lock_guard lock(mutex_);
                if (!thread_.joinable()) {
                    thread_ = std::thread([this] { Run(); });
                }
                // On failure push_back leaves the object where it was, to be destroyed below.
                pending_.push_back(std::move(object));
            }
            changed_.notify_all();
        } catch (...) {
            // Nothing is lost: the object goes all the same, only the caller waits for it.
        }
        object.reset();
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (pending_.empty()) {
                return;  // stopping, with nothing left to release
            }
            std::unique_ptr<T> gone = std::move(pending_.front());
            pending_.pop_front();
            lock.unlock();
            gone.reset();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<T>> pending_;
    bool stopping_ = false;
    std::thread thread_;
};
