#include "registry/Change.h"

#include <utility>

#include "registry/AutoArray.h"
#include "registry/TwoThreads.h"

TChange TChange::Add(TValues values) {
    return {.kind = TChangeKind::Add,
            .number = 0,
            .values = std::move(values),
            .order = {},
            .rows = {}};
}

TChange TChange::Edit(std::int32_t index, TValues values) {
    return {.kind = TChangeKind::Edit,
            .number = index,
            .values = std::move(values),
            .order = {},
            .rows = {}};
}

TChange TChange::Delete(std::int32_t number) {
    return {.kind = TChangeKind::Delete, .number = number, .values = {}, .order = {}, .rows = {}};
}

TChange TChange::Sort(std::int32_t key) {
    return {.kind = TChangeKind::Sort, .number = key, .values = {}, .order = {}, .rows = {}};
}

TChange TChange::Insert(std::int32_t index, TValues values) {
    return {.kind = TChangeKind::Insert,
            .number = index,
            .values = std::move(values),
            .order = {},
            .rows = {}};
}

TChange TChange::Put(std::int32_t index, TValues values) {
    return {.kind = TChangeKind::Put,
            .number = index,
            .values = std::move(values),
            .order = {},
            .rows = {}};
}

TChange TChange::Reorder(std::vector<std::uint32_t> order) {
    const auto count = static_cast<std::int32_t>(order.size());
    return {.kind = TChangeKind::Reorder,
            .number = count,
            .values = {},
            .order = std::move(order),
            .rows = {}};
}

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
    if (other.Count() == 0) {
        return;
    }
    TBlock& block = Own();
    const auto base = static_cast<std::uint32_t>(block.bytes.size());
    block.bytes += other.block_->bytes;
    block.ends.reserve(block.ends.size() + other.block_->ends.size());
    for (const std::uint32_t end : other.block_->ends) {
        block.ends.push_back(base + end);
    }
}

void TEntryRows::Reserve(std::size_t entries, std::size_t bytes) {
    TBlock& block = Own();
    block.ends.reserve(entries * kFieldCount);
    block.bytes.reserve(bytes);
}

bool TEntryRows::operator==(const TEntryRows& other) const {
    if (Count() == 0 || other.Count() == 0) {
        return Count() == other.Count();
    }
    return block_ == other.block_ ||
           (block_->bytes == other.block_->bytes && block_->ends == other.block_->ends);
}

TChange TChange::Append(TEntryRows rows) {
    const auto count = static_cast<std::int32_t>(rows.Count());
    return {.kind = TChangeKind::Append,
            .number = count,
            .values = {},
            .order = {},
            .rows = std::move(rows)};
}

TChange TChange::Truncate(std::int32_t keep) {
    return {.kind = TChangeKind::Truncate, .number = keep, .values = {}, .order = {}, .rows = {}};
}

TChange TChange::AppendStored(TEntryRows rows) {
    const auto count = static_cast<std::int32_t>(rows.Count());
    return {.kind = TChangeKind::AppendStored,
            .number = count,
            .values = {},
            .order = {},
            .rows = std::move(rows)};
}

bool HasRows(TChangeKind kind) {
    return kind == TChangeKind::Append || kind == TChangeKind::AppendStored;
}

bool HasValues(TChangeKind kind) {
    return kind == TChangeKind::Add || kind == TChangeKind::Edit || kind == TChangeKind::Insert ||
           kind == TChangeKind::Put;
}

namespace {

TValueViews ViewsOf(const TChange::TValues& values) {
    TValueViews views;
    for (int i = 0; i < kFieldCount; ++i) {
        views[i] = values[i];
    }
    return views;
}

TChange::TValues ValuesAt(const Torvel& base, std::int32_t index) {
    TChange::TValues values;
    const TValueViews views = base.Views(index);
    for (int i = 0; i < kFieldCount; ++i) {
        values[i] = views[i];
    }
    return values;
}

// The order that puts every entry back where it stood before `order` moved it.
std::vector<std::uint32_t> Inverse(const std::vector<std::uint32_t>& order) {
    std::vector<std::uint32_t> inverse(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        inverse[order[i]] = static_cast<std::uint32_t>(i);
    }
    return inverse;
}

// The entries from `keep` on, as they are stored.
TEntryRows RowsFrom(const Torvel& base, std::int32_t keep) {
    TEntryRows rows;
    for (std::int32_t index = keep; index < base.Count(); ++index) {
        rows.Push(base.Views(index));
    }
    return rows;
}

std::optional<TChange> Truncated(Torvel& base, std::int32_t keep) {
    if (keep < 0 || keep > base.Count()) {
        return std::nullopt;
    }
    TChange undo = TChange::AppendStored(RowsFrom(base, keep));
    while (base.Count() > keep) {
        base.Delete(base.Count());
    }
    return undo;
}

std::optional<TChange> Appended(Torvel& base, const TChange& change) {
    const std::int32_t keep = base.Count();
    base.Reserve(static_cast<std::size_t>(keep) + change.rows.Count());
    for (std::size_t entry = 0; entry < change.rows.Count(); ++entry) {
        if (change.kind == TChangeKind::Append) {
            base.Add(change.rows.Views(entry));
        } else {
            base.Insert(base.Count(), change.rows.Views(entry));
        }
    }
    return TChange::Truncate(keep);
}

std::optional<TChange> Reordered(Torvel& base, TGatheredOrder gathered) {
    if (!base.Reorder(std::move(gathered))) {
        return std::nullopt;
    }
    return TChange::Reorder(Inverse(gathered.Order()));
}

}  // namespace

std::optional<TChange> ApplyChange(Torvel& base, const TChange& change) {
    switch (change.kind) {
        case TChangeKind::Add:
            base.Add(ViewsOf(change.values));
            return TChange::Delete(base.Count());
        case TChangeKind::Edit: {
            if (!base.IsIndex(change.number)) {
                return std::nullopt;
            }
            TChange undo = TChange::Put(change.number, ValuesAt(base, change.number));
            for (int i = 0; i < kFieldCount; ++i) {
                base.Set(change.number, static_cast<TField>(i), change.values[i]);
            }
            return undo;
        }
        case TChangeKind::Delete: {
            // A journal read back may hold any number: checked before the index is worked out,
            // since the lowest number has no index below it.
            if (change.number < 1 || change.number > base.Count()) {
                return std::nullopt;
            }
            const std::int32_t index = change.number - 1;
            TChange undo = TChange::Insert(index, ValuesAt(base, index));
            base.Delete(change.number);
            return undo;
        }
        case TChangeKind::Sort:
            return ApplySortOrder(base, base.Gather(base.SortOrder(change.number)));
        case TChangeKind::Insert:
            if (change.number < 0 || change.number > base.Count()) {
                return std::nullopt;
            }
            base.Insert(change.number, ViewsOf(change.values));
            return TChange::Delete(change.number + 1);
        case TChangeKind::Put: {
            if (!base.IsIndex(change.number)) {
                return std::nullopt;
            }
            TChange undo = TChange::Put(change.number, ValuesAt(base, change.number));
            base.Put(change.number, ViewsOf(change.values));
            return undo;
        }
        case TChangeKind::Reorder:
            return Reordered(base, base.Gather(change.order));
        case TChangeKind::Append:
        case TChangeKind::AppendStored:
            return Appended(base, change);
        case TChangeKind::Truncate:
            return Truncated(base, change.number);
    }
    return std::nullopt;
}

std::vector<Torvel> AppendedEntries(const TEntryRows& rows) {
    constexpr std::size_t kLeastPerPart = 1 << 15;
    const std::size_t count = rows.Count();
    const std::size_t parts = PartsFor(count, kLeastPerPart);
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

std::optional<TChange> UndoOf(const Torvel& base, const TChange& change) {
    switch (change.kind) {
        case TChangeKind::Add:
            return TChange::Delete(base.Count() + 1);
        case TChangeKind::Edit:
        case TChangeKind::Put:
            if (!base.IsIndex(change.number)) {
                return std::nullopt;
            }
            return TChange::Put(change.number, ValuesAt(base, change.number));
        case TChangeKind::Delete:
            if (change.number < 1 || change.number > base.Count()) {
                return std::nullopt;
            }
            return TChange::Insert(change.number - 1, ValuesAt(base, change.number - 1));
        case TChangeKind::Insert:
            if (change.number < 0 || change.number > base.Count()) {
                return std::nullopt;
            }
            return TChange::Delete(change.number + 1);
        case TChangeKind::Sort: {
            const std::vector<std::uint32_t> order = base.SortOrder(change.number);
            if (order.empty() && base.Count() > 0) {
                return std::nullopt;
            }
            return TChange::Reorder(Inverse(order));
        }
        case TChangeKind::Reorder:
            if (!base.IsOrder(change.order)) {
                return std::nullopt;
            }
            return TChange::Reorder(Inverse(change.order));
        case TChangeKind::Append:
        case TChangeKind::AppendStored:
            return TChange::Truncate(base.Count());
        case TChangeKind::Truncate:
            if (change.number < 0 || change.number > base.Count()) {
                return std::nullopt;
            }
            return TChange::AppendStored(RowsFrom(base, change.number));
    }
    return std::nullopt;
}
