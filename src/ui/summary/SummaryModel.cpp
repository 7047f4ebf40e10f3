/*
 * Serves one table from either of two sources: the counted values of a column, or the kinds of
 * finding from the checks. SetCounts and SetFindings each switch the source inside a model reset,
 * and findingsShown_ tells the other methods which one to read. RowText and RowCount hide the
 * difference, so data builds its cells the same way for both. The total in entries_ is what each
 * share is taken of.
 */
#include "ui/summary/SummaryModel.h"

#include <QLocale>
#include <utility>

#include "registry/AutoArray.h"
#include "ui/common/Cp1251.h"
#include "ui/tools/FindingTexts.h"

namespace {

const QString kNotNumber = QStringLiteral("не число");
const QString kEmpty = QStringLiteral("(пусто)");
const QString kAnyFinding = QStringLiteral("есть замечания");
const QString kTitles[] = {QStringLiteral("Значение"), QStringLiteral("Записей"),
                           QStringLiteral("Доля")};

}  // namespace

// The counts keep no text of their own, so the register stays in use after this call: ValueText
// looks the spelling up there whenever a cell is asked for.
void TSummaryModel::SetCounts(TValueCounts counts, const Torvel& registry, TField field) {
    beginResetModel();
    counts_ = std::move(counts);
    // Read from the member, since the parameter has just been moved from.
    entries_ = counts_.entries;
    findings_.clear();
    findingsShown_ = false;
    registry_ = &registry;
    field_ = field;
    endResetModel();
}

void TSummaryModel::SetFindings(std::vector<TFindingRow> rows, std::int64_t entries) {
    // The reset tells the views to drop their indexes: the number of rows and their meaning both
    // change, and a current row does not survive it.
    beginResetModel();
    findings_ = std::move(rows);
    counts_ = {};
    entries_ = entries;
    findingsShown_ = true;
    endResetModel();
}

// Valid while the findings are shown; the row must lie within them, as nothing checks it here.
const TSummaryModel::TFindingRow& TSummaryModel::FindingRow(int row) const {
    return findings_[static_cast<std::size_t>(row)];
}

QString TSummaryModel::RowText(int row) const {
    if (findingsShown_) {
        const auto& finding = FindingRow(row).finding;
        return finding ? FindingKindName(*finding) : kAnyFinding;
    }
    return ValueText(counts_.values[static_cast<std::size_t>(row)]);
}

std::int64_t TSummaryModel::RowCount(int row) const {
    return findingsShown_ ? FindingRow(row).count
                          : counts_.values[static_cast<std::size_t>(row)].count;
}

QString TSummaryModel::ValueText(const TValueCount& value) const {
    if (value.notNumber) {
        return kNotNumber;
    }
    // The first entry that holds the value stands for all the entries counted with it, so values
    // folded together appear in that entry's spelling.
    const std::string_view shown = registry_->View(value.firstEntry, field_);
    return shown.empty() ? kEmpty : FromCp1251(shown);
}

QString TSummaryModel::ShareText(std::int64_t count, std::int64_t of) {
    // With no entries counted the share is 0 instead of a division by zero. One entry of three
    // gives 33.33…, shown with one decimal and the Russian comma as "33,3 %".
    const double percent =
        of == 0 ? 0.0 : 100.0 * static_cast<double>(count) / static_cast<double>(of);
    return QLocale(QLocale::Russian).toString(percent, 'f', 1) + QStringLiteral(" %");
}

int TSummaryModel::rowCount(const QModelIndex& parent) const {
    // A table has no rows below a cell, so a valid parent gets 0.
    return parent.isValid() ? 0
           : findingsShown_ ? static_cast<int>(findings_.size())
                            : static_cast<int>(counts_.values.size());
}

int TSummaryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TSummaryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    // The two number columns align right so that their digits line up; the value column falls
    // through and keeps the view's default.
    if (role == Qt::TextAlignmentRole && index.column() != Value) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
        case Value:
            return RowText(index.row());
        case Count:
            return QString::number(RowCount(index.row()));
        case Share:
            return ShareText(RowCount(index.row()), entries_);
        default:
            return {};
    }
}

QVariant TSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        return section >= 0 && section < ColumnCount ? kTitles[section] : QVariant();
    }
    // Rows are numbered from 1 on the vertical header.
    return QString::number(section + 1);
}
