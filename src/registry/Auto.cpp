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

std::string_view Stripped(std::string_view input) {
    while (!input.empty() && IsStripped(input.front())) {
        input.remove_prefix(1);
    }
    while (!input.empty() && IsStripped(input.back())) {
        input.remove_suffix(1);
    }
    return input;
}

bool IsCapitalized(TField field) {
    return field == TField::Color || field == TField::Surname || field == TField::Name ||
           field == TField::Adress;
}

// The part of a written value that its field keeps; the rule maps it byte for byte.
std::string_view KeptPart(TField field, std::string_view value) {
    return IsCapitalized(field) ? Stripped(value) : value;
}

// One pass: a character after a blank (or the first) takes the capital, any other the small
// letter.
void CapitalizeInto(std::string_view kept, char* out) {
    bool startsWord = true;
    for (const char c : kept) {
        *out++ = startsWord ? UpperChar(c) : LowerChar(c);
        startsWord = c == ' ';
    }
}

// Writes the kept part of a value, normalised by its field's rule, to `out`.
void NormalizeInto(TField field, std::string_view kept, char* out) {
    if (IsCapitalized(field)) {
        CapitalizeInto(kept, out);
    } else if (field == TField::Model || field == TField::Number) {
        UpperCaseInto(kept, out);
    } else if (!kept.empty()) {
        std::memcpy(out, kept.data(), kept.size());
    }
}

}  // namespace

std::string CapitalizeWords(std::string_view input) {
    std::string result;
    CapitalizeWordsInto(input, result);
    return result;
}

void CapitalizeWordsInto(std::string_view input, std::string& out) {
    const std::string_view kept = Stripped(input);
    out.resize(kept.size());
    CapitalizeInto(kept, out.data());
}

std::string NormalizeValue(TField field, std::string_view value) {
    const std::string_view kept = KeptPart(field, value);
    std::string result(kept.size(), '\0');
    NormalizeInto(field, kept, result.data());
    return result;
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
    TValueViews sources;
    for (int i = 0; i < kFieldCount; ++i) {
        sources[i] = View(static_cast<TField>(i));
    }
    const auto index = static_cast<int>(field);
    sources[index] = KeptPart(field, value);
    Store(sources, static_cast<std::uint8_t>(1U << index));
}

void TAuto::WriteAll(const TValueViews& values) {
    TValueViews sources;
    unsigned normalize = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        const auto field = static_cast<TField>(i);
        if (values[i].empty()) {
            sources[i] = View(field);
        } else {
            sources[i] = KeptPart(field, values[i]);
            normalize |= 1U << i;
        }
    }
    Store(sources, static_cast<std::uint8_t>(normalize));
}

// Builds the new block from the sources before it replaces the old one, which sources may
// point into. Sources whose bit is set in `normalize` are written through their field's rule.
void TAuto::Store(const TValueViews& sources, std::uint8_t normalize) {
    std::size_t textBytes = 0;
    std::size_t longest = 0;
    for (const std::string_view source : sources) {
        textBytes += source.size();
        longest = std::max(longest, source.size());
    }
    if (textBytes == 0) {
        block_.reset();
        fingerprints_ = {};
        return;
    }
    const char tag = longest <= 0xFF ? kShortLengths : kLongLengths;
    const std::size_t width = LengthBytes(tag);
    auto block = std::make_unique_for_overwrite<char[]>(1 + width * kFieldCount + textBytes);
    block[0] = tag;
    char* text = block.get() + 1 + width * kFieldCount;
    for (int i = 0; i < kFieldCount; ++i) {
        const std::string_view source = sources[i];
        char* lengthAt = block.get() + 1 + width * static_cast<std::size_t>(i);
        if (width == 1) {
            *lengthAt = static_cast<char>(source.size());
        } else {
            const auto length = static_cast<std::uint32_t>(source.size());
            std::memcpy(lengthAt, &length, sizeof length);
        }
        if ((normalize >> i) & 1U) {
            NormalizeInto(static_cast<TField>(i), source, text);
        } else if (!source.empty()) {
            std::memcpy(text, source.data(), source.size());
        }
        fingerprints_[i] = ValueFingerprint({text, source.size()});
        text += source.size();
    }
    block_ = std::move(block);
}
