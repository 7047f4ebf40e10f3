#include "registry/TwoThreads.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <future>
#include <vector>

void RunOnTwoThreads(const std::function<void()>& other, const std::function<void()>& own) {
    RunOnThreads(2, [&other, &own](std::size_t i) { i == 0 ? own() : other(); });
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

std::size_t UsableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) != 0) {
        return 1;
    }
    return std::max(1, CPU_COUNT(&cores));
}

void RunOnThreads(std::size_t count, const std::function<void(std::size_t)>& work) {
    std::vector<std::future<void>> others;
    std::exception_ptr failure;
    try {
        for (std::size_t i = 1; i < count; ++i) {
            others.push_back(std::async(std::launch::async, [&work, i] { work(i); }));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        try {
            work(0);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    for (std::future<void>& other : others) {
        try {
            other.get();
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}
