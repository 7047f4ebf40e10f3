#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "registry/FieldRules.h"

// One record of "typefile": eight fields in field order, each a length byte followed by room
// for as many bytes as the field's capacity. Nothing else, no header, 258 bytes.
inline constexpr std::size_t kRecordSize = 258;
inline constexpr std::array<std::size_t, kFieldCount> kFieldCapacity{20, 20, 10, 10,
                                                                     10, 40, 40, 100};
inline constexpr std::array<std::size_t, kFieldCount> kFieldOffset{0, 21, 42, 53, 64, 75, 116, 157};

using TAutoRecord = std::array<char, kRecordSize>;

// Writes each value's length byte and its first bytes, cut to the field's capacity. The rest
// of each field keeps whatever an earlier, longer value left there: a writer fills one
// zeroed record for a whole run, and the files it writes show exactly that filler.
void StoreValues(TAutoRecord& record, const TValueViews& values);

// The eight values of the record that starts at `record` (258 bytes). A length byte beyond
// its field's capacity, which no writer produces, reads as the whole field.
TValueViews RecordValues(const char* record);

// The number of whole records in a file of this size; a shorter tail is no record.
constexpr std::size_t RecordCount(std::size_t fileSize) {
    return fileSize / kRecordSize;
}
