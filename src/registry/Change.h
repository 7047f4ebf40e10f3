#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "registry/FieldRules.h"

class Torvel;

// One change a command makes to the registry, in the form the journal keeps and replays.
// The kinds' numbers are stored in the journal and never change.
enum class TChangeKind : std::uint8_t { Add = 1, Edit = 2, Delete = 3, Sort = 4 };

struct TChange {
    using TValues = std::array<std::string, kFieldCount>;

    static TChange Add(TValues values);
    static TChange Edit(std::int32_t index, TValues values);
    static TChange Delete(std::int32_t number);
    static TChange Sort(std::int32_t key);

    bool operator==(const TChange&) const = default;

    TChangeKind kind = TChangeKind::Add;
    // Edit: the entry's 0-based index; Delete: the 1-based record number; Sort: the key.
    std::int32_t number = 0;
    // Add and Edit: the eight values in field order, as the window hands them over.
    TValues values;
};

// Makes the change the way its command makes it: Add appends through the property writes,
// Edit writes the eight values at the index in field order, Delete removes by record number,
// Sort sorts by key. The commands and the journal's replay both go through here.
void ApplyChange(Torvel& base, const TChange& change);
