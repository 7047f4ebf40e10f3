#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "registry/EntryChecks.h"
#include "registry/RadixSort.h"

class Torvel;

// How many of the entries counted have each kind of finding, and how many have any. A plate
// is taken when another entry of the whole register has the same plate and region.
struct TFindingCounts {
    std::array<std::int64_t, kFindingKinds> counts{};
    std::int64_t any = 0;
    std::int64_t entries = 0;
};

// Checks `entries` (positions into the register), or every entry when `all` is true, as the
// Add and Edit windows check what is typed; on the register's work threads. `report` may throw to
// stop it.
TFindingCounts CountFindings(const Torvel& registry, bool all,
                             const std::vector<std::int32_t>& entries, int currentYear,
                             const TSortReport& report = {});

// The positions of those entries with the finding (with any finding when none is given), in
// the order they were given.
std::vector<std::int32_t> EntriesWithFinding(const Torvel& registry, bool all,
                                             const std::vector<std::int32_t>& entries,
                                             int currentYear, std::optional<TFinding> finding);
