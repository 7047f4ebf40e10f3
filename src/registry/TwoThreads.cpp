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

void RunOverHalves(std::size_t count,
                   const std::function<void(std::size_t begin, std::size_t end)>& work) {
    constexpr std::size_t kWorthAThread = 1 << 15;
    if (count < kWorthAThread) {
        work(0, count);
        return;
    }
    const std::size_t half = count / 2;
    RunOnTwoThreads([&work, half, count] { work(half, count); }, [&work, half] { work(0, half); });
}
