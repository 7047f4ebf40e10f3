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

// The column each sort key orders by, as Torvel::SortBy; none for another key.
const char* SortColumn(std::int32_t key);

// The log's and the order's form of ids in order: eight bytes each, big-endian.
std::string PackedIds(const std::vector<std::int64_t>& ids);
std::vector<std::int64_t> UnpackedIds(std::string_view bytes);
