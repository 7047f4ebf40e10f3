/*
 * Counts how often each distinct value occurs in one column of a register, in two passes over the
 * same positions. The first pass stores a hash for each position; the second fills two
 * open-addressed tables, one for hashes with the top bit clear and one for those with it set, so
 * the two halves only read the shared hashes and write to separate tables. The places of both are
 * then gathered and sorted into the result. Hashing, comparing and key making share one folding
 * rule, so values that compare equal also hash alike, and finding a value's entries later uses the
 * same comparison.
 */
#include "registry/ValueCounts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <string_view>

#include "registry/AutoArray.h"
#include "registry/EntryChecks.h"
#include "registry/FindFold.h"
#include "registry/TwoThreads.h"

namespace {

constexpr std::uint64_t kReportEvery = 1 << 16;

// Maps each byte to itself, so that values taken as stored run through the same table lookup as
// folded ones and need no branch of their own.
constexpr findfold::TFoldTable MakeSameBytes() {
    findfold::TFoldTable same{};
    for (int b = 0; b < 256; ++b) {
        same[b] = static_cast<unsigned char>(b);
    }
    return same;
}
constexpr findfold::TFoldTable kSameBytes = MakeSameBytes();

// Both ends of the result are used: the top bit picks the table and the low bits the first place
// in it. Unmixed, years as small numbers would all have a zero top bit and crowd into one table.
std::uint64_t Mixed(std::uint64_t hash) {
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    return hash;
}

// How the values of one column are told apart: hashed and compared through the fold, or for
// the year of inspection as numbers. Nothing is copied.
class TValueLook {
public:
    TValueLook(TField field, TValueFold fold)
        : year_(field == TField::Tex),
          fold_(fold == TValueFold::Stored ? kSameBytes
                : field == TField::Number  ? findfold::kPlate
                                           : findfold::kText) {}

    std::uint64_t Hash(std::string_view value) const {
        if (year_) {
            const std::optional<int> year = YearOf(value);
            // A year goes in as itself plus one, 2008 as 2009, which leaves 0 for values that are
            // no number and keeps the year 0 apart from them.
            return Mixed(year ? static_cast<std::uint64_t>(*year) + 1 : 0);
        }
        std::uint64_t hash = 0xCBF29CE484222325ULL;
        for (const char c : value) {
            hash = (hash ^ fold_[static_cast<unsigned char>(c)]) * 0x100000001B3ULL;
        }
        return Mixed(hash);
    }

    bool Same(std::string_view a, std::string_view b) const {
        if (year_) {
            // Two values that are no number are equal here, as two empty optionals are, so all of
            // them end up in one place.
            return YearOf(a) == YearOf(b);
        }
        // The fold replaces byte by byte and never changes the length, so values of different
        // lengths cannot match; the check also keeps std::equal from reading past the end of `b`.
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [this](char x, char y) {
                   return fold_[static_cast<unsigned char>(x)] ==
                          fold_[static_cast<unsigned char>(y)];
               });
    }

    std::string Key(std::string_view value) const {
        if (year_) {
            const std::optional<int> year = YearOf(value);
            return year ? std::to_string(*year) : std::string();
        }
        std::string key(value.size(), '\0');
        std::transform(value.begin(), value.end(), key.begin(), [this](char c) {
            return static_cast<char>(fold_[static_cast<unsigned char>(c)]);
        });
        return key;
    }

private:
    bool year_;
    const findfold::TFoldTable& fold_;
};

// The entries counted: the register's, or the given ones.
struct TCounted {
    // References only: the register and the vector must outlive this object.
    const Torvel& registry;
    TField field;
    bool all;
    const std::vector<std::int32_t>& entries;

    std::size_t Size() const {
        return all ? static_cast<std::size_t>(registry.Count()) : entries.size();
    }
    // Turns a position among the counted entries into a position in the register. With entries {7,
    // 3}, position 1 is entry 3; when all are counted the two are the same number.
    std::int32_t Entry(std::size_t at) const {
        return all ? static_cast<std::int32_t>(at) : entries[at];
    }
    std::string_view Value(std::size_t at) const { return registry.View(Entry(at), field); }
};

// One thread's values: an open-addressed table of the hashes it takes, each place naming the
// first position with that value and how many hold it.
class TTally {
public:
    struct TPlace {
        std::uint64_t hash = 0;
        std::int32_t first = -1;  // -1: free
        std::int32_t count = 0;
    };

    // The number of places is a power of two, so that the mask does the work of a modulo: 100
    // values ask for 200 places and get 256.
    explicit TTally(std::size_t values)
        : places_(std::bit_ceil(std::max<std::size_t>(2 * values, 16))),
          mask_(places_.size() - 1) {}

    void Count(std::uint64_t hash, std::size_t at, const TCounted& counted,
               const TValueLook& look) {
        // Linear probing, which ends only at a match or a free place, and the table never grows. A
        // free place is certain because CountValues sizes each table for total / 2 + 1 values: for
        // 40 positions that asks for 42 places and gets 64, enough even if all 40 differ and fall
        // in one half.
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            TPlace& place = places_[i];
            if (place.first < 0) {
                // Positions arrive in ascending order, so the one stored here is the lowest with
                // this value; later ones only raise the count.
                place = {hash, static_cast<std::int32_t>(at), 1};
                return;
            }
            // Different values may share a hash, so equal hashes still need the values compared;
            // checking the hash first spares most of those reads.
            if (place.hash == hash &&
                look.Same(counted.Value(static_cast<std::size_t>(place.first)),
                          counted.Value(at))) {
                ++place.count;
                return;
            }
        }
    }

    const std::vector<TPlace>& Places() const { return places_; }

private:
    std::vector<TPlace> places_;
    std::size_t mask_;
};

}  // namespace

TValueCounts CountValues(const Torvel& registry, TField field, TValueFold fold, bool all,
                         const std::vector<std::int32_t>& entries, const TSortReport& report) {
    const TCounted counted{registry, field, all, entries};
    const TValueLook look(field, fold);
    const std::size_t total = counted.Size();
    std::vector<std::uint64_t> hashes(total);
    RunOverParts(total, [&](std::size_t begin, std::size_t end) {
        for (std::size_t at = begin; at < end; ++at) {
            // Only the part that begins at 0 reports, scaled to the first half of the way: with
            // 200000 positions and a part ending at 100000, position 65536 reports 65536 of
            // 200000.
            if (report && begin == 0 && at % kReportEvery == 0) {
                report(at * total / (2 * end), total);  // half of the way, for the first part
            }
            hashes[at] = look.Hash(counted.Value(at));
        }
    });
    // Each thread counts the values whose hash has its top bit, so no value is in both.
    std::array<TTally, 2> tallies{TTally(total / 2 + 1), TTally(total / 2 + 1)};
    const auto countHalf = [&](std::uint64_t half) {
        TTally& tally = tallies[half];
        for (std::size_t at = 0; at < total; ++at) {
            if (report && half == 0 && at % kReportEvery == 0) {
                report(total / 2 + at / 2, total);
            }
            if (hashes[at] >> 63 == half) {
                tally.Count(hashes[at], at, counted, look);
            }
        }
    };
    // Below 32768 positions the halves run one after the other. The counts are the same either
    // way, since each half fills its own table.
    if (total < (1 << 15)) {
        countHalf(0);
        countHalf(1);
    } else {
        RunOnTwoThreads([&] { countHalf(1); }, [&] { countHalf(0); });
    }
    TValueCounts counts;
    counts.entries = static_cast<std::int64_t>(total);
    std::vector<std::pair<std::int32_t, std::int32_t>> found;  // first position, count
    for (const TTally& tally : tallies) {
        for (const TTally::TPlace& place : tally.Places()) {
            if (place.first >= 0) {
                found.emplace_back(place.first, place.count);
            }
        }
    }
    // The tables yield their places in hash order. First positions are all different, so the tie
    // rule leaves no two elements equal and the order of the result is fixed although std::sort is
    // not stable.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    counts.values.reserve(found.size());
    for (const auto& [first, count] : found) {
        // `first` is a position among the counted entries and must become a register position
        // before it leaves this function.
        const std::int32_t entry = counted.Entry(static_cast<std::size_t>(first));
        counts.values.push_back(
            {entry, count, field == TField::Tex && !YearOf(registry.View(entry, field))});
    }
    if (report) {
        report(total, total);
    }
    return counts;
}

// Reads the value again through its first entry, so `field` and `fold` must be the ones it was
// counted with.
std::string ValueKey(const Torvel& registry, TField field, TValueFold fold,
                     const TValueCount& value) {
    return TValueLook(field, fold).Key(registry.View(value.firstEntry, field));
}

std::vector<std::int32_t> EntriesWithValue(const Torvel& registry, TField field, TValueFold fold,
                                           bool all, const std::vector<std::int32_t>& entries,
                                           const TValueCount& value) {
    const TCounted counted{registry, field, all, entries};
    const TValueLook look(field, fold);
    const std::string_view wanted = registry.View(value.firstEntry, field);
    std::vector<std::int32_t> found;
    // Compares every entry with the wanted value directly, without hashes or tables, so each call
    // costs one full pass.
    for (std::size_t at = 0; at < counted.Size(); ++at) {
        if (look.Same(counted.Value(at), wanted)) {
            found.push_back(counted.Entry(at));
        }
    }
    return found;
}
