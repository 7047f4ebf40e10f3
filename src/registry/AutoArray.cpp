#include "registry/AutoArray.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace {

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

// The first eight bytes of a key as a big-endian number, so that most comparisons are one
// integer compare; equal prefixes fall back to the whole text.
std::uint64_t KeyPrefix(std::string_view key) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        prefix <<= 8;
        if (i < key.size()) {
            prefix |= static_cast<unsigned char>(key[i]);
        }
    }
    return prefix;
}

struct SortSlot {
    std::uint64_t prefix;
    std::uint32_t index;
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
    if (IsIndex(n - 1)) {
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
    if (!IsIndex(index)) {
        return false;
    }
    const TAuto& entry = entries_[index];
    for (int i = 0; i < kFieldCount; ++i) {
        if (!criteria[i].empty() && entry.View(static_cast<TField>(i)) != criteria[i]) {
            return false;
        }
    }
    return true;
}

void Torvel::SortBy(std::int32_t key) {
    const auto field = SortField(key);
    if (!field || entries_.size() < 2) {
        return;
    }
    std::vector<SortSlot> slots(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        slots[i] = {KeyPrefix(entries_[i].View(*field)), static_cast<std::uint32_t>(i)};
    }
    // std::string_view compares through char_traits<char>, which orders bytes as unsigned.
    std::stable_sort(slots.begin(), slots.end(), [&](const SortSlot& a, const SortSlot& b) {
        if (a.prefix != b.prefix) {
            return a.prefix < b.prefix;
        }
        return entries_[a.index].View(*field) < entries_[b.index].View(*field);
    });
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
