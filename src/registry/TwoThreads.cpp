#include "registry/TwoThreads.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <future>
#include <vector>

void RunOnTwoThreads(const std::function<void()>& other, const std::function<void()>& own) {
    RunOnThreads(2, [&other, &own](std::size_t i) { i == 0 ? own() : other(); });
}

namespace {

// Where one more thread for a pass over the register stopped paying: Open of a million entries
// took 128 ms on two threads, 90 on four, 88 on six for a fifth more processor time, and
// 104 on eight, the page faults of the memory they fill contending (see bench/README.md).
constexpr std::size_t kMostWorkThreads = 4;

// Positions of a pass below which a thread of their own costs more to start than they take.
constexpr std::size_t kWorthAThread = 1 << 15;

}  // namespace

std::size_t WorkThreads() {
    return std::min(UsableCores(), kMostWorkThreads);
}

std::size_t PartsFor(std::size_t count, std::size_t leastPerPart, std::size_t most) {
    return std::clamp<std::size_t>(count / std::max<std::size_t>(leastPerPart, 1), 1,
                                   most > 0 ? most : WorkThreads());
}

std::size_t PartBegin(std::size_t count, std::size_t parts, std::size_t part) {
    return count / parts * part + count % parts * part / parts;
}

void RunOverParts(std::size_t count,
                  const std::function<void(std::size_t begin, std::size_t end)>& work) {
    const std::size_t parts = PartsFor(count, kWorthAThread);
    RunOnThreads(parts, [&work, count, parts](std::size_t part) {
        work(PartBegin(count, parts, part), PartBegin(count, parts, part + 1));
    });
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
