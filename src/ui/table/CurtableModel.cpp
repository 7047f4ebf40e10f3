/*
 * Feeds the main table by turning a row into a registry entry and a column into a field, and reads
 * the cell's text from the registry when the view asks for it. The table works in one of two ways:
 * with all entries shown, a row's entry is the row less one and a count is enough; otherwise a
 * list says which entry each row holds. The Show methods switch between the two with a full reset,
 * while Follow passes a change on in place where it can.
 */
#include "ui/table/CurtableModel.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "document/DocumentObserver.h"
#include "registry/AutoArray.h"
#include "ui/common/Cp1251.h"
#include "ui/common/FieldCaption.h"

// Keeps a reference to the owner's pointer, so that pointer must outlive the model, and it may be
// null. Until a Show method is called the table has its title row alone.
TCurtableModel::TCurtableModel(const std::unique_ptr<Torvel>& registry, QObject* parent)
    : QAbstractTableModel(parent), registry_(registry) {}

int TCurtableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    // The title row is counted even with no registry: 10 entries give 11 rows, none give 1.
    const std::int64_t shown = allEntries_ ? allCount_ : static_cast<std::int64_t>(entries_.size());
    return static_cast<int>(1 + shown);
}

int TCurtableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TCurtableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole) {
        return {};
    }
    if (index.row() == 0) {
        return Title(index.column());
    }
    const std::int32_t entry = EntryOfRow(index.row());
    // The rows change only when a Show method or Follow is called, so a row can name an entry that
    // a replaced or shortened registry no longer has; its cells are then blank.
    if (!registry_ || !registry_->IsIndex(entry)) {
        return {};
    }
    if (index.column() == Number) {
        return QString::number(entry + 1);
    }
    // Column 0 is the record number, so column 1 is field 0.
    return FromCp1251(registry_->View(entry, static_cast<TField>(index.column() - 1)));
}

QVariant TCurtableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
        return {};
    }
    // The range is tested first because Title throws for a column that does not exist.
    if (orientation == Qt::Horizontal) {
        return section >= 0 && section < ColumnCount ? Title(section) : QVariant();
    }
    // The title row has no number; a row not shown has no header at all.
    if (section == 0) {
        return QString();
    }
    const std::int32_t entry = EntryOfRow(section);
    return entry >= 0 ? QVariant(QString::number(entry + 1)) : QVariant();
}

Qt::ItemFlags TCurtableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void TCurtableModel::ShowTitleOnly() {
    ShowEntries({});
}

void TCurtableModel::ShowAllEntries() {
    // The mode, the count and the list change together between the begin and end calls, so a view
    // never sees a row count from one mode with the entries of the other.
    beginResetModel();
    allEntries_ = true;
    allCount_ = registry_ ? registry_->Count() : 0;
    entries_.clear();
    endResetModel();
}

void TCurtableModel::ShowEntries(std::vector<std::int32_t> indices) {
    beginResetModel();
    allEntries_ = false;
    allCount_ = 0;
    entries_ = std::move(indices);
    endResetModel();
}

// Rows are inserted only at the end, and never removed one by one: Qt's header walks every row
// after a removal or an insertion before its end, which costs more than showing every entry
// anew (a reset), and the record numbers of all the rows after would change as well.
void TCurtableModel::Follow(const TTableChange& change) {
    using TKind = TTableChange::TKind;
    // The registry already has its new count here, while allCount_ is still the count the view
    // knows. Comparing the two shows whether the change explains the whole difference.
    const std::int32_t count = registry_ ? registry_->Count() : 0;
    const bool changed = change.kind == TKind::Changed && allCount_ == count;
    const bool appended = change.kind == TKind::Inserted && change.entry == allCount_ &&
                          allCount_ + change.count == count;
    if (!allEntries_ || change.count <= 0 || change.entry < 0 ||
        change.entry + change.count > count || !(changed || appended)) {
        ShowAllEntries();
        return;
    }
    // With 10 entries shown and 3 added at the end, change.entry is 10, so the new rows are 11 to
    // 13, right after the old last row 10.
    const int first = change.entry + 1;  // the row of the first entry touched
    const int last = first + change.count - 1;
    if (changed) {
        emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
        return;
    }
    beginInsertRows({}, first, last);
    // rowCount is computed from allCount_, so it has to grow between the begin and end calls.
    allCount_ = count;
    endInsertRows();
}

std::vector<std::int32_t> TCurtableModel::ShownEntries() const {
    if (!allEntries_) {
        return entries_;
    }
    // Returns a fresh list in either mode; with all of 4 entries shown it is 0, 1, 2, 3.
    std::vector<std::int32_t> all(static_cast<std::size_t>(allCount_));
    std::iota(all.begin(), all.end(), 0);
    return all;
}

std::int32_t TCurtableModel::EntryOfRow(int row) const {
    if (row < 1 || row >= rowCount()) {
        return -1;
    }
    return allEntries_ ? row - 1 : entries_[static_cast<std::size_t>(row - 1)];
}

int TCurtableModel::RowOfEntry(std::int32_t entry) const {
    if (allEntries_) {
        return entry >= 0 && entry < allCount_ ? entry + 1 : -1;
    }
    // A linear search, unlike the direct answer above; if the list held an entry twice, the first
    // row would be given. The added 1 steps over the title row.
    const auto found = std::find(entries_.begin(), entries_.end(), entry);
    return found == entries_.end() ? -1 : static_cast<int>(found - entries_.begin()) + 1;
}

std::int32_t TCurtableModel::LargestNumber() const {
    return registry_ ? registry_->Count() : 0;
}

// The entry's values follow the record number in field order.
QString TCurtableModel::Title(int column) {
    if (column < Number || column >= ColumnCount) {
        throw std::out_of_range("no such column");
    }
    return column == Number ? QStringLiteral("№") : FieldCaption(static_cast<TField>(column - 1));
}
