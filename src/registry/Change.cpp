#include "registry/Change.h"

#include <utility>

#include "registry/AutoArray.h"

TChange TChange::Add(TValues values) {
    return {.kind = TChangeKind::Add, .number = 0, .values = std::move(values)};
}

TChange TChange::Edit(std::int32_t index, TValues values) {
    return {.kind = TChangeKind::Edit, .number = index, .values = std::move(values)};
}

TChange TChange::Delete(std::int32_t number) {
    return {.kind = TChangeKind::Delete, .number = number, .values = {}};
}

TChange TChange::Sort(std::int32_t key) {
    return {.kind = TChangeKind::Sort, .number = key, .values = {}};
}

void ApplyChange(Torvel& base, const TChange& change) {
    switch (change.kind) {
        case TChangeKind::Add: {
            TValueViews views;
            for (int i = 0; i < kFieldCount; ++i) {
                views[i] = change.values[i];
            }
            base.Add(views);
            break;
        }
        case TChangeKind::Edit:
            for (int i = 0; i < kFieldCount; ++i) {
                base.Set(change.number, static_cast<TField>(i), change.values[i]);
            }
            break;
        case TChangeKind::Delete:
            base.Delete(change.number);
            break;
        case TChangeKind::Sort:
            base.SortBy(change.number);
            break;
    }
}
