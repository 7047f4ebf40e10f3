#include "registry/EntryFinder.h"

#include <numeric>

#include "registry/AutoArray.h"
#include "registry/EntryMatch.h"
#include "registry/TwoThreads.h"

namespace {

// How often a scan looks whether it is still wanted: often enough to stop within a
// fraction of a millisecond.
constexpr std::size_t kCheckEvery = 4096;
// A result is kept for narrowing while it is at most this share of the register, so that
// keeping it costs little memory beside the text.
constexpr std::size_t kKeptShare = 8;

// Scans the candidates from..to (positions into `candidates`, or register positions when
// there are none) and appends the matches to `found`. False when abandoned.
bool ScanPart(const Torvel& registry, const TEntryMatch& match,
              const std::vector<std::int32_t>* candidates, std::size_t from, std::size_t to,
              const std::atomic<bool>& abandon, std::vector<std::int32_t>& found) {
    found.reserve(to - from);
    for (std::size_t at = from; at < to;) {
        const std::size_t stop = std::min(to, at + kCheckEvery);
        for (; at < stop; ++at) {
            const std::size_t ahead = at + Torvel::kPrefetchAhead;
            if (ahead < to) {
                registry.Prefetch(candidates ? (*candidates)[ahead]
                                             : static_cast<std::int32_t>(ahead));
            }
            const auto index = candidates ? (*candidates)[at] : static_cast<std::int32_t>(at);
            if (match(registry.Views(index))) {
                found.push_back(index);
            }
        }
        if (abandon.load(std::memory_order_relaxed)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::vector<std::int32_t>> TEntryFinder::Find(const Torvel& registry,
                                                            const TFindQuery& query,
                                                            const std::atomic<bool>& abandon) {
    lastNarrowed_ = false;
    std::vector<std::int32_t> found;
    if (query.Empty()) {
        found.resize(static_cast<std::size_t>(registry.Count()));
        std::iota(found.begin(), found.end(), 0);
        return found;
    }
    const bool narrow =
        previousQuery_ && previousRegistry_ == &registry && query.Narrows(*previousQuery_);
    const std::vector<std::int32_t>* candidates = narrow ? &previous_ : nullptr;
    const std::size_t total =
        candidates ? candidates->size() : static_cast<std::size_t>(registry.Count());
    const std::size_t half = total / 2;
    const TEntryMatch match(query);
    // Room for both halves from the start: the second joins the first without a copy of
    // the first, and pages never written take no memory.
    found.reserve(total);
    std::vector<std::int32_t> secondHalf;
    bool firstDone = false;
    bool secondDone = false;
    RunOnTwoThreads(
        [&] {
            secondDone = ScanPart(registry, match, candidates, half, total, abandon, secondHalf);
        },
        [&] { firstDone = ScanPart(registry, match, candidates, 0, half, abandon, found); });
    if (!firstDone || !secondDone) {
        return std::nullopt;
    }
    found.insert(found.end(), secondHalf.begin(), secondHalf.end());
    lastNarrowed_ = narrow;
    Remember(registry, query, found);
    return found;
}

void TEntryFinder::Remember(const Torvel& registry, const TFindQuery& query,
                            const std::vector<std::int32_t>& found) {
    Forget();
    if (found.size() <= static_cast<std::size_t>(registry.Count()) / kKeptShare) {
        previous_ = found;
        previousQuery_ = query;
        previousRegistry_ = &registry;
    }
}

void TEntryFinder::Forget() {
    previousQuery_.reset();
    previous_ = {};
    previousRegistry_ = nullptr;
}
