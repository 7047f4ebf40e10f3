#include "registry/PlateRepeats.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>

#include "registry/AutoArray.h"
#include "registry/FindFold.h"
#include "registry/TwoThreads.h"

namespace {

constexpr std::uint64_t kReportEvery = 1 << 16;
// The hash of an entry without a number, which repeats nothing; no other hash is 0.
constexpr std::uint64_t kNoNumber = 0;
// Below this many entries a second thread costs more than it saves.
constexpr std::size_t kWorthTwoThreads = 1 << 15;
// A 64-bit FNV-1a hash of the folded number, a separator and the folded region.
std::uint64_t KeyHash(std::string_view number, std::string_view region) {
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    const auto mix = [&hash](unsigned char byte) { hash = (hash ^ byte) * 0x100000001B3ULL; };
    for (const char c : number) {
        mix(findfold::kPlate[static_cast<unsigned char>(c)]);
    }
    mix(0);  // between number and region
    for (const char c : region) {
        mix(findfold::kText[static_cast<unsigned char>(c)]);
    }
    return hash;
}

bool SameKey(std::string_view numberA, std::string_view regionA, std::string_view numberB,
             std::string_view regionB) {
    return findfold::SameFolded(numberA, numberB, findfold::kPlate) &&
           findfold::SameFolded(regionA, regionB, findfold::kText);
}

// Whether two entries share the folded number and region.
bool SameKey(const Torvel& registry, std::int32_t a, std::int32_t b) {
    return SameKey(registry.View(a, TField::Number), registry.View(a, TField::Region),
                   registry.View(b, TField::Number), registry.View(b, TField::Region));
}

// The hash of a number and region of an entry that has a number.
std::uint64_t NumberHash(std::string_view number, std::string_view region) {
    return std::max<std::uint64_t>(KeyHash(number, region), 1);
}

// How many entries have each hash, at most two: an open-addressed table twice the register's
// size, eight bytes a place. A place holds the hash with its two lowest bits replaced by the
// count (0 for a free place), so two hashes that differ only there count as one; the entries
// of a repeated hash are compared in full afterwards.
class THashCounts {
public:
    explicit THashCounts(std::size_t entries)
        : places_(std::bit_ceil(std::max<std::size_t>(2 * entries, 16))),
          mask_(places_.size() - 1) {}

    void Count(std::uint64_t hash) {
        std::uint64_t& place = Find(hash);
        place = (hash & ~kCountBits) | std::min<std::uint64_t>((place & kCountBits) + 1, 2);
    }

    bool Repeats(std::uint64_t hash) { return (Find(hash) & kCountBits) > 1; }

private:
    static constexpr std::uint64_t kCountBits = 3;

    std::uint64_t& Find(std::uint64_t hash) {
        const std::uint64_t key = hash & ~kCountBits;
        for (std::size_t at = (hash >> 2) & mask_;; at = (at + 1) & mask_) {
            std::uint64_t& place = places_[at];
            if ((place & kCountBits) == 0 || (place & ~kCountBits) == key) {
                return place;
            }
        }
    }

    std::vector<std::uint64_t> places_;
    std::size_t mask_;
};

struct TCandidate {
    std::uint64_t hash;
    std::int32_t index;
};

// Splits one run of candidates of the same hash into the groups of equal keys (nearly always
// one), each in register order.
void GroupRun(const Torvel& registry, std::vector<std::int32_t> run,
              std::vector<std::vector<std::int32_t>>& groups) {
    while (run.size() > 1) {
        std::vector<std::int32_t> group;
        std::vector<std::int32_t> rest;
        for (const std::int32_t index : run) {
            (SameKey(registry, run.front(), index) ? group : rest).push_back(index);
        }
        if (group.size() > 1) {
            groups.push_back(std::move(group));
        }
        run = std::move(rest);
    }
}

}  // namespace

TTakenPlates::TTakenPlates(const Torvel& registry)
    : registry_(registry),
      shardBits_(std::bit_width(std::bit_floor(WorkThreads())) - 1),
      tables_(std::size_t{1} << shardBits_) {
    const auto count = static_cast<std::size_t>(registry.Count());
    std::vector<std::uint64_t> hashes(count);
    RunOverParts(count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t at = begin; at < end; ++at) {
            if (at + Torvel::kPrefetchAhead < end) {
                registry.Prefetch(static_cast<std::int32_t>(at + Torvel::kPrefetchAhead));
            }
            const auto index = static_cast<std::int32_t>(at);
            const std::string_view number = registry.View(index, TField::Number);
            hashes[at] = number.empty() ? kNoNumber
                                        : NumberHash(number, registry.View(index, TField::Region));
        }
    });
    const std::size_t places = std::bit_ceil(std::max<std::size_t>(2 * count / tables_.size(), 16));
    // Each table takes the entries in register order, so the first of a key is the one kept.
    const auto build = [&](std::size_t shard) {
        TTable& table = tables_[shard];
        table.places.resize(places);
        table.mask = places - 1;
        for (std::size_t at = 0; at < count; ++at) {
            if (hashes[at] != kNoNumber && Shard(hashes[at]) == shard) {
                Keep(table, static_cast<std::int32_t>(at), hashes[at]);
            }
        }
    };
    if (count < kWorthTwoThreads) {
        for (std::size_t shard = 0; shard < tables_.size(); ++shard) {
            build(shard);
        }
    } else {
        RunOnThreads(tables_.size(), build);
    }
}

std::int32_t TTakenPlates::Find(std::string_view number, std::string_view region) const {
    return Find(Hash(number, region), number, region);
}

std::uint64_t TTakenPlates::Hash(std::string_view number, std::string_view region) {
    return number.empty() ? kNoNumber : NumberHash(number, region);
}

void TTakenPlates::Prefetch(std::uint64_t hash) const {
    const TTable& table = tables_[Shard(hash)];
    __builtin_prefetch(&table.places[hash & table.mask]);
}

std::int32_t TTakenPlates::Find(std::uint64_t hash, std::string_view number,
                                std::string_view region) const {
    if (hash == kNoNumber) {
        return -1;
    }
    const TTable& table = tables_[Shard(hash)];
    for (std::size_t at = hash & table.mask; table.places[at].index >= 0;
         at = (at + 1) & table.mask) {
        const TPlace& place = table.places[at];
        if (place.hash == hash &&
            SameKey(number, region, registry_.View(place.index, TField::Number),
                    registry_.View(place.index, TField::Region))) {
            return place.index;
        }
    }
    return -1;
}

std::size_t TTakenPlates::Shard(std::uint64_t hash) const {
    return shardBits_ == 0 ? 0 : static_cast<std::size_t>(hash >> (64 - shardBits_));
}

void TTakenPlates::Keep(TTable& table, std::int32_t index, std::uint64_t hash) {
    std::size_t at = hash & table.mask;
    for (; table.places[at].index >= 0; at = (at + 1) & table.mask) {
        if (table.places[at].hash == hash && SameKey(registry_, table.places[at].index, index)) {
            return;  // an earlier entry of the same key is kept
        }
    }
    table.places[at] = {hash, index};
}

std::vector<std::int32_t> FindTakenPlates(const Torvel& registry, const TEntryRows& rows) {
    const TTakenPlates first(registry);
    std::vector<std::int32_t> taken(rows.Count(), -1);
    RunOverParts(rows.Count(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t row = begin; row < end; ++row) {
            const TValueViews values = rows.Views(row);
            taken[row] = first.Find(values[static_cast<int>(TField::Number)],
                                    values[static_cast<int>(TField::Region)]);
        }
    });
    return taken;
}

TPlateRepeats FindPlateRepeats(const Torvel& registry, const TSortReport& report) {
    const auto count = static_cast<std::size_t>(registry.Count());
    std::vector<std::uint64_t> hashes(count);
    RunOverParts(count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t at = begin; at < end; ++at) {
            if (report && begin == 0 && at % kReportEvery == 0) {
                report(at * count / (2 * end), count);  // the first part, half of the way
            }
            if (at + Torvel::kPrefetchAhead < end) {
                registry.Prefetch(static_cast<std::int32_t>(at + Torvel::kPrefetchAhead));
            }
            const auto index = static_cast<std::int32_t>(at);
            const std::string_view number = registry.View(index, TField::Number);
            hashes[at] = number.empty()
                             ? kNoNumber
                             : std::max<std::uint64_t>(
                                   KeyHash(number, registry.View(index, TField::Region)), 1);
        }
    });
    // Each thread counts the hashes whose top bit it has, so none is in both tables.
    std::array<THashCounts, 2> counts{THashCounts(count / 2 + 1), THashCounts(count / 2 + 1)};
    const auto half = [](std::uint64_t hash) { return static_cast<std::size_t>(hash >> 63); };
    const auto countHalf = [&](std::size_t mine) {
        for (std::size_t at = 0; at < count; ++at) {
            if (half(hashes[at]) == mine && hashes[at] != kNoNumber) {
                counts[mine].Count(hashes[at]);
            }
        }
    };
    if (count < kWorthTwoThreads) {
        countHalf(0);
        countHalf(1);
    } else {
        RunOnTwoThreads([&] { countHalf(1); }, [&] { countHalf(0); });
    }
    if (report) {
        report(count, count);
    }
    // The few entries whose hash repeats; equal hashes of different keys part here.
    std::vector<TCandidate> candidates;
    for (std::size_t at = 0; at < count; ++at) {
        const auto index = static_cast<std::int32_t>(at);
        if (hashes[at] != kNoNumber && counts[half(hashes[at])].Repeats(hashes[at])) {
            candidates.push_back({hashes[at], index});
        }
    }
    std::sort(candidates.begin(), candidates.end(), [](const TCandidate& a, const TCandidate& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.index < b.index;
    });
    std::vector<std::vector<std::int32_t>> groups;
    for (std::size_t at = 0; at < candidates.size();) {
        std::vector<std::int32_t> run{candidates[at].index};
        std::size_t end = at + 1;
        for (; end < candidates.size() && candidates[end].hash == candidates[at].hash; ++end) {
            run.push_back(candidates[end].index);
        }
        GroupRun(registry, std::move(run), groups);
        at = end;
    }
    std::sort(groups.begin(), groups.end(),
              [](const auto& a, const auto& b) { return a.front() < b.front(); });
    TPlateRepeats repeats;
    for (const auto& group : groups) {
        repeats.starts.push_back(repeats.entries.size());
        repeats.entries.insert(repeats.entries.end(), group.begin(), group.end());
    }
    return repeats;
}
