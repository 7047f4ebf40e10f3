#include "registry/PlateRepeats.h"

#include <algorithm>
#include <bit>
#include <string>
#include <string_view>

#include "registry/AutoArray.h"
#include "registry/FindFold.h"
#include "registry/TwoThreads.h"

namespace {

constexpr std::uint64_t kReportEvery = 1 << 16;
constexpr char kSeparator = '\0';  // between number and region in a key

// A 64-bit FNV-1a hash of the folded number, a separator and the folded region.
std::uint64_t KeyHash(std::string_view number, std::string_view region) {
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    const auto mix = [&hash](unsigned char byte) { hash = (hash ^ byte) * 0x100000001B3ULL; };
    for (const char c : number) {
        mix(findfold::kPlate[static_cast<unsigned char>(c)]);
    }
    mix(static_cast<unsigned char>(kSeparator));
    for (const char c : region) {
        mix(findfold::kText[static_cast<unsigned char>(c)]);
    }
    return hash;
}

std::string FoldedKey(const Torvel& registry, std::int32_t index) {
    const std::string_view number = registry.View(index, TField::Number);
    const std::string_view region = registry.View(index, TField::Region);
    std::string key;
    key.reserve(number.size() + 1 + region.size());
    for (const char c : number) {
        key += static_cast<char>(findfold::kPlate[static_cast<unsigned char>(c)]);
    }
    key += kSeparator;
    for (const char c : region) {
        key += static_cast<char>(findfold::kText[static_cast<unsigned char>(c)]);
    }
    return key;
}

// How many entries have each hash, at most two: an open-addressed table twice the register's
// size, the hash itself the key (0 stands for a free place, so a hash of 0 is taken as 1).
class THashCounts {
public:
    explicit THashCounts(std::size_t entries)
        : places_(std::bit_ceil(std::max<std::size_t>(2 * entries, 16))),
          mask_(places_.size() - 1) {}

    void Count(std::uint64_t hash) {
        Place& place = Find(hash);
        place.hash = Stored(hash);
        place.count = static_cast<std::uint8_t>(std::min(place.count + 1, 2));
    }

    bool Repeats(std::uint64_t hash) { return Find(hash).count > 1; }

private:
    struct Place {
        std::uint64_t hash = 0;
        std::uint8_t count = 0;
    };

    static std::uint64_t Stored(std::uint64_t hash) { return hash == 0 ? 1 : hash; }

    Place& Find(std::uint64_t hash) {
        const std::uint64_t stored = Stored(hash);
        for (std::size_t at = stored & mask_;; at = (at + 1) & mask_) {
            if (places_[at].hash == stored || places_[at].hash == 0) {
                return places_[at];
            }
        }
    }

    std::vector<Place> places_;
    std::size_t mask_;
};

struct TCandidate {
    std::string key;
    std::int32_t index;
};

}  // namespace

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
            hashes[at] =
                KeyHash(registry.View(index, TField::Number), registry.View(index, TField::Region));
        }
    });
    THashCounts counts(count);
    for (std::size_t at = 0; at < count; ++at) {
        if (!registry.View(static_cast<std::int32_t>(at), TField::Number).empty()) {
            counts.Count(hashes[at]);
        }
    }
    if (report) {
        report(count, count);
    }
    // The few entries whose hash repeats; equal hashes of different keys part here.
    std::vector<TCandidate> candidates;
    for (std::size_t at = 0; at < count; ++at) {
        const auto index = static_cast<std::int32_t>(at);
        if (counts.Repeats(hashes[at]) && !registry.View(index, TField::Number).empty()) {
            candidates.push_back({FoldedKey(registry, index), index});
        }
    }
    std::sort(candidates.begin(), candidates.end(), [](const TCandidate& a, const TCandidate& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    std::vector<std::vector<std::int32_t>> groups;
    for (std::size_t at = 0; at < candidates.size();) {
        std::size_t end = at + 1;
        while (end < candidates.size() && candidates[end].key == candidates[at].key) {
            ++end;
        }
        if (end - at > 1) {
            auto& group = groups.emplace_back();
            for (std::size_t i = at; i < end; ++i) {
                group.push_back(candidates[i].index);
            }
        }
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
