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
//
// A record's checksum (CRC-32C) covers its ordinal in the journal as well as its payload, so
// bytes left over from an earlier record in the same place never pass for a later one.
inline constexpr std::string_view kJournalMagic{"ORVELJ1\n"};
inline constexpr std::size_t kJournalHeaderSize = 40;

std::string EncodeJournalHeader(const TBaseIdentity& base);
std::string EncodeJournalRecord(const TChange& change, std::uint64_t ordinal);

struct TJournalContents {
    TBaseIdentity base;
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
};

// Reads the header and the changes up to the first record that is torn, fails its checksum
// or does not decode, and counts the records that follow it. Nothing when the header is
// missing or not a journal's.
std::optional<TJournalContents> ParseJournal(std::string_view bytes);

// CRC-32C (Castagnoli) of the bytes, continuing from `crc`.
std::uint32_t Crc32c(std::string_view bytes, std::uint32_t crc = 0);
