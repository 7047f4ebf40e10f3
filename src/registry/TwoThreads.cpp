#include "registry/TwoThreads.h"

#include <future>

void RunOnTwoThreads(const std::function<void()>& other, const std::function<void()>& own) {
    std::future<void> otherDone = std::async(std::launch::async, [&other] { other(); });
    try {
        own();
    } catch (...) {
        otherDone.wait();
        throw;
    }
    otherDone.get();
}
