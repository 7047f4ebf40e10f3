/*
 * Counts or lists the findings of chosen entries. Both entry points first mark the shared plates
 * over the whole register, then turn each entry into a bit mask and read their answer from it.
 * Counting is split into parts, each of which sums on its own and adds its subtotal under a lock;
 * listing is a single pass, which keeps the given order.
 */
#include "registry/FindingCounts.h"

#include <mutex>

#include "registry/AutoArray.h"
#include "registry/PlateRepeats.h"
#include "registry/TwoThreads.h"

namespace {

constexpr std::uint64_t kReportEvery = 1 << 16;

// Which entries of the register share their plate and region with another.
std::vector<bool> TakenPlates(const Torvel& registry) {
    // Indexed by register position; every member of a repeated group is marked, the first one too.
    std::vector<bool> taken(static_cast<std::size_t>(registry.Count()));
    for (const std::int32_t entry : FindPlateRepeats(registry).entries) {
        taken[static_cast<std::size_t>(entry)] = true;
    }
    return taken;
}

// The findings of one entry as bits, one for each kind.
unsigned FindingBits(const Torvel& registry, std::int32_t entry, int currentYear,
                     const std::vector<bool>& taken) {
    // OR-ing keeps a kind reported twice from counting twice; kinds 0 and 3 give 0b1001.
    unsigned bits = 0;
    for (const TFinding finding : CheckValues(registry.Views(entry), currentYear).findings) {
        bits |= 1U << static_cast<unsigned>(finding);
    }
    if (taken[static_cast<std::size_t>(entry)]) {
        bits |= 1U << static_cast<unsigned>(TFinding::PlateTaken);
    }
    return bits;
}

// `entries` is not read when `all` is set, so it may be empty then.
std::int32_t EntryAt(bool all, const std::vector<std::int32_t>& entries, std::size_t at) {
    return all ? static_cast<std::int32_t>(at) : entries[at];
}

}  // namespace

TFindingCounts CountFindings(const Torvel& registry, bool all,
                             const std::vector<std::int32_t>& entries, int currentYear,
                             const TSortReport& report) {
    const std::vector<bool> taken = TakenPlates(registry);
    const std::size_t total = all ? static_cast<std::size_t>(registry.Count()) : entries.size();
    TFindingCounts counts;
    std::mutex adding;
    RunOverParts(total, [&](std::size_t begin, std::size_t end) {
        TFindingCounts mine;
        for (std::size_t at = begin; at < end; ++at) {
            if (report && begin == 0 && at % kReportEvery == 0) {
                // Progress is scaled up from this part: with a total of 1,000,000 and `end` at
                // 250,000, position 65,536 reports 262,144.
                report(at * total / end, total);  // the first part stands for all
            }
            const unsigned bits =
                FindingBits(registry, EntryAt(all, entries, at), currentYear, taken);
            for (int kind = 0; kind < kFindingKinds; ++kind) {
                mine.counts[static_cast<std::size_t>(kind)] += (bits >> kind) & 1U;
            }
            // An entry with several findings adds just one here.
            mine.any += bits != 0;
        }
        // Taken once per part rather than once per entry, so threads seldom wait for each other.
        const std::lock_guard hold(adding);
        for (int kind = 0; kind < kFindingKinds; ++kind) {
            counts.counts[static_cast<std::size_t>(kind)] +=
                mine.counts[static_cast<std::size_t>(kind)];
        }
        counts.any += mine.any;
    });
    counts.entries = static_cast<std::int64_t>(total);
    return counts;
}

std::vector<std::int32_t> EntriesWithFinding(const Torvel& registry, bool all,
                                             const std::vector<std::int32_t>& entries,
                                             int currentYear, std::optional<TFinding> finding) {
    const std::vector<bool> taken = TakenPlates(registry);
    const std::size_t total = all ? static_cast<std::size_t>(registry.Count()) : entries.size();
    // ~0U lets any bit through; a finding of value 2 gives the mask 4.
    const unsigned wanted = finding ? 1U << static_cast<unsigned>(*finding) : ~0U;
    std::vector<std::int32_t> found;
    for (std::size_t at = 0; at < total; ++at) {
        const std::int32_t entry = EntryAt(all, entries, at);
        if ((FindingBits(registry, entry, currentYear, taken) & wanted) != 0) {
            found.push_back(entry);
        }
    }
    return found;
}
