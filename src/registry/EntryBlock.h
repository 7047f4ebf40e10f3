#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "registry/FieldRules.h"

// The eight values of one entry back to back in one block of bytes, behind a header of their
// lengths. The usual entry, with values that fit the fields of a record, has a header of six
// bytes: a zero bit, then the eight lengths in 5, 5, 4, 4, 4, 6, 6 and 7 bits. Any other
// entry has the byte 1 and eight four-byte lengths.
namespace entryblock {

// The size of the block that holds these values.
std::size_t Size(const TValueViews& values);

// Writes the block of the values to `out`, which has room for Size(values) bytes, and
// returns the values as written there. A value whose bit is set in `normalize` is written
// through its field's rule; the others as they are. Values must not overlap `out`.
TValueViews Write(char* out, const TValueViews& values, std::uint8_t normalize);

// Write for values each followed by sixteen bytes that may be read, into an `out` with
// sixteen bytes more past Size(values) that may be written (and are left undefined).
inline constexpr std::size_t kRoomySlack = 16;
TValueViews WriteRoomy(char* out, const TValueViews& values, std::uint8_t normalize);

std::string_view View(const char* block, TField field);
TValueViews Views(const char* block);

// The size of a written block.
std::size_t BytesOf(const char* block);

}  // namespace entryblock
