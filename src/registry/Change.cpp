/*
 * Applies changes to a register and works out, for each, the change that takes it back.
 * ApplyChange visits the change: a Sort or a Reorder is gathered into an order and put in place by
 * Reordered, which inverts that order, while the other kinds go first through UndoOf and then
 * through the matching Make. TUndoFinder reads the register as it stands before the change, so it
 * must run before Make, and its answer also decides whether Make runs. TEntryRows carries the rows
 * of bulk changes in a block shared between copies until one of them is written to.
 */
#include "registry/Change.h"

#include <utility>

#include "registry/AutoArray.h"
#include "registry/TwoThreads.h"

// The views point into the shared block and copy nothing, so they hold only as long as that block
// lives unchanged. Each value starts where the one before it ended: with eight fields, entry 1
// begins at ends[7] and its first value stops at ends[8]. The entry must be below Count().
TValueViews TEntryRows::Views(std::size_t entry) const {
    TValueViews views;
    const std::string_view bytes(block_->bytes);
    std::size_t begin = ValuesBegin(entry);
    for (int i = 0; i < kFieldCount; ++i) {
        const std::size_t end = block_->ends[entry * kFieldCount + static_cast<std::size_t>(i)];
        views[i] = bytes.substr(begin, end - begin);
        begin = end;
    }
    return views;
}

// Every write goes through here first. A block that another copy also holds is cloned before it is
// touched, so the rows kept by that copy do not change with this one.
TEntryRows::TBlock& TEntryRows::Own() {
    if (!block_) {
        block_ = std::make_shared<TBlock>();
    } else if (block_.use_count() > 1) {
        block_ = std::make_shared<TBlock>(*block_);
    }
    return *block_;
}

void TEntryRows::Push(const TValueViews& values) {
    TBlock& block = Own();
    for (const std::string_view value : values) {
        block.bytes += value;
        block.ends.push_back(static_cast<std::uint32_t>(block.bytes.size()));
    }
}

void TEntryRows::Append(const TEntryRows& other) {
    // Rows never written to have no block, and their Count() is 0, so this return also keeps the
    // code below from dereferencing null.
    if (other.Count() == 0) {
        return;
    }
    TBlock& block = Own();
    const auto base = static_cast<std::uint32_t>(block.bytes.size());
    block.bytes += other.block_->bytes;
    block.ends.reserve(block.ends.size() + other.block_->ends.size());
    for (const std::uint32_t end : other.block_->ends) {
        // The other's ends count from its own first byte, so they shift by the bytes already here:
        // after 10 bytes, ends of 3 and 5 become 13 and 15.
        block.ends.push_back(base + end);
    }
}

void TEntryRows::Reserve(std::size_t entries, std::size_t bytes) {
    TBlock& block = Own();
    block.ends.reserve(entries * kFieldCount);
    block.bytes.reserve(bytes);
}

bool TEntryRows::operator==(const TEntryRows& other) const {
    // Rows without a block equal rows whose block is empty, and past this point both blocks exist.
    // Copies that still share a block are then equal without comparing bytes.
    if (Count() == 0 || other.Count() == 0) {
        return Count() == other.Count();
    }
    return block_ == other.block_ ||
           (block_->bytes == other.block_->bytes && block_->ends == other.block_->ends);
}

namespace {

// The views borrow the strings of `values`, which must outlive their use.
TValueViews ViewsOf(const TChange::TValues& values) {
    TValueViews views;
    for (int i = 0; i < kFieldCount; ++i) {
        views[i] = values[i];
    }
    return views;
}

// Copies the values out, since the undo that receives them must survive the overwriting or removal
// of the entry.
TChange::TValues ValuesAt(const Torvel& base, std::int32_t index) {
    TChange::TValues values;
    const TValueViews views = base.Views(index);
    for (int i = 0; i < kFieldCount; ++i) {
        values[i] = views[i];
    }
    return values;
}

// The order that puts every entry back where it stood before `order` moved it.
TChange UndoOfOrder(const std::vector<std::uint32_t>& order) {
    // Needs a permutation, as each element is used as a subscript. For {2, 0, 1} the entry now at
    // 0 came from 2, so inverse[2] = 0, inverse[0] = 1 and inverse[1] = 2, which gives {1, 2, 0}.
    std::vector<std::uint32_t> inverse(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        inverse[order[i]] = static_cast<std::uint32_t>(i);
    }
    return TChange::Reorder(std::move(inverse));
}

// The entries from `keep` on, as they are stored.
TEntryRows RowsFrom(const Torvel& base, std::int32_t keep) {
    TEntryRows rows;
    for (std::int32_t index = keep; index < base.Count(); ++index) {
        rows.Push(base.Views(index));
    }
    return rows;
}

// Count() itself is allowed, unlike for an index: an Insert there lands at the end, and a Truncate
// there removes nothing.
bool IsPosition(const Torvel& base, std::int32_t position) {
    return position >= 0 && position <= base.Count();
}

// What takes each kind back, on the register as it stands before the change; none where the
// change would find nothing to work on. A journal read back may hold any number, so every
// number is checked before it is used.
struct TUndoFinder {
    const Torvel& base;

    std::optional<TChange> operator()(const TChange::TAdd&) const {
        // Record numbers are 1-based, so the entry about to be added will carry Count() + 1.
        return TChange::Delete(base.Count() + 1);
    }
    std::optional<TChange> operator()(const TChange::TEdit& edit) const {
        return PutBack(edit.index);
    }
    std::optional<TChange> operator()(const TChange::TPut& put) const { return PutBack(put.index); }
    std::optional<TChange> operator()(const TChange::TDelete& deletion) const {
        // Checked before the index is worked out, since the lowest number has no index below.
        if (deletion.recordNumber < 1 || deletion.recordNumber > base.Count()) {
            return std::nullopt;
        }
        const std::int32_t index = deletion.recordNumber - 1;
        return TChange::Insert(index, ValuesAt(base, index));
    }
    std::optional<TChange> operator()(const TChange::TInsert& insert) const {
        if (!IsPosition(base, insert.index)) {
            return std::nullopt;
        }
        return TChange::Delete(insert.index + 1);
    }
    std::optional<TChange> operator()(const TChange::TSort& sort) const {
        const std::vector<std::uint32_t> order = base.SortOrder(sort.key);
        // An empty order means an unknown key only when there are entries; for an empty register
        // it is the right order, and its undo is an empty Reorder.
        if (order.empty() && base.Count() > 0) {
            return std::nullopt;
        }
        return UndoOfOrder(order);
    }
    std::optional<TChange> operator()(const TChange::TReorder& reorder) const {
        if (!base.IsOrder(reorder.formerIndexAt)) {
            return std::nullopt;
        }
        return UndoOfOrder(reorder.formerIndexAt);
    }
    std::optional<TChange> operator()(const TChange::TAppend&) const {
        // The count before the change is what to keep, whatever number of rows follows; with no
        // rows the undo removes nothing.
        return TChange::Truncate(base.Count());
    }
    std::optional<TChange> operator()(const TChange::TAppendStored&) const {
        return TChange::Truncate(base.Count());
    }
    std::optional<TChange> operator()(const TChange::TTruncate& truncate) const {
        if (!IsPosition(base, truncate.keep)) {
            return std::nullopt;
        }
        return TChange::AppendStored(RowsFrom(base, truncate.keep));
    }

    // Shared by Edit and Put: either is undone by a Put of the values the register holds now,
    // stored as they are rather than written as an Edit writes them.
    std::optional<TChange> PutBack(std::int32_t index) const {
        if (!base.IsIndex(index)) {
            return std::nullopt;
        }
        return TChange::Put(index, ValuesAt(base, index));
    }
};

// Each kind made on a register on which UndoOf found what to work on.
void Make(Torvel& base, const TChange::TAdd& add) {
    base.Add(ViewsOf(add.values));
}

void Make(Torvel& base, const TChange::TEdit& edit) {
    for (int i = 0; i < kFieldCount; ++i) {
        base.Set(edit.index, static_cast<TField>(i), edit.values[i]);
    }
}

void Make(Torvel& base, const TChange::TDelete& deletion) {
    base.Delete(deletion.recordNumber);
}

void Make(Torvel& base, const TChange::TInsert& insert) {
    base.Insert(insert.index, ViewsOf(insert.stored));
}

void Make(Torvel& base, const TChange::TPut& put) {
    base.Put(put.index, ViewsOf(put.stored));
}

void Make(Torvel& base, const TChange::TAppend& append) {
    base.Reserve(static_cast<std::size_t>(base.Count()) + append.rows.Count());
    for (std::size_t entry = 0; entry < append.rows.Count(); ++entry) {
        base.Add(append.rows.Views(entry));
    }
}

void Make(Torvel& base, const TChange::TAppendStored& append) {
    base.Reserve(static_cast<std::size_t>(base.Count()) + append.stored.Count());
    for (std::size_t entry = 0; entry < append.stored.Count(); ++entry) {
        // Insert at Count() appends while keeping the values as stored, where Add would pass them
        // through the property writes again.
        base.Insert(base.Count(), append.stored.Views(entry));
    }
}

void Make(Torvel& base, const TChange::TTruncate& truncate) {
    // Removes from the end, where the record number of the last entry equals the count. With 5
    // entries and a `keep` of 3, records 5 and 4 go.
    while (base.Count() > truncate.keep) {
        base.Delete(base.Count());
    }
}

// An order is put in place once: what takes it back is its inverse.
std::optional<TChange> Reordered(Torvel& base, TGatheredOrder gathered) {
    if (!base.Reorder(std::move(gathered))) {
        return std::nullopt;
    }
    return UndoOfOrder(gathered.Order());
}

template <std::size_t... Alternative>
std::optional<TChange> BlankOfKind(std::uint8_t kind, std::index_sequence<Alternative...>) {
    std::optional<TChange> blank;
    const auto take = [kind, &blank]<std::size_t Index>() {
        using TKind = std::variant_alternative_t<Index, TChange::TWhat>;
        // Matches the stored number against kKind, not against the position in the variant, so the
        // order of the alternatives may change without altering what a number means. The numbers
        // are distinct, so at most one alternative is taken; 0 or 11 leaves `blank` empty.
        if (static_cast<std::uint8_t>(TKind::kKind) == kind) {
            blank.emplace().what.template emplace<Index>();
        }
    };
    (take.template operator()<Alternative>(), ...);
    return blank;
}

}  // namespace

std::optional<TChange> ChangeOfKind(std::uint8_t kind) {
    return BlankOfKind(kind, std::make_index_sequence<std::variant_size_v<TChange::TWhat>>());
}

std::optional<TChange> UndoOf(const Torvel& base, const TChange& change) {
    return std::visit(TUndoFinder{base}, change.what);
}

// A Sort and a Reorder work out their order once, for the change and what takes it back.
std::optional<TChange> ApplyChange(Torvel& base, const TChange& change) {
    return std::visit(TOverloaded{[&base](const TChange::TSort& sort) {
                                      return ApplySortOrder(base,
                                                            base.Gather(base.SortOrder(sort.key)));
                                  },
                                  [&base](const TChange::TReorder& reorder) {
                                      return Reordered(base, base.Gather(reorder.formerIndexAt));
                                  },
                                  [&base, &change](const auto& kind) {
                                      // The undo comes first because Make overwrites or removes
                                      // the values it copies. The two lambdas above win over this
                                      // generic one for their kinds, so Sort and Reorder need no
                                      // Make, while a new kind without one does not compile.
                                      std::optional<TChange> undo = UndoOf(base, change);
                                      if (undo) {
                                          Make(base, kind);
                                      }
                                      return undo;
                                  }},
                      change.what);
}

std::vector<Torvel> AppendedEntries(const TEntryRows& rows) {
    constexpr std::size_t kLeastPerPart = 1 << 15;
    const std::size_t count = rows.Count();
    const std::size_t parts = PartsFor(count, kLeastPerPart);
    // Sized before the threads start, so no element moves while they run. Each thread fills its
    // own register and only reads the shared rows; the parts are consecutive ranges, so the
    // vector's order is the order of the rows.
    std::vector<Torvel> entries(parts);
    RunOnThreads(parts, [&](std::size_t part) {
        const std::size_t end = PartBegin(count, parts, part + 1);
        Torvel& into = entries[part];
        into.Reserve(end - PartBegin(count, parts, part));
        for (std::size_t entry = PartBegin(count, parts, part); entry < end; ++entry) {
            into.Add(rows.Views(entry));
        }
    });
    return entries;
}

std::optional<TChange> ApplySortOrder(Torvel& base, TGatheredOrder sorted) {
    if (sorted.Order().empty() && base.Count() > 0) {
        return std::nullopt;
    }
    return Reordered(base, std::move(sorted));
}
