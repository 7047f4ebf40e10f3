#include "registry/AutoArray.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

namespace {

// All fingerprints first: most entries fail there, before their text is read.
bool EntryMatches(const TAuto& entry, const TValueViews& criteria) {
    for (int i = 0; i < kFieldCount; ++i) {
        if (!criteria[i].empty() && !entry.MayHold(static_cast<TField>(i), criteria[i])) {
            return false;
        }
    }
    for (int i = 0; i < kFieldCount; ++i) {
        if (!criteria[i].empty() && entry.View(static_cast<TField>(i)) != criteria[i]) {
            return false;
        }
    }
    return true;
}

std::optional<TField> SortField(std::int32_t key) {
    switch (key) {
        case 1:
            return TField::Model;
        case 2:
            return TField::Number;
        case 3:
            return TField::Tex;
        case 4:
            return TField::Surname;
        default:
            return std::nullopt;
    }
}

// One entry while it is being sorted: an eight-byte window of its key as a big-endian number
// (zero bytes past the key's end), and how many bytes of the key remain from the window's
// start, capped at 9 ("more than the window"). Comparing (prefix, rest) orders keys by
// unsigned bytes as far as the window reaches: of two keys whose windows read the same, the
// one ending sooner is a prefix of the other. Only keys that both run past the window still
// tie, and they are told apart by the next window.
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

}  // namespace

void Torvel::Add(const TValueViews& values) {
    TAuto entry;
    entry.WriteAll(values);
    entries_.push_back(std::move(entry));
}

void Torvel::Add(std::string_view model, std::string_view color, std::string_view number,
                 std::string_view region, std::string_view tex, std::string_view surname,
                 std::string_view name, std::string_view adress) {
    Add(TValueViews{model, color, number, region, tex, surname, name, adress});
}

void Torvel::Delete(std::int32_t n) {
    if (n >= 1 && n <= Count()) {
        entries_.erase(entries_.begin() + (n - 1));
    }
}

void Torvel::RowText(std::int32_t index, std::string& text) const {
    if (!IsIndex(index)) {
        return;
    }
    text = std::to_string(index + 1);
    for (int i = 0; i < kFieldCount; ++i) {
        text += '\n';
        text += entries_[index].View(static_cast<TField>(i));
    }
}

std::string Torvel::Get(std::int32_t index, TField field) const {
    return std::string(View(index, field));
}

void Torvel::Set(std::int32_t index, TField field, std::string_view value) {
    if (IsIndex(index)) {
        entries_[index].Write(field, value);
    }
}

std::string_view Torvel::View(std::int32_t index, TField field) const {
    return IsIndex(index) ? entries_[index].View(field) : std::string_view{};
}

bool Torvel::Matches(std::int32_t index, const TValueViews& criteria) const {
    return IsIndex(index) && EntryMatches(entries_[index], criteria);
}

std::vector<std::int32_t> Torvel::Find(const TValueViews& criteria) const {
    std::vector<std::int32_t> found;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (EntryMatches(entries_[i], criteria)) {
            found.push_back(static_cast<std::int32_t>(i));
        }
    }
    return found;
}

void Torvel::SortBy(std::int32_t key) {
    const auto field = SortField(key);
    if (!field || entries_.size() < 2) {
        return;
    }
    // The first two windows of every key are read in one visit to its entry, while the entry
    // is in the cache: most keys that tie on their first eight bytes differ in the next eight.
    std::vector<SortSlot> slots(entries_.size());
    std::vector<SortSlot> second(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::string_view text = entries_[i].View(*field);
        LoadWindow(slots[i], text, 0);
        LoadWindow(second[i], text, kWindow);
        slots[i].index = static_cast<std::uint32_t>(i);
    }
    // A stable sort of each run by its window keeps equal keys in their order; runs that tie
    // on a whole window go on to the next one.
    std::vector<SortRun> runs{{0, slots.size(), 0}};
    std::vector<SortSlot> buffer;
    while (!runs.empty()) {
        const SortRun run = runs.back();
        runs.pop_back();
        for (std::size_t i = run.begin; i < run.end; ++i) {
            SortSlot& slot = slots[i];
            if (run.offset == kWindow) {
                slot.prefix = second[slot.index].prefix;
                slot.rest = second[slot.index].rest;
            } else if (run.offset > kWindow) {
                LoadWindow(slot, entries_[slot.index].View(*field), run.offset);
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
    std::vector<TAuto> sorted;
    sorted.reserve(entries_.size());
    for (const SortSlot& slot : slots) {
        sorted.push_back(std::move(entries_[slot.index]));
    }
    entries_ = std::move(sorted);
}

std::size_t Torvel::MemoryBytes() const {
    std::size_t bytes = entries_.capacity() * sizeof(TAuto);
    for (const TAuto& entry : entries_) {
        bytes += entry.HeapBytes();
    }
    return bytes;
}
