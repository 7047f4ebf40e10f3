#pragma once

#include <memory>
#include <thread>
#include <utility>

// Destroys what it is given on a thread of its own. A register of a million entries holds
// about a hundred megabytes, and the system takes a while to take those pages back: the
// window need not stand still for it. Nothing else may still refer to the object handed
// over. One object goes at a time, and the destructor waits for the last one, so nothing is
// left behind when the program ends.
template <typename T>
class TBackgroundRelease {
public:
    TBackgroundRelease() = default;
    ~TBackgroundRelease() { Wait(); }
    TBackgroundRelease(const TBackgroundRelease&) = delete;
    TBackgroundRelease& operator=(const TBackgroundRelease&) = delete;

    void Release(std::unique_ptr<T> object) {
        Wait();
        if (object) {
            thread_ = std::thread([gone = std::move(object)]() mutable { gone.reset(); });
        }
    }

    // Until the last object handed over is gone.
    void Wait() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    std::thread thread_;
};
