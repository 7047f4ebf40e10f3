#pragma once

#include <cstdint>
#include <vector>

#include "registry/Change.h"
#include "registry/RadixSort.h"

class Torvel;

// The entries that share a registration number and a region with another entry: the number
// folded as the find bar folds it (case, "ё", the plate letters' Latin look-alikes), the
// region by case and "ё". An empty number repeats nothing.
struct TPlateRepeats {
    // Group after group, each group's entries in register order, the groups in the order of
    // their first entries.
    std::vector<std::int32_t> entries;
    // Where each group starts in `entries`.
    std::vector<std::size_t> starts;

    std::int32_t Groups() const { return static_cast<std::int32_t>(starts.size()); }
};

// For each of the rows, the first entry of the register with the same number and region,
// folded as above; -1 where there is none, or where the row has no number. Changes nothing.
std::vector<std::int32_t> FindTakenPlates(const Torvel& registry, const TEntryRows& rows);

// Reads the register on two threads and changes nothing; `report` hears how far it has come
// and may throw to stop it.
TPlateRepeats FindPlateRepeats(const Torvel& registry, const TSortReport& report = {});
