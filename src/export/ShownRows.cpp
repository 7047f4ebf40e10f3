/*
 * Maps a shown row to a registry index. When every entry is shown, row and index are the same
 * number and no list is stored; otherwise the list is looked up, so a row must stay below Count.
 */
#include "export/ShownRows.h"

#include <utility>

#include "registry/AutoArray.h"

TShownRows TShownRows::AllEntries(std::string description) {
    TShownRows shown;
    shown.all_ = true;
    shown.description_ = std::move(description);
    return shown;
}

TShownRows TShownRows::Entries(std::vector<std::int32_t> indices, std::string description) {
    TShownRows shown;
    shown.indices_ = std::move(indices);
    shown.description_ = std::move(description);
    return shown;
}

std::int64_t TShownRows::Count(const Torvel& base) const {
    return all_ ? base.Count() : static_cast<std::int64_t>(indices_.size());
}

std::int32_t TShownRows::EntryAt(std::int64_t row) const {
    return all_ ? static_cast<std::int32_t>(row) : indices_[static_cast<std::size_t>(row)];
}
