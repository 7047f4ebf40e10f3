#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "registry/FieldRules.h"

class TGatheredOrder;
class Torvel;

// One change a command makes to the registry, in the form the journal keeps and replays.
// The kinds' numbers are stored in the journal and never change. Add, Edit, Delete and Sort
// are the commands' own; Insert, Put and Reorder take a change back and need nothing but
// themselves, since the journal starts afresh at every Save while what can be taken back
// outlives it.
enum class TChangeKind : std::uint8_t {
    Add = 1,
    Edit = 2,
    Delete = 3,
    Sort = 4,
    Insert = 5,
    Put = 6,
    Reorder = 7,
    Append = 8,
    Truncate = 9,
    AppendStored = 10,
};

// Many entries' values in one block of bytes, eight values an entry in field order: what a
// list brought in from a file appends at once.
class TEntryRows {
public:
    std::size_t Count() const { return block_ ? block_->ends.size() / kFieldCount : 0; }
    std::size_t Bytes() const {
        return block_ ? block_->bytes.size() + block_->ends.size() * sizeof(std::uint32_t) : 0;
    }
    TValueViews Views(std::size_t entry) const;
    // Where the entry's first value begins among the bytes of every value, one after another.
    std::size_t ValuesBegin(std::size_t entry) const {
        return entry == 0 ? 0 : block_->ends[entry * kFieldCount - 1];
    }
    void Push(const TValueViews& values);
    // Pushes every row of the other, in its order: rows made in parts, joined.
    void Append(const TEntryRows& other);
    void Reserve(std::size_t entries, std::size_t bytes);

    bool operator==(const TEntryRows& other) const;

private:
    struct TBlock {
        std::string bytes;
        std::vector<std::uint32_t> ends;  // where each value ends in bytes
    };
    TBlock& Own();

    // Shared by the copies, since a list's rows run to many megabytes and the change holding
    // them is kept both by the journal and by the history: copied only for a copy that changes.
    std::shared_ptr<TBlock> block_;
};

struct TChange {
    using TValues = std::array<std::string, kFieldCount>;

    static TChange Add(TValues values);
    static TChange Edit(std::int32_t index, TValues values);
    static TChange Delete(std::int32_t number);
    static TChange Sort(std::int32_t key);
    static TChange Insert(std::int32_t index, TValues values);
    static TChange Put(std::int32_t index, TValues values);
    static TChange Reorder(std::vector<std::uint32_t> order);
    static TChange Append(TEntryRows rows);
    static TChange Truncate(std::int32_t keep);
    static TChange AppendStored(TEntryRows rows);

    bool operator==(const TChange&) const = default;

    TChangeKind kind = TChangeKind::Add;
    // Edit, Insert, Put: the entry's 0-based index; Delete: the 1-based record number;
    // Sort: the key; Reorder: the number of entries; Append, AppendStored: the number of rows;
    // Truncate: how many entries stay.
    std::int32_t number = 0;
    // Add and Edit: the eight values in field order, as the window hands them over; Insert
    // and Put: the values exactly as a register held them.
    TValues values;
    // Reorder: for each new position, the index the entry had before.
    std::vector<std::uint32_t> order;
    // Append: the entries' values as a list gave them, each appended as Add appends;
    // AppendStored: values exactly as a register held them.
    TEntryRows rows;
};

bool HasValues(TChangeKind kind);
bool HasRows(TChangeKind kind);

// Makes the change the way its command makes it: Add appends through the property writes,
// Edit writes the eight values at the index in field order, Delete removes by record number,
// Sort sorts by key; Insert and Put store their values as they are, Reorder moves the
// entries. Append adds its rows one after another as Add does, AppendStored as they are, and
// Truncate removes every entry after the first `number`. The commands and the journal's replay both
// go through here.
//
// Returns the change that takes this one back, or nothing where the change found no entry,
// key or order to work on and so changed nothing.
std::optional<TChange> ApplyChange(Torvel& base, const TChange& change);

// Makes a Sort with the order that Torvel::SortOrder computed for the register as it stands
// now, its slots gathered (Torvel::Gather), exactly as ApplyChange makes the Sort, without
// computing the order again: an empty order, of a key outside 1 to 4, leaves a register of
// entries unchanged.
std::optional<TChange> ApplySortOrder(Torvel& base, TGatheredOrder sorted);

// The rows of an Append as it adds them, in registers of their own: joined to a register in
// order with Torvel::Append, they make what the Append makes, and they can be built on another
// thread than the one that owns that register. Built on as many threads as pay.
std::vector<Torvel> AppendedEntries(const TEntryRows& rows);

// The change that would take this one back, worked out without making it: what ApplyChange
// would return. For a store that makes the change elsewhere (a server) and only then here.
std::optional<TChange> UndoOf(const Torvel& base, const TChange& change);
