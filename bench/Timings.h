#pragma once

// Wall times in milliseconds and their summaries, for the benchmark programs that print their
// own figures.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

using TWallClock = std::chrono::steady_clock;

inline double MsSince(TWallClock::time_point start) {
    return std::chrono::duration<double, std::milli>(TWallClock::now() - start).count();
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * values.size()))];
}
