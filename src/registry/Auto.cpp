/*
 * Normalises field values and keeps an entry's eight texts in one heap block, with a one-byte
 * fingerprint of each beside it. A write first reduces the new value to its kept part, then hands
 * Store a full set of eight sources and a mask of the fields still to be normalised. Store builds
 * a fresh block from them, takes the fingerprints of the stored text and swaps the block in. The
 * free functions apply the field rules to loose text, without an entry.
 */
#include "registry/Auto.h"

#include <cstring>
#include <utility>

#include "registry/CaseMap.h"
#include "registry/EntryBlock.h"
#include "registry/ShortCopy.h"

namespace {

// The cast matters where char is signed: Windows-1251 letters, bytes from 128 up, would turn
// negative and be stripped as if they were control characters.
bool IsStripped(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view StrippedEnd(std::string_view input) {
    while (!input.empty() && IsStripped(input.back())) {
        input.remove_suffix(1);
    }
    return input;
}

std::string_view Stripped(std::string_view input) {
    while (!input.empty() && IsStripped(input.front())) {
        input.remove_prefix(1);
    }
    return StrippedEnd(input);
}

bool IsCapitalized(TField field) {
    return field == TField::Color || field == TField::Surname || field == TField::Name ||
           field == TField::Adress;
}

std::array<std::uint8_t, kFieldCount> Fingerprints(const TValueViews& values) {
    std::array<std::uint8_t, kFieldCount> fingerprints{};
    for (int i = 0; i < kFieldCount; ++i) {
        fingerprints[i] = ValueFingerprint(values[i]);
    }
    return fingerprints;
}

}  // namespace

// A capitalised value is stripped at its start, so a prefix of it needs no strip there; a
// second pass of the case mapping changes nothing, so its letters are right too.
static_assert(casemap::MapsOnce(), "a second upper- or lower-casing must change nothing");

std::string CapitalizeWords(std::string_view input) {
    std::string result;
    CapitalizeWordsInto(input, result);
    return result;
}

void CapitalizeWordsInto(std::string_view input, std::string& out) {
    const std::string_view kept = Stripped(input);
    // `input` must not view `out`, because the resize may move or cut the bytes that `kept` still
    // points to.
    out.resize(kept.size());
    CapitalizeInto(kept, out.data());
}

std::string_view KeptPart(TField field, std::string_view value) {
    return IsCapitalized(field) ? Stripped(value) : value;
}

// Expects what KeptPart returned, since nothing is stripped here. Region and Tex are copied
// unchanged.
void NormalizeInto(TField field, std::string_view kept, char* out) {
    if (IsCapitalized(field)) {
        CapitalizeInto(kept, out);
    } else if (field == TField::Model || field == TField::Number) {
        UpperCaseInto(kept, out);
    } else {
        CopyShort(out, kept.data(), kept.size());
    }
}

std::string NormalizeValue(TField field, std::string_view value) {
    const std::string_view kept = KeptPart(field, value);
    std::string result(kept.size(), '\0');
    NormalizeInto(field, kept, result.data());
    return result;
}

std::string_view NormalFormOfPrefix(TField field, std::string_view prefix) {
    // Cutting "Red Car" after four characters leaves "Red ", which becomes "Red", the form a
    // written value would have.
    return IsCapitalized(field) ? StrippedEnd(prefix) : prefix;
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
        // The copy is made first, so a failed allocation leaves this entry as it was.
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
    return block_ ? entryblock::View(block_.get(), field) : std::string_view{};
}

std::size_t TAuto::HeapBytes() const {
    return block_ ? entryblock::BytesOf(block_.get()) : 0;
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
    // A value of blanks passes the empty check above, yet its kept part is empty in a capitalised
    // field, so writing two blanks to Color clears it.
    sources[index] = KeptPart(field, value);
    // Marks just the written field, for example Region (3) as 8; the other seven are already
    // normalised and are carried over as stored.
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
            // Bit i stands for field i, so new text for Model (0) and Number (2) alone gives 1 + 4
            // = 5.
            normalize |= 1U << i;
        }
    }
    Store(sources, static_cast<std::uint8_t>(normalize));
}

// Builds the new block from the sources before it replaces the old one, which sources may
// point into.
void TAuto::Store(const TValueViews& sources, std::uint8_t normalize) {
    std::size_t textBytes = 0;
    for (const std::string_view source : sources) {
        textBytes += source.size();
    }
    // Without any text there is no block, and the zero fingerprints match those ValueFingerprint
    // gives for empty values.
    if (textBytes == 0) {
        block_.reset();
        fingerprints_ = {};
        return;
    }
    // If this allocation throws, the entry still has its old block and fingerprints.
    auto block = std::make_unique_for_overwrite<char[]>(entryblock::Size(sources));
    const TValueViews stored = entryblock::Write(block.get(), sources, normalize);
    // Taken from the stored text, not the sources, because Holds and MayHold compare against the
    // normalised form.
    fingerprints_ = Fingerprints(stored);
    block_ = std::move(block);
}
