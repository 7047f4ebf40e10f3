#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "registry/FieldRules.h"
#include "registry/RadixSort.h"

class Torvel;

// How the summary tells values apart: as stored, byte for byte, or as the find bar looks at
// them (case and "ё" folded away, in the number the plate letters' Latin look-alikes too).
enum class TValueFold { Stored, AsFind };

// A value of a column and how many entries hold it, named by the first entry that holds it
// (its position in the register), whose spelling stands for all. For the year of inspection
// the values are years, read as numbers ("2008" and " 2008" are one), and every value that is
// no number counts under one value with `notNumber` set.
struct TValueCount {
    std::int32_t firstEntry = 0;
    std::int32_t count = 0;
    bool notNumber = false;
};

// A column's values with their counts, the largest count first (equal counts in the order
// their first entries come), and the number of entries counted.
struct TValueCounts {
    std::vector<TValueCount> values;
    std::int64_t entries = 0;
};

// Counts the column's values among `entries` (positions into the register), or among all
// entries when `all` is true; on two threads for a large register. `report` hears how far it
// has come and may throw to stop it. The register is not changed, and must not change while
// the counts are in use.
TValueCounts CountValues(const Torvel& registry, TField field, TValueFold fold, bool all,
                         const std::vector<std::int32_t>& entries, const TSortReport& report = {});

// What the entries of a counted value share: the stored bytes, their folded form, or for the
// year of inspection the year in plain digits (empty for no number).
std::string ValueKey(const Torvel& registry, TField field, TValueFold fold,
                     const TValueCount& value);

// The positions of the entries, among the same ones, that hold the counted value, in the order
// they were given (register order for all).
std::vector<std::int32_t> EntriesWithValue(const Torvel& registry, TField field, TValueFold fold,
                                           bool all, const std::vector<std::int32_t>& entries,
                                           const TValueCount& value);
