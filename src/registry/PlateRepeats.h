#pragma once

#include <cstdint>
#include <string_view>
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

// The register's first entry of each number and region, folded as above, for rows of a list
// to be looked up: built on as many threads as pay, then asked from any thread. Open-addressed
// tables, one for each thread that builds them, of the hashes whose top bits name it, twice
// the entries' size in all; entries of one hash but different keys take places of their own.
// The register must not change while it is asked.
class TTakenPlates {
public:
    explicit TTakenPlates(const Torvel& registry);

    // The first entry with this number and region; -1 where there is none, or no number.
    std::int32_t Find(std::string_view number, std::string_view region) const;
    // The same in two steps, for many look-ups in a row: the memory a look-up will read is
    // asked for some look-ups ahead of it.
    static std::uint64_t Hash(std::string_view number, std::string_view region);
    void Prefetch(std::uint64_t hash) const;
    std::int32_t Find(std::uint64_t hash, std::string_view number, std::string_view region) const;

private:
    struct TPlace {
        std::uint64_t hash = 0;
        std::int32_t index = -1;
    };
    struct TTable {
        std::vector<TPlace> places;
        std::size_t mask = 0;
    };

    std::size_t Shard(std::uint64_t hash) const;
    void Keep(TTable& table, std::int32_t index, std::uint64_t hash);

    const Torvel& registry_;
    int shardBits_;
    std::vector<TTable> tables_;
};

// For each of the rows, TTakenPlates::Find. Changes nothing.
std::vector<std::int32_t> FindTakenPlates(const Torvel& registry, const TEntryRows& rows);

// Reads the register on two threads and changes nothing; `report` hears how far it has come
// and may throw to stop it.
TPlateRepeats FindPlateRepeats(const Torvel& registry, const TSortReport& report = {});
