// The registry's work on two threads ends as one call does: an exception of either half,
// an out-of-memory among them, reaches the caller once both halves have ended.
#include "registry/TwoThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/OutOfMemory.h"
#include "registry/RadixSort.h"

namespace {

// Enough keys, spread over their first two bytes, for the sort to take two threads.
TEST(StableByteOrder, MemoryRunningOutOnTheOtherThreadReachesTheCaller) {
    std::vector<std::string> keys;
    for (int i = 0; i < 200'000; ++i) {
        keys.push_back(std::to_string(i * 7919 % 200'000));
    }
    const std::vector<std::string_view> views(keys.begin(), keys.end());
    const TOutOfMemory noMemory(TOutOfMemory::TWhere::OtherThreads);
    EXPECT_THROW(StableByteOrder(views), std::bad_alloc);
}

// The other half is held until this one has thrown: the exception must wait for it.
TEST(RunOnTwoThreads, AFailureOfThisThreadsHalfWaitsForTheOtherHalf) {
    std::promise<void> thrown;
    std::atomic<bool> otherEnded = false;
    EXPECT_THROW(RunOnTwoThreads(
                     [&] {
                         thrown.get_future().wait();
                         otherEnded = true;
                     },
                     [&] {
                         thrown.set_value();
                         throw std::bad_alloc();
                     }),
                 std::bad_alloc);
    EXPECT_TRUE(otherEnded);
}

TEST(RunOnTwoThreads, AFailureOfTheOtherHalfReachesTheCallerAfterThisHalf) {
    bool ownEnded = false;
    EXPECT_THROW(
        RunOnTwoThreads([] { throw std::runtime_error("other"); }, [&] { ownEnded = true; }),
        std::runtime_error);
    EXPECT_TRUE(ownEnded);
}

TEST(RunOnTwoThreads, WhenBothFailThisThreadsErrorComes) {
    try {
        RunOnTwoThreads([] { throw std::runtime_error("other"); },
                        [] { throw std::logic_error("own"); });
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "own");
    }
}

TEST(RunOnTwoThreads, BothHalvesRunWhenNeitherFails) {
    std::atomic<int> ran = 0;
    RunOnTwoThreads([&] { ran += 1; }, [&] { ran += 2; });
    EXPECT_EQ(ran, 3);
}

// Every number runs once, and of several failures the one of the lowest number comes, only
// once every thread has ended.
TEST(RunOnThreads, TheFailureOfTheLowestNumberComesOnceAllHaveEnded) {
    std::vector<std::atomic<int>> runs(5);
    std::atomic<int> ended = 0;
    try {
        RunOnThreads(runs.size(), [&](std::size_t i) {
            ++runs[i];
            ++ended;
            if (i == 2 || i == 4) {
                throw std::runtime_error(std::to_string(i));
            }
        });
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "2");
    }
    EXPECT_EQ(ended, 5);
    for (const std::atomic<int>& count : runs) {
        EXPECT_EQ(count, 1);
    }
}
// The parts of a pass cover every position once, in order, and are as even as they can be.
TEST(PartBegin, CutsEveryPositionIntoOnePartInOrder) {
    for (const std::size_t count : {0, 1, 7, 100, 1'000'003}) {
        for (const std::size_t parts : {1, 2, 3, 7, 8}) {
            EXPECT_EQ(PartBegin(count, parts, 0), 0U);
            EXPECT_EQ(PartBegin(count, parts, parts), count);
            for (std::size_t part = 0; part < parts; ++part) {
                const std::size_t size =
                    PartBegin(count, parts, part + 1) - PartBegin(count, parts, part);
                EXPECT_LE(size, count / parts + 1) << count << " in " << parts;
                EXPECT_GE(size, count / parts) << count << " in " << parts;
            }
        }
    }
}

TEST(PartsFor, NeverMoreThanAsked) {
    EXPECT_EQ(PartsFor(0, 100, 8), 1U);
    EXPECT_EQ(PartsFor(99, 100, 8), 1U);
    EXPECT_EQ(PartsFor(350, 100, 8), 3U);
    EXPECT_EQ(PartsFor(1'000'000, 100, 8), 8U);
    EXPECT_EQ(PartsFor(1'000'000, 100), WorkThreads());
    EXPECT_LE(WorkThreads(), UsableCores());
}

TEST(RunOverParts, EveryPositionOnce) {
    std::vector<std::atomic<int>> seen(1'000'003);
    RunOverParts(seen.size(), [&seen](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            ++seen[i];
        }
    });
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](const auto& n) { return n == 1; }));
}
}  // namespace
