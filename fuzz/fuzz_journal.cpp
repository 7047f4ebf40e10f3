// Any bytes as the change journal: the reader must neither crash nor take a record it cannot
// vouch for, and replaying what it takes onto a register must keep the register sound.
//
// Random bytes seldom carry a right checksum, so an input that does not begin like a journal is
// taken as payloads instead, each framed with the checksum of its place: those reach the
// decoding and the replay.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "files/JournalFormat.h"
#include "registry/AutoArray.h"
#include "registry/Change.h"

namespace {

void PutNumber(std::string& out, std::uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFFU);
    }
}

// A record as the journal frames it: length, checksum over its ordinal and payload, payload.
std::string Framed(std::string_view payload, std::uint64_t ordinal) {
    std::string position;
    PutNumber(position, ordinal, 8);
    std::string out;
    PutNumber(out, payload.size(), 4);
    PutNumber(out, Crc32c(payload, Crc32c(position)), 4);
    out += payload;
    return out;
}

// The input cut into payloads, each led by a byte that gives its length.
std::string FramedJournal(std::string_view input) {
    std::string bytes =
        EncodeJournalHeader({.size = 1, .modifiedSeconds = 2, .modifiedNanoseconds = 3, .hash = 4});
    for (std::uint64_t ordinal = 0; !input.empty(); ++ordinal) {
        const std::size_t length = static_cast<unsigned char>(input.front());
        input.remove_prefix(1);
        const std::string_view payload = input.substr(0, length);
        input.remove_prefix(payload.size());
        bytes += Framed(payload, ordinal);
    }
    return bytes;
}

std::string Rows(const Torvel& base) {
    std::string rows;
    std::string row;
    for (std::int32_t i = 0; i < base.Count(); ++i) {
        base.RowText(i, row);
        rows += row;
        rows += '\0';
    }
    return rows;
}

std::int32_t ExpectedCount(const TChange& change, std::int32_t before) {
    const auto within = [](std::int32_t position, std::int32_t first, std::int32_t last) {
        return position >= first && position <= last;
    };
    const auto rows = [before](std::size_t count) {
        return before + static_cast<std::int32_t>(count);
    };
    return std::visit(
        TOverloaded{
            [before](const TChange::TAdd&) { return before + 1; },
            [&](const TChange::TDelete& deletion) {
                return within(deletion.recordNumber, 1, before) ? before - 1 : before;
            },
            [&](const TChange::TInsert& insert) {
                return within(insert.index, 0, before) ? before + 1 : before;
            },
            [&](const TChange::TAppend& append) { return rows(append.rows.Count()); },
            [&](const TChange::TAppendStored& append) { return rows(append.stored.Count()); },
            [&](const TChange::TTruncate& truncate) {
                return within(truncate.keep, 0, before) ? truncate.keep : before;
            },
            [before](const TChange::TEdit&) { return before; },
            [before](const TChange::TPut&) { return before; },
            [before](const TChange::TSort&) { return before; },
            [before](const TChange::TReorder&) { return before; }},
        change.what);
}

// Each change keeps the register sound, and what it returns takes it back exactly.
void Replay(const TJournalContents& contents) {
    Torvel base;
    base.Add("ВАЗ", "Белый", "А1", "77", "2008", "Иванов", "Иван", "Ул. Мира 1");
    for (const TChange& change : contents.changes) {
        const std::int32_t before = base.Count();
        const std::string rowsBefore = Rows(base);
        const std::optional<TChange> undo = ApplyChange(base, change);
        Check(base.Count() == ExpectedCount(change, before));
        if (undo) {
            Torvel taken = base;
            ApplyChange(taken, *undo);
            Check(Rows(taken) == rowsBefore);
        } else {
            Check(Rows(base) == rowsBefore);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool framed = !input.starts_with(kJournalMagic);
    const std::string bytes = framed ? FramedJournal(input) : std::string(input);
    const auto contents = ParseJournal(bytes);
    if (!contents) {
        Check(!framed);
        return 0;
    }
    Check(contents->validBytes >= kJournalHeaderSize && contents->validBytes <= bytes.size());
    Check(contents->fileBytes == bytes.size());
    Check(contents->Damaged() == (contents->unreadableRecords > 0));

    // What was taken, written again, is the journal's sound part byte for byte.
    // The restore a journal may begin with is part of it.
    const std::string again = EncodeJournal(contents->base, contents->restored, contents->changes);
    Check(again == bytes.substr(0, contents->validBytes));
    Replay(*contents);
    return 0;
}
