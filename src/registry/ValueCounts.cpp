#include "registry/ValueCounts.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "registry/AutoArray.h"
#include "registry/EntryChecks.h"
#include "registry/FindFold.h"
#include "registry/TwoThreads.h"

namespace {

constexpr std::uint64_t kReportEvery = 1 << 16;

struct TKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const {
        return std::hash<std::string_view>{}(key);
    }
};

struct TKeyEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

struct TTally {
    std::int64_t count = 0;
    std::string shown;  // the first entry's spelling
};

// One half's counts; the keys are owned, the lookups need no copy.
using TTallies = std::unordered_map<std::string, TTally, TKeyHash, TKeyEqual>;

// How an entry's value is looked at: its key, made in a buffer that is reused.
class TKeyMaker {
public:
    TKeyMaker(TField field, TValueFold fold)
        : field_(field),
          fold_(field == TField::Number ? findfold::kPlate : findfold::kText),
          folds_(fold == TValueFold::AsFind) {}

    // The key of the value; `notNumber` is set for a year of inspection that is no number.
    std::string_view Key(std::string_view value, bool& notNumber) {
        notNumber = false;
        if (field_ == TField::Tex) {
            const std::optional<int> year = YearOf(value);
            notNumber = !year;
            buffer_ = year ? std::to_string(*year) : std::string();
            return buffer_;
        }
        if (!folds_) {
            return value;
        }
        buffer_.resize(value.size());
        std::transform(value.begin(), value.end(), buffer_.begin(), [this](char c) {
            return static_cast<char>(fold_[static_cast<unsigned char>(c)]);
        });
        return buffer_;
    }

private:
    TField field_;
    const findfold::TFoldTable& fold_;
    bool folds_;
    std::string buffer_;
};

// The year's values that are no number gather under one key that no year has.
const std::string kNotNumberKey("\x01");

void CountPart(const Torvel& registry, TField field, TValueFold fold, bool all,
               const std::vector<std::int32_t>& entries, std::size_t begin, std::size_t end,
               const TSortReport& report, std::size_t total, TTallies& tallies) {
    TKeyMaker maker(field, fold);
    for (std::size_t at = begin; at < end; ++at) {
        if (report && begin == 0 && at % kReportEvery == 0) {
            report(at, total);
        }
        const auto index = all ? static_cast<std::int32_t>(at) : entries[at];
        const std::string_view value = registry.View(index, field);
        bool notNumber = false;
        const std::string_view key = maker.Key(value, notNumber);
        const std::string_view counted = notNumber ? std::string_view(kNotNumberKey) : key;
        auto found = tallies.find(counted);
        if (found == tallies.end()) {
            found = tallies.emplace(std::string(counted), TTally{0, std::string(value)}).first;
        }
        ++found->second.count;
    }
}

}  // namespace

TValueCounts CountValues(const Torvel& registry, TField field, TValueFold fold, bool all,
                         const std::vector<std::int32_t>& entries, const TSortReport& report) {
    const std::size_t total = all ? static_cast<std::size_t>(registry.Count()) : entries.size();
    std::array<TTallies, 2> halves;
    RunOverHalves(total, [&](std::size_t begin, std::size_t end) {
        CountPart(registry, field, fold, all, entries, begin, end, report, total,
                  halves[begin == 0 ? 0 : 1]);
    });
    // The second half's counts join the first's; a value first seen there keeps its spelling.
    for (auto& [key, tally] : halves[1]) {
        auto [at, added] = halves[0].try_emplace(key, std::move(tally));
        if (!added) {
            at->second.count += tally.count;
        }
    }
    TValueCounts counts;
    counts.entries = static_cast<std::int64_t>(total);
    counts.values.reserve(halves[0].size());
    for (auto& [key, tally] : halves[0]) {
        const bool notNumber = field == TField::Tex && key == kNotNumberKey;
        counts.values.push_back({notNumber ? std::string() : key,
                                 notNumber ? std::string() : std::move(tally.shown), tally.count,
                                 notNumber});
    }
    std::sort(counts.values.begin(), counts.values.end(),
              [](const TValueCount& a, const TValueCount& b) {
                  if (a.count != b.count) {
                      return a.count > b.count;
                  }
                  if (a.notNumber != b.notNumber) {
                      return b.notNumber;  // "no number" after the years of the same count
                  }
                  return a.key < b.key;
              });
    if (report) {
        report(total, total);
    }
    return counts;
}

std::vector<std::int32_t> EntriesWithValue(const Torvel& registry, TField field, TValueFold fold,
                                           bool all, const std::vector<std::int32_t>& entries,
                                           const TValueCount& value) {
    const std::size_t total = all ? static_cast<std::size_t>(registry.Count()) : entries.size();
    TKeyMaker maker(field, fold);
    std::vector<std::int32_t> found;
    for (std::size_t at = 0; at < total; ++at) {
        const auto index = all ? static_cast<std::int32_t>(at) : entries[at];
        bool notNumber = false;
        const std::string_view key = maker.Key(registry.View(index, field), notNumber);
        if (notNumber ? value.notNumber : !value.notNumber && key == value.key) {
            found.push_back(index);
        }
    }
    return found;
}
