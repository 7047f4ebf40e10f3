#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the client and the server's tables agree on (sql/orvel-server.sql).

// The value columns of orvel_entry and orvel_change, in field order.
inline constexpr const char* kValueColumns =
    "model, color, number, region, tex, surname, name, adress";

// The log's kind of a register filled anew by an upload; the others are TChangeKind's.
inline constexpr int kUploadKind = 100;

class Torvel;

// The values of one field of the entries from `first` to `end`, as an array of the server's.
std::string ByteaArray(const Torvel& source, int field, std::int32_t first, std::int32_t end);

// The log's and the order's form of ids in order: eight bytes each, big-endian.
std::string PackedIds(const std::vector<std::int64_t>& ids);
std::vector<std::int64_t> UnpackedIds(std::string_view bytes);
