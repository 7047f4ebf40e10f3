#include "registry/RadixSort.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <utility>

#include "registry/TwoThreads.h"

namespace {

// One key while it is being sorted: an eight-byte window of it as a big-endian number (zero
// bytes past the key's end), and how many bytes of the key remain from the window's start,
// capped at 9 ("more than the window"). Comparing (prefix, rest) orders keys by unsigned
// bytes as far as the window reaches: of two keys whose windows read the same, the one
// ending sooner is a prefix of the other. Only keys that both run past the window still tie,
// and they are told apart by the next window.
struct SortSlot {
    std::uint64_t prefix;
    std::uint32_t rest;
    std::uint32_t index;

    friend bool operator<(const SortSlot& a, const SortSlot& b) {
        return a.prefix != b.prefix ? a.prefix < b.prefix : a.rest < b.rest;
    }
    bool SameWindow(const SortSlot& other) const {
        return prefix == other.prefix && rest == other.rest;
    }
};

constexpr std::size_t kWindow = 8;

// Keys are read in an order of their own, which after an earlier sort is not that of their
// memory: each read asked for this many keys ahead, so that a few dozen misses overlap
// instead of coming one after the other (a sort after a sort by another key took half the
// time).
constexpr std::size_t kPrefetchAhead = 16;

void LoadWindow(SortSlot& slot, std::string_view key, std::size_t offset) {
    const std::string_view window = key.substr(std::min(offset, key.size()));
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < kWindow; ++i) {
        prefix = (prefix << 8) | (i < window.size() ? static_cast<unsigned char>(window[i]) : 0U);
    }
    slot.prefix = prefix;
    slot.rest = static_cast<std::uint32_t>(std::min(window.size(), kWindow + 1));
}

// Reports come every so many slots: often enough to move a bar and to stop soon after the
// user asks, rarely enough to cost nothing.
constexpr std::uint64_t kReportEvery = 1 << 16;

// The work of one sort, shared by its threads: every slot counts once when its window is
// loaded and once when it has reached its place.
class TSortProgress {
public:
    TSortProgress(std::size_t slots, const TSortReport& report)
        : total_(2 * std::uint64_t{slots}), report_(report) {}

    void Add(std::uint64_t done) {
        const std::uint64_t now = done_.fetch_add(done) + done;
        if (report_) {
            report_(now, total_);
        }
    }

private:
    const std::uint64_t total_;
    const TSortReport& report_;
    std::atomic<std::uint64_t> done_{0};
};

// Byte `digit` of a slot's sort value, from the least significant: 0 is `rest`, 1 to 8 the
// bytes of the prefix from its last to its first.
unsigned Digit(const SortSlot& slot, int digit) {
    return digit == 0 ? slot.rest : static_cast<unsigned>(slot.prefix >> (8 * (digit - 1))) & 0xFFU;
}

// A stable least-significant-digit radix sort by (prefix, rest): nine linear passes instead of
// the log2(n) passes of a merge sort, and none for a digit that every slot shares.
void RadixSort(SortSlot* first, SortSlot* last, std::vector<SortSlot>& buffer,
               TSortProgress& progress) {
    constexpr int kDigits = 9;
    const auto size = static_cast<std::size_t>(last - first);
    const bool longRun = size >= kReportEvery;
    std::array<std::array<std::size_t, 256>, kDigits> counts{};
    for (const SortSlot* slot = first; slot != last; ++slot) {
        for (int d = 0; d < kDigits; ++d) {
            ++counts[d][Digit(*slot, d)];
        }
    }
    buffer.resize(std::max(buffer.size(), size));
    SortSlot* from = first;
    SortSlot* to = buffer.data();
    for (int d = 0; d < kDigits; ++d) {
        auto& count = counts[d];
        if (std::find(count.begin(), count.end(), size) != count.end()) {
            continue;
        }
        if (longRun) {
            progress.Add(0);  // a chance to stop between passes
        }
        std::size_t offset = 0;
        for (std::size_t& c : count) {
            offset += std::exchange(c, offset);
        }
        for (const SortSlot* slot = from; slot != from + size; ++slot) {
            to[count[Digit(*slot, d)]++] = *slot;
        }
        std::swap(from, to);
    }
    if (from != first) {
        std::copy(from, from + size, first);
    }
}

// Below this size a merge sort beats the fixed cost of the radix counts.
constexpr std::size_t kRadixRun = 1024;

struct SortRun {
    std::size_t begin;
    std::size_t end;
    std::size_t offset;
};

// Sorts the slots of the run, whose windows are loaded at the run's offset. A stable sort of
// each run by its window keeps equal keys in their order; runs that tie on a whole window go
// on to the next one.
void SortPart(std::vector<SortSlot>& slots, const std::vector<std::string_view>& keys,
              SortRun whole, TSortProgress& progress) {
    std::vector<SortRun> runs{whole};
    std::vector<SortSlot> buffer;
    std::uint64_t placed = 0;  // not yet reported
    while (!runs.empty()) {
        const SortRun run = runs.back();
        runs.pop_back();
        if (run.offset > 0) {
            for (std::size_t i = run.begin; i < run.end; ++i) {
                if (i + kPrefetchAhead < run.end) {
                    __builtin_prefetch(keys[slots[i + kPrefetchAhead].index].data() + run.offset);
                }
                LoadWindow(slots[i], keys[slots[i].index], run.offset);
            }
        }
        if (run.end - run.begin >= kRadixRun) {
            RadixSort(slots.data() + run.begin, slots.data() + run.end, buffer, progress);
        } else {
            std::stable_sort(slots.begin() + run.begin, slots.begin() + run.end);
        }
        for (std::size_t first = run.begin; first < run.end;) {
            std::size_t last = first + 1;
            while (last < run.end && slots[last].SameWindow(slots[first])) {
                ++last;
            }
            if (last - first > 1 && slots[first].rest > kWindow) {
                runs.push_back({first, last, run.offset + kWindow});
            } else {
                placed += last - first;
            }
            first = last;
        }
        if (placed >= kReportEvery) {
            progress.Add(std::exchange(placed, 0));
        }
    }
    progress.Add(placed);
}

// The most runs the keys are parted into, one for each thread.
constexpr std::size_t kMostRuns = 16;
// Slots of each run, or places of each run's next slot: counted in a local array, which no
// store into the slots can alias, where a vector's counts were stored and read back for every
// slot.
using TRunCounts = std::array<std::size_t, kMostRuns>;

// Calls `work` with the function that tells the run of a slot among the runs the pivots part
// the keys into: how many pivots read no more than its window. For one pivot, the usual case
// on two threads, it is one comparison, which the loops over the slots take inline: the count
// over a vector of pivots took a twentieth more instructions of the whole sort.
template <typename Work>
void WithRunOf(const std::vector<SortSlot>& pivots, const Work& work) {
    if (pivots.size() == 1) {
        const SortSlot pivot = pivots.front();
        work([pivot](const SortSlot& slot) -> std::size_t { return slot < pivot ? 0 : 1; });
        return;
    }
    work([&pivots](const SortSlot& slot) {
        std::size_t run = 0;
        for (const SortSlot& pivot : pivots) {
            run += slot < pivot ? 0 : 1;
        }
        return run;
    });
}

// Loads the first windows of the keys from `begin` to `end` into the slots at the same places,
// and returns how many of them fall into each of the runs the pivots part the keys into.
TRunCounts LoadSlots(std::vector<SortSlot>& slots, const std::vector<std::string_view>& keys,
                     std::size_t begin, std::size_t end, const std::vector<SortSlot>& pivots,
                     TSortProgress& progress) {
    TRunCounts inRun{};
    WithRunOf(pivots, [&](const auto& runOf) {
        for (std::size_t i = begin; i < end; ++i) {
            if (i + kPrefetchAhead < end) {
                __builtin_prefetch(keys[i + kPrefetchAhead].data());
            }
            LoadWindow(slots[i], keys[i], 0);
            slots[i].index = static_cast<std::uint32_t>(i);
            ++inRun[runOf(slots[i])];
            if ((i - begin + 1) % kReportEvery == 0) {
                progress.Add(kReportEvery);
            }
        }
    });
    progress.Add((end - begin) % kReportEvery);
    return inRun;
}

// From this size on, the keys are sorted in parts on threads of their own, each part of at
// least half of it.
constexpr std::size_t kSplitRun = 1 << 16;

// First windows that part the keys into at most `parts` runs of about equal size, judged by an
// even sample of them: every key of a run is smaller than every key of the next. Fewer where
// many keys share a window, none where nearly all keys share one. Each is the window at its
// share of the sample, or the window after it where many keys share that one and the next
// parts more evenly.
std::vector<SortSlot> Pivots(const std::vector<std::string_view>& keys, std::size_t parts) {
    constexpr std::size_t kSamples = 1024;
    std::vector<SortSlot> samples(kSamples);
    for (std::size_t i = 0; i < kSamples; ++i) {
        LoadWindow(samples[i], keys[i * keys.size() / kSamples], 0);
    }
    std::sort(samples.begin(), samples.end());
    std::vector<SortSlot> pivots;
    for (std::size_t part = 1; part < parts; ++part) {
        const auto share = static_cast<std::ptrdiff_t>(part * kSamples / parts);
        const SortSlot at = samples[static_cast<std::size_t>(share)];
        const auto first = std::lower_bound(samples.begin(), samples.end(), at);
        const auto last = std::upper_bound(samples.begin(), samples.end(), at);
        const auto unevenness = [share](std::ptrdiff_t below) { return std::abs(below - share); };
        const std::ptrdiff_t belowAt = first - samples.begin();
        const std::ptrdiff_t belowNext = last - samples.begin();
        std::optional<SortSlot> pivot;
        if (last != samples.end() &&
            (belowAt == 0 || unevenness(belowNext) < unevenness(belowAt))) {
            pivot = *last;
        } else if (belowAt > 0) {
            pivot = at;
        }
        if (pivot && (pivots.empty() || pivots.back() < *pivot)) {
            pivots.push_back(*pivot);
        }
    }
    return pivots;
}

// Where each part's slots of each run go once the runs are put one after the other, keeping
// the order within each run: `inRun[part][run]` counts them. The last row is where each run
// begins.
std::vector<TRunCounts> RunPlaces(const std::vector<TRunCounts>& inRun, std::size_t runs) {
    std::vector<TRunCounts> places(inRun.size() + 1);
    std::size_t next = 0;
    for (std::size_t run = 0; run < runs; ++run) {
        places.back()[run] = next;
        for (std::size_t part = 0; part < inRun.size(); ++part) {
            places[part][run] = next;
            next += inRun[part][run];
        }
    }
    return places;
}

void CopyOrder(const std::vector<SortSlot>& slots, std::size_t begin, std::size_t end,
               std::vector<std::uint32_t>& order) {
    for (std::size_t i = begin; i < end; ++i) {
        order[i] = slots[i].index;
    }
}

}  // namespace

std::vector<std::uint32_t> StableByteOrder(const std::vector<std::string_view>& keys,
                                           const TSortReport& report, std::size_t threads) {
    TSortProgress progress(keys.size(), report);
    std::vector<SortSlot> slots(keys.size());
    std::vector<std::uint32_t> order(keys.size());
    const std::size_t parts =
        keys.size() < kSplitRun
            ? 1
            : std::min(kMostRuns, PartsFor(keys.size(), kSplitRun / 2, threads));
    const std::vector<SortSlot> pivots = parts > 1 ? Pivots(keys, parts) : std::vector<SortSlot>{};
    std::vector<TRunCounts> inRun(parts);
    RunOnThreads(parts, [&](std::size_t part) {
        inRun[part] = LoadSlots(slots, keys, PartBegin(keys.size(), parts, part),
                                PartBegin(keys.size(), parts, part + 1), pivots, progress);
    });
    if (pivots.empty()) {
        SortPart(slots, keys, {0, slots.size(), 0}, progress);
        CopyOrder(slots, 0, slots.size(), order);
        return order;
    }
    // The slots of each run put together, each part's moved on a thread of its own.
    const std::size_t runs = pivots.size() + 1;
    const std::vector<TRunCounts> places = RunPlaces(inRun, runs);
    std::vector<SortSlot> parted(slots.size());
    RunOnThreads(parts, [&](std::size_t part) {
        TRunCounts next = places[part];
        const std::size_t end = PartBegin(slots.size(), parts, part + 1);
        WithRunOf(pivots, [&](const auto& runOf) {
            for (std::size_t i = PartBegin(slots.size(), parts, part); i < end; ++i) {
                parted[next[runOf(slots[i])]++] = slots[i];
            }
        });
    });
    slots = std::move(parted);
    const TRunCounts& runBegins = places.back();
    RunOnThreads(runs, [&](std::size_t run) {
        const std::size_t end = run + 1 < runs ? runBegins[run + 1] : slots.size();
        SortPart(slots, keys, {runBegins[run], end, 0}, progress);
        CopyOrder(slots, runBegins[run], end, order);
    });
    return order;
}
