#include "files/JournalFormat.h"

#include <array>
#include <cstring>

#include "registry/ShortCopy.h"
#include "registry/TwoThreads.h"

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace {

constexpr std::size_t kRecordHead = 8;  // length and checksum
constexpr std::size_t kHeaderChecked = kJournalHeaderSize - 4;
// A Delete or a Sort: kind and number.
constexpr std::size_t kShortestRecord = kRecordHead + 5;
// A change with the longest values a record of "typefile" holds; only a Reorder, with its
// four bytes an entry, is longer.
constexpr std::size_t kLongestPayload = 5 + kFieldCount * (4 + 255);
// A value of an Append's rows: no list value that is longer is taken.
constexpr std::size_t kLongestValue = 255;
// An Append's entry of eight empty values.
constexpr std::size_t kShortestRowBytes = kFieldCount * 4;
// The kind byte of the restore, beyond every change's.
constexpr std::uint8_t kRestoreKind = 128;

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ ((crc & 1U) != 0 ? 0x82F63B78U : 0U);
        }
        table[i] = crc;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

#if defined(__x86_64__)
// The processor's own CRC-32C, eight bytes a step: a list of a million entries makes a record
// of some 80 MB, which a byte at a time takes most of a second to check.
__attribute__((target("sse4.2"))) std::uint32_t Crc32cByInstruction(std::string_view bytes,
                                                                    std::uint32_t crc) {
    std::uint64_t wide = crc;
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, 8);
        wide = _mm_crc32_u64(wide, word);
    }
    crc = static_cast<std::uint32_t>(wide);
    for (; at < bytes.size(); ++at) {
        crc = _mm_crc32_u8(crc, static_cast<unsigned char>(bytes[at]));
    }
    return crc;
}
#endif

template <typename T>
void Put(std::string& out, T value) {
    // The lowest byte goes first whatever the machine's byte order, and a negative number keeps
    // its two's complement: an int32 of -2 becomes FE FF FF FF.
    auto bits = static_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out += static_cast<char>(bits & 0xFFU);
        bits >>= 8;
    }
}

// Takes numbers and texts off the front of the bytes; any read past the end fails the
// reader for good.
class TByteReader {
public:
    explicit TByteReader(std::string_view bytes) : bytes_(bytes) {}

    template <typename T>
    T Take() {
        if (!Have(sizeof(T))) {
            return T{};
        }
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            bits |= std::uint64_t{static_cast<unsigned char>(bytes_[i])} << (8 * i);
        }
        bytes_.remove_prefix(sizeof(T));
        return static_cast<T>(bits);
    }

    std::string_view TakeBytes(std::size_t size) {
        if (!Have(size)) {
            return {};
        }
        const std::string_view taken = bytes_.substr(0, size);
        bytes_.remove_prefix(size);
        return taken;
    }

    bool Ok() const { return ok_; }
    std::size_t Left() const { return ok_ ? bytes_.size() : 0; }
    bool AtEnd() const { return ok_ && bytes_.empty(); }

private:
    bool Have(std::size_t size) {
        // Once false, ok_ stays false, even for a later read that would fit, so callers may take
        // several fields and check once at the end.
        ok_ = ok_ && bytes_.size() >= size;
        return ok_;
    }

    std::string_view bytes_;
    bool ok_ = true;
};

// The checksum runs over the ordinal's eight bytes and then the payload, so an intact record that
// is repeated, moved or follows a lost one fails at its new place.
std::uint32_t RecordCrc(std::string_view payload, std::uint64_t ordinal) {
    std::string position;
    Put(position, ordinal);
    return Crc32c(payload, Crc32c(position));
}

std::string Record(const std::string& payload, std::uint64_t ordinal) {
    std::string out;
    out.reserve(kRecordHead + payload.size());
    Put(out, static_cast<std::uint32_t>(payload.size()));
    Put(out, RecordCrc(payload, ordinal));
    out += payload;
    return out;
}

// The rows of an Append: `count` entries of eight values, each no longer than a record of
// "typefile" could hold a value. The count must fit the bytes before anything is reserved.
bool DecodeRows(TByteReader& in, std::int32_t count, TEntryRows& rows) {
    if (count < 0 || in.Left() / kShortestRowBytes < static_cast<std::size_t>(count)) {
        return false;
    }
    rows.Reserve(static_cast<std::size_t>(count), 0);
    TValueViews values;
    for (std::int32_t entry = 0; entry < count; ++entry) {
        for (std::string_view& value : values) {
            const auto length = in.Take<std::uint32_t>();
            if (length > kLongestValue) {
                return false;
            }
            value = in.TakeBytes(length);
        }
        if (!in.Ok()) {
            return false;
        }
        rows.Push(values);
    }
    return true;
}

void DecodeValues(TByteReader& in, TChange::TValues& values) {
    for (std::string& value : values) {
        value = in.TakeBytes(in.Take<std::uint32_t>());
    }
}

// What follows a record's kind and number, by kind, into the change of that kind. False for
// what no journal of the program holds: an Add always stores 0 as its number, a Reorder and an
// Append their counts.
struct TBodyReader {
    TByteReader& in;
    std::int32_t number;

    bool operator()(TChange::TAdd& add) const {
        DecodeValues(in, add.values);
        return number == 0;
    }
    bool operator()(TChange::TEdit& edit) const {
        edit.index = number;
        DecodeValues(in, edit.values);
        return true;
    }
    bool operator()(TChange::TInsert& insert) const {
        insert.index = number;
        DecodeValues(in, insert.stored);
        return true;
    }
    bool operator()(TChange::TPut& put) const {
        put.index = number;
        DecodeValues(in, put.stored);
        return true;
    }
    bool operator()(TChange::TDelete& deletion) const {
        deletion.recordNumber = number;
        return true;
    }
    bool operator()(TChange::TSort& sort) const {
        sort.key = static_cast<TSortKey>(number);
        return true;
    }
    bool operator()(TChange::TTruncate& truncate) const {
        truncate.keep = number;
        return true;
    }
    bool operator()(TChange::TReorder& reorder) const {
        // The count must be what the bytes hold before anything is reserved for it.
        if (number < 0 || in.Left() != std::size_t{4} * std::size_t(number)) {
            return false;
        }
        reorder.formerIndexAt.resize(static_cast<std::size_t>(number));
        for (std::uint32_t& index : reorder.formerIndexAt) {
            index = in.Take<std::uint32_t>();
        }
        return true;
    }
    bool operator()(TChange::TAppend& append) const { return DecodeRows(in, number, append.rows); }
    bool operator()(TChange::TAppendStored& append) const {
        return DecodeRows(in, number, append.stored);
    }
};

std::optional<TChange> DecodePayload(std::string_view payload) {
    TByteReader in(payload);
    std::optional<TChange> change = ChangeOfKind(in.Take<std::uint8_t>());
    if (!change) {
        return std::nullopt;
    }
    const auto number = in.Take<std::int32_t>();
    if (!std::visit(TBodyReader{in, number}, change->what) || !in.AtEnd()) {
        return std::nullopt;
    }
    return change;
}

std::optional<TRestoredCopy> DecodeRestore(std::string_view payload) {
    TByteReader in(payload);
    if (in.Take<std::uint8_t>() != kRestoreKind || in.Take<std::int32_t>() != 0) {
        return std::nullopt;
    }
    TRestoredCopy copy;
    copy.name = in.TakeBytes(in.Take<std::uint32_t>());
    copy.size = in.Take<std::uint64_t>();
    copy.hash = in.Take<std::uint64_t>();
    if (!in.AtEnd() || copy.name.empty()) {
        return std::nullopt;
    }
    return copy;
}

// The payload of the record at the front of the bytes, where its length and checksum hold
// for that ordinal.
std::optional<std::string_view> PayloadAt(std::string_view bytes, std::uint64_t ordinal) {
    TByteReader record(bytes);
    const auto length = record.Take<std::uint32_t>();
    const auto recordCrc = record.Take<std::uint32_t>();
    const std::string_view payload = record.TakeBytes(length);
    if (!record.Ok() || recordCrc != RecordCrc(payload, ordinal)) {
        return std::nullopt;
    }
    return payload;
}

// Whether a payload of this length could be a record's: only a Reorder's grows with the
// register, and an Append's with the list it brings in.
bool PlausibleLength(std::uint32_t length, std::string_view payload) {
    if (length <= kLongestPayload) {
        return true;
    }
    if (payload.empty()) {
        return false;
    }
    const std::optional<TChange> blank = ChangeOfKind(static_cast<std::uint8_t>(payload.front()));
    return blank && std::visit(TOverloaded{[](const TChange::TReorder&) { return true; },
                                           [](const TChange::TAppend&) { return true; },
                                           [](const TChange::TAppendStored&) { return true; },
                                           [](const TChange::TAdd&) { return false; },
                                           [](const TChange::TEdit&) { return false; },
                                           [](const TChange::TDelete&) { return false; },
                                           [](const TChange::TSort&) { return false; },
                                           [](const TChange::TInsert&) { return false; },
                                           [](const TChange::TPut&) { return false; },
                                           [](const TChange::TTruncate&) { return false; }},
                               blank->what);
}

// The record that reads whole at the front of the bytes, as the given ordinal, and its size.
std::optional<std::size_t> RecordAt(std::string_view bytes, std::uint64_t ordinal) {
    TByteReader record(bytes);
    const auto length = record.Take<std::uint32_t>();
    const auto recordCrc = record.Take<std::uint32_t>();
    const std::string_view payload = record.TakeBytes(length);
    if (!record.Ok() || !PlausibleLength(length, payload) || !DecodePayload(payload) ||
        recordCrc != RecordCrc(payload, ordinal)) {
        return std::nullopt;
    }
    return kRecordHead + length;
}

// The ordinal the record at the front of the bytes was written with, trying every ordinal it
// could have: after `first`, and no further than as many of the shortest records as fit
// into the `skipped` bytes before it. The payload must decode first, which few random bytes
// do, so the checksums are seldom taken.
std::optional<std::uint64_t> OrdinalAt(std::string_view bytes, std::uint64_t first,
                                       std::size_t skipped) {
    TByteReader record(bytes);
    const auto length = record.Take<std::uint32_t>();
    record.Take<std::uint32_t>();
    const std::string_view payload = record.TakeBytes(length);
    if (!record.Ok() || !PlausibleLength(length, payload) || !DecodePayload(payload)) {
        return std::nullopt;
    }
    const std::uint64_t last = first + skipped / kShortestRecord;
    for (std::uint64_t ordinal = first; ordinal <= last; ++ordinal) {
        if (RecordAt(bytes, ordinal)) {
            return ordinal;
        }
    }
    return std::nullopt;
}

// How many records the journal held in all, judged by the last record that still reads whole
// somewhere in the bytes after the damage: each carries its place in the journal. The record
// at the damage counts, whether or not anything after it reads.
std::size_t RecordsAfterDamage(std::string_view rest, std::size_t intact) {
    std::uint64_t total = intact + 1;
    std::size_t at = 1;
    while (at < rest.size()) {
        const auto ordinal = OrdinalAt(rest.substr(at), total, at);
        if (!ordinal) {
            ++at;
            continue;
        }
        // A run of whole records from here on.
        std::uint64_t next = *ordinal;
        while (const auto size = RecordAt(rest.substr(at), next)) {
            at += *size;
            ++next;
        }
        total = next;
    }
    return static_cast<std::size_t>(total);
}

}  // namespace

std::uint32_t Crc32c(std::string_view bytes, std::uint32_t crc) {
#if defined(__x86_64__)
    static const bool hasCrcInstruction = __builtin_cpu_supports("sse4.2");
    if (hasCrcInstruction) {
        return ~Crc32cByInstruction(bytes, ~crc);
    }
#endif
    crc = ~crc;
    for (const char c : bytes) {
        crc = (crc >> 8) ^ kCrcTable[(crc ^ static_cast<unsigned char>(c)) & 0xFFU];
    }
    return ~crc;
}

std::string EncodeJournalHeader(const TBaseIdentity& base) {
    std::string out(kJournalMagic);
    Put(out, base.size);
    Put(out, base.modifiedSeconds);
    Put(out, base.modifiedNanoseconds);
    Put(out, base.hash);
    // The checksum is computed before Put appends to the string, so it covers just the fields
    // above.
    Put(out, Crc32c(out));
    return out;
}

std::string EncodeJournalRestore(const TRestoredCopy& copy) {
    std::string payload;
    Put(payload, kRestoreKind);
    Put(payload, std::int32_t{0});
    Put(payload, static_cast<std::uint32_t>(copy.name.size()));
    payload += copy.name;
    Put(payload, copy.size);
    Put(payload, copy.hash);
    return Record(payload, 0);
}

namespace {

// The rows of an Append as its record holds them, after `out`'s bytes: written in place, into
// memory sized beforehand and on as many threads as pay, since a list's rows run to many
// megabytes. An entry's place follows from the bytes of the values before it.
void PutRows(std::string& out, const TEntryRows& rows) {
    const std::size_t count = rows.Count();
    if (count == 0) {
        return;
    }
    const std::size_t start = out.size();
    const auto place = [&rows, start](std::size_t entry) {
        return start + entry * kShortestRowBytes + rows.ValuesBegin(entry);
    };
    out.resize(place(count));
    char* const data = out.data();
    RunOverParts(count, [&](std::size_t begin, std::size_t end) {
        char* to = data + place(begin);
        for (std::size_t entry = begin; entry < end; ++entry) {
            for (const std::string_view value : rows.Views(entry)) {
                auto length = static_cast<std::uint32_t>(value.size());
                for (int i = 0; i < 4; ++i, length >>= 8) {
                    *to++ = static_cast<char>(length & 0xFFU);
                }
                CopyShort(to, value.data(), value.size());
                to += value.size();
            }
        }
    });
}

// Written in place after the record's head, which is filled in last.
// A list's record is written in place, so that its megabytes are copied once.
void AppendRowsRecord(std::string& out, TChangeKind kind, const TEntryRows& rows,
                      std::uint64_t ordinal) {
    const std::size_t start = out.size();
    out.resize(start + kRecordHead);
    Put(out, static_cast<std::uint8_t>(kind));
    Put(out, static_cast<std::int32_t>(rows.Count()));
    PutRows(out, rows);
    const std::string_view payload = std::string_view(out).substr(start + kRecordHead);
    std::string head;
    Put(head, static_cast<std::uint32_t>(payload.size()));
    Put(head, RecordCrc(payload, ordinal));
    out.replace(start, kRecordHead, head);
}

void AppendJournalRecord(std::string& out, const TChange& change, std::uint64_t ordinal) {
    std::string payload;
    const TEntryRows* list = nullptr;
    const auto head = [&payload, &change](std::int32_t number, std::size_t bodyBytes) {
        payload.reserve(kLongestPayload + bodyBytes);
        Put(payload, static_cast<std::uint8_t>(change.Kind()));
        Put(payload, number);
    };
    const auto values = [&payload](const TChange::TValues& values) {
        for (const std::string& value : values) {
            Put(payload, static_cast<std::uint32_t>(value.size()));
            payload += value;
        }
    };
    std::visit(
        TOverloaded{
            [&](const TChange::TAdd& add) {
                head(0, 0);
                values(add.values);
            },
            [&](const TChange::TEdit& edit) {
                head(edit.index, 0);
                values(edit.values);
            },
            [&](const TChange::TInsert& insert) {
                head(insert.index, 0);
                values(insert.stored);
            },
            [&](const TChange::TPut& put) {
                head(put.index, 0);
                values(put.stored);
            },
            [&](const TChange::TDelete& deletion) { head(deletion.recordNumber, 0); },
            [&](const TChange::TSort& sort) { head(static_cast<std::int32_t>(sort.key), 0); },
            [&](const TChange::TTruncate& truncate) { head(truncate.keep, 0); },
            [&](const TChange::TReorder& reorder) {
                const std::vector<std::uint32_t>& order = reorder.formerIndexAt;
                head(static_cast<std::int32_t>(order.size()), 4 * order.size());
                for (const std::uint32_t index : order) {
                    Put(payload, index);
                }
            },
            [&](const TChange::TAppend& append) { list = &append.rows; },
            [&](const TChange::TAppendStored& append) { list = &append.stored; }},
        change.what);
    if (list != nullptr) {
        AppendRowsRecord(out, change.Kind(), *list, ordinal);
    } else {
        out += Record(payload, ordinal);
    }
}

}  // namespace

std::string EncodeJournal(const TBaseIdentity& base, const std::optional<TRestoredCopy>& restored,
                          const std::vector<TChange>& changes) {
    std::string bytes = EncodeJournalHeader(base);
    std::uint64_t ordinal = 0;
    if (restored) {
        bytes += EncodeJournalRestore(*restored);
        ++ordinal;
    }
    for (const TChange& change : changes) {
        AppendJournalRecord(bytes, change, ordinal++);
    }
    return bytes;
}

std::string EncodeJournalRecord(const TChange& change, std::uint64_t ordinal) {
    std::string record;
    AppendJournalRecord(record, change, ordinal);
    return record;
}

std::optional<TJournalContents> ParseJournal(std::string_view bytes) {
    TByteReader header(bytes.substr(0, kJournalHeaderSize));
    if (header.TakeBytes(kJournalMagic.size()) != kJournalMagic) {
        return std::nullopt;
    }
    TJournalContents contents;
    contents.base.size = header.Take<std::uint64_t>();
    contents.base.modifiedSeconds = header.Take<std::int64_t>();
    contents.base.modifiedNanoseconds = header.Take<std::uint32_t>();
    contents.base.hash = header.Take<std::uint64_t>();
    const auto crc = header.Take<std::uint32_t>();
    if (!header.AtEnd() || crc != Crc32c(bytes.substr(0, kHeaderChecked))) {
        return std::nullopt;
    }

    std::size_t at = kJournalHeaderSize;
    std::uint64_t ordinal = 0;
    if (const auto payload = PayloadAt(bytes.substr(at), 0)) {
        if ((contents.restored = DecodeRestore(*payload))) {
            at += kRecordHead + payload->size();
            ++ordinal;
        }
    }
    for (;; ++ordinal) {
        const std::optional<std::string_view> payload = PayloadAt(bytes.substr(at), ordinal);
        std::optional<TChange> change;
        if (!payload || !(change = DecodePayload(*payload))) {
            break;
        }
        contents.changes.push_back(std::move(*change));
        at += kRecordHead + payload->size();
    }
    contents.validBytes = at;
    contents.fileBytes = bytes.size();
    if (contents.Damaged()) {
        contents.unreadableRecords =
            RecordsAfterDamage(bytes.substr(at), contents.Records()) - contents.Records();
    }
    return contents;
}
