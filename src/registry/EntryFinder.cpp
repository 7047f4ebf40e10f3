#include "registry/EntryFinder.h"

#include <algorithm>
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
// Candidates below which a thread of their own costs more to start than their scan takes.
constexpr std::size_t kWorthAThread = 1 << 14;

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
    const TEntryMatch match(query);
    // Room for every part from the start: the others join the first without a copy of it,
    // and pages never written take no memory.
    found.reserve(total);
    const std::size_t parts = PartsFor(total, kWorthAThread, threads_);
    std::vector<std::vector<std::int32_t>> laterParts(parts - 1);
    std::vector<char> done(parts, 0);
    RunOnThreads(parts, [&](std::size_t part) {
        std::vector<std::int32_t>& into = part == 0 ? found : laterParts[part - 1];
        done[part] = ScanPart(registry, match, candidates, PartBegin(total, parts, part),
                              PartBegin(total, parts, part + 1), abandon, into);
    });
    if (std::find(done.begin(), done.end(), 0) != done.end()) {
        return std::nullopt;
    }
    for (const std::vector<std::int32_t>& part : laterParts) {
        found.insert(found.end(), part.begin(), part.end());
    }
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
