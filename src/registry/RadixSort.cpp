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

// The work of one sort, shared by its two threads: every slot counts once when its window is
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

// Loads the first windows of the keys from `begin` to `end` into the slots at the same places,
// and returns how many of them read below the pivot.
std::size_t LoadSlots(std::vector<SortSlot>& slots, const std::vector<std::string_view>& keys,
                      std::size_t begin, std::size_t end, const std::optional<SortSlot>& pivot,
                      TSortProgress& progress) {
    std::size_t below = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (i + kPrefetchAhead < end) {
            __builtin_prefetch(keys[i + kPrefetchAhead].data());
        }
        LoadWindow(slots[i], keys[i], 0);
        slots[i].index = static_cast<std::uint32_t>(i);
        below += pivot && slots[i] < *pivot ? 1 : 0;
        if ((i - begin + 1) % kReportEvery == 0) {
            progress.Add(kReportEvery);
        }
    }
    progress.Add((end - begin) % kReportEvery);
    return below;
}

// From this size on, the keys are sorted in two parts on two threads.
constexpr std::size_t kSplitRun = 1 << 16;

// A first window that parts the keys in two of about equal size, those below it and the
// others, judged by an even sample of them: every key of the first part is smaller than every
// key of the second. None where nearly all keys share one window.
std::optional<SortSlot> Pivot(const std::vector<std::string_view>& keys) {
    constexpr std::size_t kSamples = 1024;
    std::vector<SortSlot> samples(kSamples);
    for (std::size_t i = 0; i < kSamples; ++i) {
        LoadWindow(samples[i], keys[i * keys.size() / kSamples], 0);
    }
    std::sort(samples.begin(), samples.end());
    const SortSlot median = samples[kSamples / 2];
    // Below the median, or below the window after it, where many keys share the median.
    const auto first = std::lower_bound(samples.begin(), samples.end(), median);
    const auto last = std::upper_bound(samples.begin(), samples.end(), median);
    const auto unevenness = [](std::ptrdiff_t below) {
        return std::abs(below - static_cast<std::ptrdiff_t>(kSamples / 2));
    };
    const std::ptrdiff_t belowMedian = first - samples.begin();
    const std::ptrdiff_t belowNext = last - samples.begin();
    if (last != samples.end() &&
        (belowMedian == 0 || unevenness(belowNext) < unevenness(belowMedian))) {
        return *last;
    }
    if (belowMedian > 0) {
        return median;
    }
    return std::nullopt;
}

// Moves the slots below the pivot in front of the others, keeping the order within each part.
// Each half of the slots is moved on a thread of its own; `below` counts each half's slots
// below the pivot.
std::vector<SortSlot> Parted(const std::vector<SortSlot>& slots, const SortSlot& pivot,
                             std::array<std::size_t, 2> below, std::size_t half) {
    std::vector<SortSlot> parted(slots.size());
    const std::size_t allBelow = below[0] + below[1];
    const auto move = [&](std::size_t begin, std::size_t end, std::size_t low, std::size_t high) {
        for (std::size_t i = begin; i < end; ++i) {
            parted[slots[i] < pivot ? low++ : high++] = slots[i];
        }
    };
    RunOnTwoThreads([&] { move(half, slots.size(), below[0], allBelow + (half - below[0])); },
                    [&] { move(0, half, 0, allBelow); });
    return parted;
}

void CopyOrder(const std::vector<SortSlot>& slots, std::size_t begin, std::size_t end,
               std::vector<std::uint32_t>& order) {
    for (std::size_t i = begin; i < end; ++i) {
        order[i] = slots[i].index;
    }
}

}  // namespace

std::vector<std::uint32_t> StableByteOrder(const std::vector<std::string_view>& keys,
                                           const TSortReport& report) {
    TSortProgress progress(keys.size(), report);
    std::vector<SortSlot> slots(keys.size());
    std::vector<std::uint32_t> order(keys.size());
    if (keys.size() < kSplitRun) {
        LoadSlots(slots, keys, 0, keys.size(), std::nullopt, progress);
        SortPart(slots, keys, {0, slots.size(), 0}, progress);
        CopyOrder(slots, 0, slots.size(), order);
        return order;
    }
    const std::optional<SortSlot> pivot = Pivot(keys);
    const std::size_t half = keys.size() / 2;
    std::array<std::size_t, 2> below{};
    RunOnTwoThreads([&] { below[1] = LoadSlots(slots, keys, half, keys.size(), pivot, progress); },
                    [&] { below[0] = LoadSlots(slots, keys, 0, half, pivot, progress); });
    if (!pivot) {
        SortPart(slots, keys, {0, slots.size(), 0}, progress);
        CopyOrder(slots, 0, slots.size(), order);
        return order;
    }
    slots = Parted(slots, *pivot, below, half);
    const std::size_t first = below[0] + below[1];
    RunOnTwoThreads(
        [&] {
            SortPart(slots, keys, {first, slots.size(), 0}, progress);
            CopyOrder(slots, first, slots.size(), order);
        },
        [&] {
            SortPart(slots, keys, {0, first, 0}, progress);
            CopyOrder(slots, 0, first, order);
        });
    return order;
}
