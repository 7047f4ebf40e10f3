#include "registry/RadixSort.h"

#include <algorithm>
#include <array>
#include <cstddef>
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

void LoadWindow(SortSlot& slot, std::string_view key, std::size_t offset) {
    const std::string_view window = key.substr(std::min(offset, key.size()));
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < kWindow; ++i) {
        prefix = (prefix << 8) | (i < window.size() ? static_cast<unsigned char>(window[i]) : 0U);
    }
    slot.prefix = prefix;
    slot.rest = static_cast<std::uint32_t>(std::min(window.size(), kWindow + 1));
}

// Byte `digit` of a slot's sort value, from the least significant: 0 is `rest`, 1 to 8 the
// bytes of the prefix from its last to its first.
unsigned Digit(const SortSlot& slot, int digit) {
    return digit == 0 ? slot.rest : static_cast<unsigned>(slot.prefix >> (8 * (digit - 1))) & 0xFFU;
}

// A stable least-significant-digit radix sort by (prefix, rest): nine linear passes instead of
// the log2(n) passes of a merge sort, and none for a digit that every slot shares.
void RadixSort(SortSlot* first, SortSlot* last, std::vector<SortSlot>& buffer) {
    constexpr int kDigits = 9;
    const auto size = static_cast<std::size_t>(last - first);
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
              SortRun whole) {
    std::vector<SortRun> runs{whole};
    std::vector<SortSlot> buffer;
    while (!runs.empty()) {
        const SortRun run = runs.back();
        runs.pop_back();
        if (run.offset > 0) {
            for (std::size_t i = run.begin; i < run.end; ++i) {
                LoadWindow(slots[i], keys[slots[i].index], run.offset);
            }
        }
        if (run.end - run.begin >= kRadixRun) {
            RadixSort(slots.data() + run.begin, slots.data() + run.end, buffer);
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
            }
            first = last;
        }
    }
}

// From this size on, the keys are sorted in two parts on two threads.
constexpr std::size_t kSplitRun = 1 << 16;

// Moves the slots whose first two bytes read below the value that splits them most evenly
// in front of the others, keeping the order within each part, and returns how many there
// are: every key of the first part is smaller than every key of the second. Zero when no
// value splits them.
std::size_t SplitInTwo(std::vector<SortSlot>& slots) {
    std::vector<std::size_t> counts(std::size_t{1} << 16);
    for (const SortSlot& slot : slots) {
        ++counts[slot.prefix >> 48];
    }
    std::size_t below = 0;
    std::size_t split = 0;
    while (split < counts.size() && below + counts[split] <= slots.size() / 2) {
        below += counts[split++];
    }
    if (below == 0) {
        below = counts[split++];
    }
    if (below == slots.size()) {
        return 0;
    }
    std::vector<SortSlot> parted(slots.size());
    std::size_t low = 0;
    std::size_t high = below;
    for (const SortSlot& slot : slots) {
        parted[(slot.prefix >> 48) < split ? low++ : high++] = slot;
    }
    slots = std::move(parted);
    return below;
}

}  // namespace

std::vector<std::uint32_t> StableByteOrder(const std::vector<std::string_view>& keys) {
    std::vector<SortSlot> slots(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        LoadWindow(slots[i], keys[i], 0);
        slots[i].index = static_cast<std::uint32_t>(i);
    }
    const std::size_t below = slots.size() >= kSplitRun ? SplitInTwo(slots) : 0;
    if (below > 0) {
        RunOnTwoThreads(
            [&slots, &keys, below] {
                SortPart(slots, keys, {0, below, 0});
            },
            [&slots, &keys, below] {
                SortPart(slots, keys, {below, slots.size(), 0});
            });
    } else {
        SortPart(slots, keys, {0, slots.size(), 0});
    }
    std::vector<std::uint32_t> order(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        order[i] = slots[i].index;
    }
    return order;
}
