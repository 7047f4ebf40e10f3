#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "registry/FieldRules.h"
#include "registry/SortKey.h"

class TGatheredOrder;
class Torvel;

// The kinds' numbers as the journal and the server's log store them; they never change.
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

// One change a command makes to the registry, in the form the journal keeps and replays. Add,
// Edit, Delete and Sort are the commands' own, Append a list's brought in; Insert, Put,
// Reorder, Truncate and AppendStored take a change back and need nothing but themselves,
// since the journal starts afresh at every Save while what can be taken back outlives it.
//
// Wherever a kind matters, the change is visited (Visit, TOverloaded) with one branch a kind,
// so that a kind that is not handled there does not compile.
struct TChange {
    using TValues = std::array<std::string, kFieldCount>;

    // The eight values in field order, as the window hands them over, appended at the end.
    struct TAdd {
        static constexpr TChangeKind kKind = TChangeKind::Add;
        TValues values;
        bool operator==(const TAdd&) const = default;
    };
    // The eight values, as the window hands them over, written into the entry at `index`.
    struct TEdit {
        static constexpr TChangeKind kKind = TChangeKind::Edit;
        std::int32_t index = 0;
        TValues values;
        bool operator==(const TEdit&) const = default;
    };
    // The entry of that record number goes.
    struct TDelete {
        static constexpr TChangeKind kKind = TChangeKind::Delete;
        std::int32_t recordNumber = 0;  // 1-based, as the user knows it
        bool operator==(const TDelete&) const = default;
    };
    struct TSort {
        static constexpr TChangeKind kKind = TChangeKind::Sort;
        TSortKey key = TSortKey::Model;
        bool operator==(const TSort&) const = default;
    };
    // Values exactly as a register held them, put back in at `index`.
    struct TInsert {
        static constexpr TChangeKind kKind = TChangeKind::Insert;
        std::int32_t index = 0;
        TValues stored;
        bool operator==(const TInsert&) const = default;
    };
    // Values exactly as a register held them, put into the entry at `index`.
    struct TPut {
        static constexpr TChangeKind kKind = TChangeKind::Put;
        std::int32_t index = 0;
        TValues stored;
        bool operator==(const TPut&) const = default;
    };
    // For each new position, the index the entry had before.
    struct TReorder {
        static constexpr TChangeKind kKind = TChangeKind::Reorder;
        std::vector<std::uint32_t> formerIndexAt;
        bool operator==(const TReorder&) const = default;
    };
    // A list's entries, each appended as Add appends one.
    struct TAppend {
        static constexpr TChangeKind kKind = TChangeKind::Append;
        TEntryRows rows;
        bool operator==(const TAppend&) const = default;
    };
    // Every entry after the first `keep` goes.
    struct TTruncate {
        static constexpr TChangeKind kKind = TChangeKind::Truncate;
        std::int32_t keep = 0;
        bool operator==(const TTruncate&) const = default;
    };
    // Entries exactly as a register held them, appended.
    struct TAppendStored {
        static constexpr TChangeKind kKind = TChangeKind::AppendStored;
        TEntryRows stored;
        bool operator==(const TAppendStored&) const = default;
    };

    using TWhat = std::variant<TAdd, TEdit, TDelete, TSort, TInsert, TPut, TReorder, TAppend,
                               TTruncate, TAppendStored>;

    static TChange Add(TValues values) { return {TAdd{std::move(values)}}; }
    static TChange Edit(std::int32_t index, TValues values) {
        return {TEdit{index, std::move(values)}};
    }
    static TChange Delete(std::int32_t recordNumber) { return {TDelete{recordNumber}}; }
    static TChange Sort(TSortKey key) { return {TSort{key}}; }
    static TChange Insert(std::int32_t index, TValues stored) {
        return {TInsert{index, std::move(stored)}};
    }
    static TChange Put(std::int32_t index, TValues stored) {
        return {TPut{index, std::move(stored)}};
    }
    static TChange Reorder(std::vector<std::uint32_t> formerIndexAt) {
        return {TReorder{std::move(formerIndexAt)}};
    }
    static TChange Append(TEntryRows rows) { return {TAppend{std::move(rows)}}; }
    static TChange Truncate(std::int32_t keep) { return {TTruncate{keep}}; }
    static TChange AppendStored(TEntryRows stored) { return {TAppendStored{std::move(stored)}}; }

    TChangeKind Kind() const {
        return std::visit([](const auto& what) { return what.kKind; }, what);
    }
    // The alternative, where the change is of that kind.
    template <typename T>
    const T* As() const {
        return std::get_if<T>(&what);
    }

    bool operator==(const TChange&) const = default;

    TWhat what;
};

// One lambda a kind, for std::visit.
template <typename... TBranches>
struct TOverloaded : TBranches... {
    using TBranches::operator()...;
};
template <typename... TBranches>
TOverloaded(TBranches...) -> TOverloaded<TBranches...>;

// The change of that kind's number with nothing in it yet, for a reader to fill; none for a
// number that is no kind's.
std::optional<TChange> ChangeOfKind(std::uint8_t kind);

// Makes the change the way its command makes it: Add appends through the property writes,
// Edit writes the eight values at the index in field order, Delete removes by record number,
// Sort sorts by key; Insert and Put store their values as they are, Reorder moves the
// entries. Append adds its rows one after another as Add does, AppendStored as they are, and
// Truncate removes every entry after the first `keep`. The commands and the journal's replay
// both go through here.
//
// Returns the change that takes this one back (UndoOf as it stood before), or nothing where
// the change found no entry, key or order to work on and so changed nothing.
std::optional<TChange> ApplyChange(Torvel& base, const TChange& change);

// Makes a Sort with the order that Torvel::SortOrder computed for the register as it stands
// now, its slots gathered (Torvel::Gather), exactly as ApplyChange makes the Sort, without
// computing the order again: an empty order, of a number that is no key, leaves a register of
// entries unchanged.
std::optional<TChange> ApplySortOrder(Torvel& base, TGatheredOrder sorted);

// The rows of an Append as it adds them, in registers of their own: joined to a register in
// order with Torvel::Append, they make what the Append makes, and they can be built on another
// thread than the one that owns that register. Built on as many threads as pay.
std::vector<Torvel> AppendedEntries(const TEntryRows& rows);

// The one definition of what takes a change back, worked out without making it: none where
// the change would find nothing to work on. ApplyChange returns it; a store that makes the
// change elsewhere (a server) asks it first.
std::optional<TChange> UndoOf(const Torvel& base, const TChange& change);
