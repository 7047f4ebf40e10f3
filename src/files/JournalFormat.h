#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/BaseIdentity.h"
#include "registry/Change.h"

// The journal's bytes. A header names the "baza.txt" the changes apply to; the records
// follow, one per change, each its payload's length, a checksum and the payload. All
// numbers are little-endian.
//
//   header  "ORVELJ1\n", size u64, modified seconds i64, nanoseconds u32, hash u64, crc u32
//   record  length u32, crc u32, payload: kind u8, number i32, then
//           Add, Edit, Insert, Put: eight times length u32, bytes
//           Reorder: `number` times u32, the entry's index before
//           Append, AppendStored: `number` entries, each eight times length u32, bytes
//           Truncate: nothing more
//   restore the first record only, where the data in memory were replaced by a kept copy:
//           length u32, crc u32, payload: 128 u8, 0 i32, name's length u32, name,
//           the copy's size u64 and hash u64
//
// A record's checksum (CRC-32C) covers its ordinal in the journal as well as its payload, so
// bytes left over from an earlier record in the same place never pass for a later one.
inline constexpr std::string_view kJournalMagic{"ORVELJ1\n"};
inline constexpr std::size_t kJournalHeaderSize = 40;

// The copy on the shelf of kept copies whose data replaced those read from "baza.txt", before
// the changes that follow: its file name there, and what tells its bytes (TContentHash).
struct TRestoredCopy {
    std::string name;
    std::uint64_t size = 0;
    std::uint64_t hash = 0;

    bool operator==(const TRestoredCopy&) const = default;
};

std::string EncodeJournalHeader(const TBaseIdentity& base);
std::string EncodeJournalRecord(const TChange& change, std::uint64_t ordinal);
std::string EncodeJournalRestore(const TRestoredCopy& copy);

// The journal's whole bytes: the header, the restore where there is one, the changes.
std::string EncodeJournal(const TBaseIdentity& base, const std::optional<TRestoredCopy>& restored,
                          const std::vector<TChange>& changes);

struct TJournalContents {
    TBaseIdentity base;
    // The copy the changes start from, instead of "baza.txt"; none for "baza.txt" itself.
    std::optional<TRestoredCopy> restored;
    // The intact beginning: every change up to the first record that cannot be read.
    std::vector<TChange> changes;
    // The header and the whole records of that beginning.
    std::size_t validBytes = 0;
    // The journal's size: more than validBytes where something could not be read.
    std::size_t fileBytes = 0;
    // How many records lie beyond the intact beginning, as far as the bytes after the damage
    // still tell; at least one wherever the journal is damaged.
    std::size_t unreadableRecords = 0;

    // Bytes after the intact beginning: a torn last record, or a record spoilt in place.
    bool Damaged() const { return validBytes < fileBytes; }
    // The records of the intact beginning, the restore among them.
    std::size_t Records() const { return changes.size() + (restored ? 1 : 0); }
};

// Reads the header and the changes up to the first record that is torn, fails its checksum
// or does not decode, and counts the records that follow it. Nothing when the header is
// missing or not a journal's.
std::optional<TJournalContents> ParseJournal(std::string_view bytes);

// CRC-32C (Castagnoli) of the bytes, continuing from `crc`.
std::uint32_t Crc32c(std::string_view bytes, std::uint32_t crc = 0);
