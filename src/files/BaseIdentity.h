#pragma once

#include <cstdint>

// What tells one state of "baza.txt" from another: its size, its modification time and a
// hash of its bytes (TContentHash). A journal applies only to the register it was started for.
struct TBaseIdentity {
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::uint32_t modifiedNanoseconds = 0;
    std::uint64_t hash = 0;

    bool operator==(const TBaseIdentity&) const = default;
};
