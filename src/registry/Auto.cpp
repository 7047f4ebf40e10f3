#include "registry/Auto.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "registry/CaseMap.h"

namespace {

constexpr char kShortLengths = 0;
constexpr char kLongLengths = 1;

bool IsStripped(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::size_t LengthBytes(char tag) {
    return tag == kShortLengths ? 1 : 4;
}

std::size_t ReadLength(const char* block, int field) {
    const std::size_t width = LengthBytes(block[0]);
    const char* at = block + 1 + width * static_cast<std::size_t>(field);
    if (width == 1) {
        return static_cast<unsigned char>(*at);
    }
    std::uint32_t length = 0;
    std::memcpy(&length, at, sizeof length);
    return length;
}

}  // namespace

std::string CapitalizeWords(std::string_view input) {
    while (!input.empty() && IsStripped(input.front())) {
        input.remove_prefix(1);
    }
    while (!input.empty() && IsStripped(input.back())) {
        input.remove_suffix(1);
    }
    std::string result(input);
    bool startsWord = true;
    for (char& c : result) {
        c = startsWord ? UpperChar(c) : LowerChar(c);
        startsWord = c == ' ';
    }
    return result;
}

std::string NormalizeValue(TField field, std::string_view value) {
    switch (field) {
        case TField::Model:
        case TField::Number:
            return UpperCase(value);
        case TField::Region:
        case TField::Tex:
            return std::string(value);
        case TField::Color:
        case TField::Surname:
        case TField::Name:
        case TField::Adress:
            break;
    }
    return CapitalizeWords(value);
}

TAuto::TAuto(const TAuto& other) : fingerprints_(other.fingerprints_) {
    if (other.block_) {
        const std::size_t size = other.HeapBytes();
        block_ = std::make_unique_for_overwrite<char[]>(size);
        std::memcpy(block_.get(), other.block_.get(), size);
    }
}

TAuto& TAuto::operator=(const TAuto& other) {
    if (this != &other) {
        TAuto copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// A moved-from entry reads empty everywhere, fingerprints included.
TAuto::TAuto(TAuto&& other) noexcept
    : block_(std::move(other.block_)), fingerprints_(std::exchange(other.fingerprints_, {})) {}

TAuto& TAuto::operator=(TAuto&& other) noexcept {
    block_ = std::move(other.block_);
    fingerprints_ = std::exchange(other.fingerprints_, {});
    return *this;
}

std::string_view TAuto::View(TField field) const {
    if (!block_) {
        return {};
    }
    const char* block = block_.get();
    const auto index = static_cast<int>(field);
    std::size_t offset = 1 + LengthBytes(block[0]) * kFieldCount;
    for (int i = 0; i < index; ++i) {
        offset += ReadLength(block, i);
    }
    return {block + offset, ReadLength(block, index)};
}

std::size_t TAuto::HeapBytes() const {
    if (!block_) {
        return 0;
    }
    std::size_t size = 1 + LengthBytes(block_[0]) * kFieldCount;
    for (int i = 0; i < kFieldCount; ++i) {
        size += ReadLength(block_.get(), i);
    }
    return size;
}

void TAuto::Write(TField field, std::string_view value) {
    if (value.empty()) {
        return;
    }
    const std::string normalized = NormalizeValue(field, value);
    std::array<std::string_view, kFieldCount> stored;
    for (int i = 0; i < kFieldCount; ++i) {
        stored[i] = View(static_cast<TField>(i));
    }
    stored[static_cast<int>(field)] = normalized;
    Store(stored);
}

void TAuto::WriteAll(const TValueViews& values) {
    std::array<std::string, kFieldCount> normalized;
    std::array<std::string_view, kFieldCount> stored;
    for (int i = 0; i < kFieldCount; ++i) {
        const auto field = static_cast<TField>(i);
        if (values[i].empty()) {
            stored[i] = View(field);
        } else {
            normalized[i] = NormalizeValue(field, values[i]);
            stored[i] = normalized[i];
        }
    }
    Store(stored);
}

void TAuto::Store(const std::array<std::string_view, kFieldCount>& stored) {
    std::size_t textBytes = 0;
    std::size_t longest = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        textBytes += stored[i].size();
        longest = std::max(longest, stored[i].size());
        fingerprints_[i] = ValueFingerprint(stored[i]);
    }
    if (textBytes == 0) {
        block_.reset();
        return;
    }
    const char tag = longest <= 0xFF ? kShortLengths : kLongLengths;
    const std::size_t width = LengthBytes(tag);
    auto block = std::make_unique_for_overwrite<char[]>(1 + width * kFieldCount + textBytes);
    block[0] = tag;
    char* text = block.get() + 1 + width * kFieldCount;
    for (int i = 0; i < kFieldCount; ++i) {
        char* lengthAt = block.get() + 1 + width * static_cast<std::size_t>(i);
        if (width == 1) {
            *lengthAt = static_cast<char>(stored[i].size());
        } else {
            const auto length = static_cast<std::uint32_t>(stored[i].size());
            std::memcpy(lengthAt, &length, sizeof length);
        }
        if (!stored[i].empty()) {
            std::memcpy(text, stored[i].data(), stored[i].size());
        }
        text += stored[i].size();
    }
    block_ = std::move(block);
}
