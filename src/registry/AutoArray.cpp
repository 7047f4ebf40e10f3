/*
 * Keeps the vehicle entries in two buffers: text_ holds the blocks of values, slots_ one slot per
 * entry, in register order. Values written to an entry go through WriteBlock, which puts a block
 * at the end of the text and returns the slot that its caller then appends, inserts or writes over
 * the old one. Searches compare the slots' fingerprints and read text only where those agree;
 * sorts work out an order of indices and rearrange slots alone. Changes raise the revision or
 * renew the register number, which is how slots gathered earlier are known to be stale.
 */
#include "registry/AutoArray.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "registry/EntryBlock.h"
#include "registry/RadixSort.h"
#include "registry/ShortCopy.h"
#include "registry/TwoThreads.h"

namespace {

// Blocks start at even offsets, so that a four-byte slot reaches eight gigabytes of text.
constexpr std::size_t kTextUnit = 2;
constexpr std::size_t kRefBytes = 4;
// Eight fields of six bits make 48 bits, just the six bytes a slot has left after its reference.
constexpr std::size_t kFingerprintBits = 6;
constexpr std::uint64_t kFingerprintMask = (1U << kFingerprintBits) - 1;
// A slot keeps the fingerprints as the low bytes of a uint64, copied to and from memory
// without the high ones: those bytes come first in memory only where the low byte does.
static_assert(std::endian::native == std::endian::little,
              "the slots' fingerprints need a little-endian machine");

// Six bits of the one-byte fingerprint, all eight of its bits folded in.
std::uint64_t SlotFingerprint(std::string_view value) {
    const unsigned fingerprint = ValueFingerprint(value);
    // The top two bits are folded onto the lowest two: 0xC5 ^ 3 is 0xC6, and its low six bits give
    // 6.
    return (fingerprint ^ (fingerprint >> kFingerprintBits)) & kFingerprintMask;
}

std::uint64_t FingerprintAt(std::uint64_t fingerprint, int field) {
    // Field 0 takes the lowest bits and field 7 bits 42 to 47, so the top two bytes stay zero.
    return fingerprint << (kFingerprintBits * static_cast<unsigned>(field));
}

// The fingerprint bits that the non-empty criteria fix, and their values.
TCriteriaPrint CriteriaPrint(const TValueViews& criteria) {
    // An empty criterion adds to neither part and so matches anything; with all eight empty both
    // stay 0 and every entry passes.
    TCriteriaPrint print;
    for (int i = 0; i < kFieldCount; ++i) {
        if (!criteria[i].empty()) {
            print.mask |= FingerprintAt(kFingerprintMask, i);
            print.wanted |= FingerprintAt(SlotFingerprint(criteria[i]), i);
        }
    }
    return print;
}

bool Overlaps(std::string_view value, const TMappedBuffer& buffer) {
    // Looking at the first byte is enough, since a view into the text starts inside it. Empty
    // values have no bytes that a move could lose.
    return !value.empty() && value.data() >= buffer.Data() &&
           value.data() < buffer.Data() + buffer.Size();
}

}  // namespace

// register_ and revision_ are not copied: their initialisers give the copy a number of its own and
// a count from 0.
Torvel::Torvel(const Torvel& other) : text_(other.text_), slots_(other.slots_) {}

Torvel& Torvel::operator=(const Torvel& other) {
    if (this != &other) {
        text_ = other.text_;
        slots_ = other.slots_;
        register_ = NewRegister();
    }
    return *this;
}

Torvel::Torvel(Torvel&& other) noexcept
    : text_(std::move(other.text_)), slots_(std::move(other.slots_)) {
    // The slots have left `other`, so an order gathered from it earlier must no longer match it.
    other.register_ = NewRegister();
}

Torvel& Torvel::operator=(Torvel&& other) noexcept {
    text_ = std::move(other.text_);
    slots_ = std::move(other.slots_);
    register_ = NewRegister();
    other.register_ = NewRegister();
    return *this;
}

std::uint64_t Torvel::NewRegister() {
    // Atomic, because registers may be made on several threads at once. The first number is 1, so
    // the 0 of a TGatheredOrder that was never filled matches no register.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

void Torvel::Add(const TValueViews& values) {
    TValueViews kept;
    unsigned normalize = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        if (!values[i].empty()) {
            kept[i] = KeptPart(static_cast<TField>(i), values[i]);
            // Bit i stands for field i. An empty value leaves its bit clear, having nothing to
            // normalise.
            normalize |= 1U << i;
        }
    }
    Append(kept, static_cast<std::uint8_t>(normalize));
}

void Torvel::Add(std::string_view model, std::string_view color, std::string_view number,
                 std::string_view region, std::string_view tex, std::string_view surname,
                 std::string_view name, std::string_view adress) {
    Add(TValueViews{model, color, number, region, tex, surname, name, adress});
}

void Torvel::AddNormal(const TValueViews& values, std::uint8_t normalize) {
    Append(values, normalize);
}

void Torvel::AddRoomyNormal(const TValueViews& values, std::uint8_t normalize) {
    // Skips NewBlock's check for overlap, so a value lying in this register's own text would be
    // read after the text may have moved.
    const auto slot = WriteBlock(values, normalize, true);
    std::memcpy(slots_.Extend(kSlotBytes), slot.data(), kSlotBytes);
    Changed();
}

void Torvel::Append(const Torvel& entries) {
    // The other text lands behind this one, so its references all shift by this text's size in
    // units: behind 100 bytes, reference 7 becomes 57. Blocks are padded to whole units, which
    // keeps the division exact.
    const std::size_t base = text_.Size() / kTextUnit;
    // Checked before anything changes, and against the end of the joined text, so no shifted
    // reference can overflow its four bytes.
    if (base + entries.text_.Size() / kTextUnit > UINT32_MAX) {
        throw std::bad_alloc();
    }
    if (entries.text_.Size() > 0) {
        std::memcpy(text_.Extend(entries.text_.Size()), entries.text_.Data(), entries.text_.Size());
    }
    const std::size_t bytes = entries.slots_.Size();
    char* const to = slots_.Extend(bytes);
    const char* const from = entries.slots_.Data();
    for (std::size_t at = 0; at < bytes; at += kSlotBytes) {
        std::uint32_t ref = 0;
        std::memcpy(&ref, from + at, kRefBytes);
        ref += static_cast<std::uint32_t>(base);
        std::memcpy(to + at, &ref, kRefBytes);
        // The fingerprints depend on the values alone and are copied as they are.
        std::memcpy(to + at + kRefBytes, from + at + kRefBytes, kSlotBytes - kRefBytes);
    }
    Changed();
}

void Torvel::Clear() {
    text_.Truncate(0);
    slots_.Truncate(0);
    Changed();
}

void Torvel::Append(const TValueViews& values, std::uint8_t normalize) {
    // The block comes before the slot: if making it throws, no slot refers to a block that was
    // never written.
    const auto slot = NewBlock(values, normalize);
    std::memcpy(slots_.Extend(kSlotBytes), slot.data(), kSlotBytes);
    Changed();
}

// Does not check the index; Put and Set do. Only the slot is overwritten, and the old block stays
// in the text unused.
void Torvel::Replace(std::int32_t index, const TValueViews& values, std::uint8_t normalize) {
    const auto slot = NewBlock(values, normalize);
    std::memcpy(slots_.Data() + static_cast<std::size_t>(index) * kSlotBytes, slot.data(),
                kSlotBytes);
    Changed();
}

std::array<char, Torvel::kSlotBytes> Torvel::NewBlock(const TValueViews& values,
                                                      std::uint8_t normalize) {
    // Growing the text may move it, so values read from it are copied out first. Only then:
    // a copy of the views, read back at once, waits on their stores on every entry.
    const bool overlaps = std::any_of(values.begin(), values.end(),
                                      [this](std::string_view v) { return Overlaps(v, text_); });
    if (overlaps) {
        std::string copies;
        for (const std::string_view v : values) {
            copies += v;
        }
        // The views are cut only once `copies` is complete, since appending could move its memory
        // too. Values of 3, 0 and 5 bytes start at 0, 3 and 3.
        TValueViews sources;
        std::size_t at = 0;
        for (int i = 0; i < kFieldCount; ++i) {
            sources[i] = std::string_view(copies).substr(at, values[i].size());
            at += values[i].size();
        }
        return WriteBlock(sources, normalize, false);
    }
    return WriteBlock(values, normalize, false);
}

std::array<char, Torvel::kSlotBytes> Torvel::WriteBlock(const TValueViews& sources,
                                                        std::uint8_t normalize, bool roomy) {
    // The block will start where the text ends now, so this must be read before the text is
    // extended.
    const std::size_t ref = text_.Size() / kTextUnit;
    if (ref > UINT32_MAX) {
        throw std::bad_alloc();
    }
    const std::size_t size = entryblock::Size(sources);
    // Rounds up to whole units, so that the next block starts at an even offset too: 37 bytes take
    // 38, 36 stay 36.
    const std::size_t bytes = (size + kTextUnit - 1) / kTextUnit * kTextUnit;
    char* block =
        roomy ? text_.ExtendWithSlack(bytes, entryblock::kRoomySlack) : text_.Extend(bytes);
    const TValueViews stored = roomy ? entryblock::WriteRoomy(block, sources, normalize)
                                     : entryblock::Write(block, sources, normalize);

    // Taken from the stored values, not the sources: normalising may have changed them, and a
    // search compares with what is stored.
    std::uint64_t fingerprints = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        fingerprints |= FingerprintAt(SlotFingerprint(stored[i]), i);
    }
    std::array<char, kSlotBytes> slot;
    const auto ref32 = static_cast<std::uint32_t>(ref);
    std::memcpy(slot.data(), &ref32, kRefBytes);
    std::memcpy(slot.data() + kRefBytes, &fingerprints, kSlotBytes - kRefBytes);
    return slot;
}

// Does not check the index. The pointer holds only until the text next grows, which may move it.
const char* Torvel::Block(std::int32_t index) const {
    std::uint32_t ref = 0;
    std::memcpy(&ref, slots_.Data() + static_cast<std::size_t>(index) * kSlotBytes, kRefBytes);
    return text_.Data() + std::size_t{ref} * kTextUnit;
}

std::uint64_t Torvel::Fingerprints(std::int32_t index) const {
    static_assert(kSlotBytes - kRefBytes == 6);
    return ReadSixBytes(slots_.Data() + static_cast<std::size_t>(index) * kSlotBytes + kRefBytes);
}

void Torvel::Insert(std::int32_t index, const TValueViews& values) {
    if (index < 0 || index > Count()) {
        return;
    }
    // The block goes to the end of the text whatever the index; only the slots from there on move
    // up. An index equal to Count() appends.
    const auto slot = NewBlock(values, 0);
    std::memcpy(slots_.Insert(static_cast<std::size_t>(index) * kSlotBytes, kSlotBytes),
                slot.data(), kSlotBytes);
    Changed();
}

void Torvel::Put(std::int32_t index, const TValueViews& values) {
    if (IsIndex(index)) {
        Replace(index, values, 0);
    }
}

void Torvel::Delete(std::int32_t n) {
    if (n >= 1 && n <= Count()) {
        // Record n has slot n - 1. Its block stays in the text, unused.
        slots_.Erase(static_cast<std::size_t>(n - 1) * kSlotBytes, kSlotBytes);
        Changed();
    }
}

void Torvel::RowText(std::int32_t index, std::string& text) const {
    if (!IsIndex(index)) {
        return;
    }
    text = std::to_string(index + 1);
    for (const std::string_view value : Views(index)) {
        text += '\n';
        text += value;
    }
}

std::string Torvel::Get(std::int32_t index, TField field) const {
    return std::string(View(index, field));
}

void Torvel::Set(std::int32_t index, TField field, std::string_view value) {
    if (!IsIndex(index) || value.empty()) {
        return;
    }
    // The other seven sources are views into this register's own text, which NewBlock copies out
    // before the text grows. Only the written field's bit is set, so they are stored again byte
    // for byte.
    TValueViews sources = Views(index);
    const auto at = static_cast<int>(field);
    // A value of blanks alone passes the check for empty above, yet a capitalised field strips it
    // to nothing and so is cleared.
    sources[at] = KeptPart(field, value);
    Replace(index, sources, static_cast<std::uint8_t>(1U << at));
}

std::string_view Torvel::View(std::int32_t index, TField field) const {
    return IsIndex(index) ? entryblock::View(Block(index), field) : std::string_view{};
}

TValueViews Torvel::Views(std::int32_t index) const {
    return IsIndex(index) ? entryblock::Views(Block(index)) : TValueViews{};
}

bool Torvel::Matches(std::int32_t index, const TValueViews& criteria) const {
    return IsIndex(index) && EntryMatches(index, criteria, CriteriaPrint(criteria));
}

std::vector<std::int32_t> Torvel::Find(const TValueViews& criteria) const {
    const TCriteriaPrint print = CriteriaPrint(criteria);
    std::vector<std::int32_t> found;
    for (std::int32_t i = 0; i < Count(); ++i) {
        if (EntryMatches(i, criteria, print)) {
            found.push_back(i);
        }
    }
    return found;
}

// All fingerprints first: most entries fail there, before their text is read.
bool Torvel::EntryMatches(std::int32_t index, const TValueViews& criteria,
                          const TCriteriaPrint& print) const {
    // Differing bits prove a mismatch, but equal ones prove nothing: a fingerprint has only 64
    // values, so the text still has to be compared.
    if ((Fingerprints(index) & print.mask) != print.wanted) {
        return false;
    }
    const TValueViews values = Views(index);
    for (int i = 0; i < kFieldCount; ++i) {
        if (!criteria[i].empty() && values[i] != criteria[i]) {
            return false;
        }
    }
    return true;
}

void Torvel::SortBy(TSortKey key) {
    const std::vector<std::uint32_t> order = SortOrder(key);
    if (!order.empty()) {
        Reorder(order);
    }
}

std::vector<std::uint32_t> Torvel::SortOrder(TSortKey key, const TSortReport& report) const {
    const TSortKeyInfo* sortKey = FindSortKey(key);
    if (sortKey == nullptr) {
        return {};
    }
    const TField field = sortKey->field;
    // The keys are views into the text, so the register must not change until the sort has
    // returned.
    std::vector<std::string_view> keys(static_cast<std::size_t>(Count()));
    RunOverParts(keys.size(), [this, &keys, field](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            // Requests past the last entry are dropped by Prefetch's own index check.
            Prefetch(static_cast<std::int32_t>(i + kPrefetchAhead));
            keys[i] = View(static_cast<std::int32_t>(i), field);
        }
    });
    return StableByteOrder(keys, report);
}

bool Torvel::IsOrder(const std::vector<std::uint32_t>& order) const {
    if (order.size() != static_cast<std::size_t>(Count())) {
        return false;
    }
    // With the length right, every index in range and none seen twice, none can be missing either:
    // {2, 0, 1} passes, {0, 0, 1} fails at its second 0.
    std::vector<bool> seen(order.size());
    for (const std::uint32_t index : order) {
        if (index >= order.size() || seen[index]) {
            return false;
        }
        seen[index] = true;
    }
    return true;
}

bool Torvel::Reorder(const std::vector<std::uint32_t>& order) {
    if (!IsOrder(order)) {
        return false;
    }
    slots_ = SlotsInOrder(order);
    Changed();
    return true;
}

TGatheredOrder Torvel::Gather(std::vector<std::uint32_t> order) const {
    TGatheredOrder gathered;
    // The stamp says which register, in which state, the slots belong to. The register must not be
    // written while this runs.
    gathered.register_ = register_;
    gathered.revision_ = revision_;
    gathered.order_ = std::move(order);
    gathered.whole_ = IsOrder(gathered.order_);
    if (gathered.whole_) {
        gathered.slots_ = SlotsInOrder(gathered.order_);
    }
    return gathered;
}

bool Torvel::Reorder(TGatheredOrder&& gathered) {
    if (gathered.register_ != register_ || gathered.revision_ != revision_) {
        // The slots are stale, so the order is applied afresh to the entries as they are now. If
        // their number has changed, it is no permutation any more and nothing is moved.
        gathered = Gather(std::move(gathered.order_));
    }
    if (!gathered.whole_) {
        return false;
    }
    slots_ = std::move(gathered.slots_);
    Changed();
    return true;
}

// Does not check the order, so callers pass it through IsOrder first. The slots go to a new buffer
// because each source must stay readable until it is copied.
TMappedBuffer Torvel::SlotsInOrder(const std::vector<std::uint32_t>& order) const {
    TMappedBuffer moved;
    moved.Reserve(slots_.Size());
    char* const to = moved.Extend(slots_.Size());
    const char* const from = slots_.Data();
    RunOverParts(order.size(), [&order, to, from](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            // Each part writes only its own range of new slots, so the threads need no lock. With
            // order {2, 0, 1}, slot 0 gets bytes 20 to 29.
            std::memcpy(to + i * kSlotBytes, from + std::size_t{order[i]} * kSlotBytes, kSlotBytes);
        }
    });
    return moved;
}
