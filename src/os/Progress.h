#pragma once

#include <cstdint>
#include <stdexcept>

// Long file work reports every so many lines or records: often enough to move a bar, rarely
// enough to cost nothing.
inline constexpr std::uint64_t kReportEvery = 1 << 16;

// Long file work reports how far it has come; the user interface decides how to show it.
class TProgress {
public:
    virtual ~TProgress() = default;
    // May throw ECancelled, when the user has stopped the work.
    virtual void Report(std::uint64_t done, std::uint64_t total) = 0;
};

// The user stopped the work. It ends the work as a failure would, and is no error.
class ECancelled : public std::runtime_error {
public:
    ECancelled() : std::runtime_error("cancelled") {}
};
