#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <optional>
#include <vector>

#include "registry/EntryChecks.h"
#include "registry/ValueCounts.h"

class Torvel;

// The summary's table: every value of the counted column with its count and its share of the
// entries counted, the largest count first; or, for the checks, each kind of finding. Cells are
// made only when the view asks for them.
class TSummaryModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Value, Count, Share, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // The counts of the field's values in the register, which must outlive them.
    void SetCounts(TValueCounts counts, const Torvel& registry, TField field);
    const TValueCounts& Counts() const { return counts_; }

    // A row of the checks: a kind of finding (none: any finding) and its entries.
    struct TFindingRow {
        std::optional<TFinding> finding;
        std::int64_t count = 0;
    };
    // The checks' rows instead of a column's values, of so many entries counted.
    void SetFindings(std::vector<TFindingRow> rows, std::int64_t entries);
    const TFindingRow& FindingRow(int row) const;

    // The text and the count of a row, whichever it shows.
    QString RowText(int row) const;
    std::int64_t RowCount(int row) const;
    std::int64_t Entries() const { return entries_; }

    // How a value reads in the summary: as its first entry spells it, "не число" for the
    // years that are no number, "(пусто)" for an empty one.
    QString ValueText(const TValueCount& value) const;
    static QString ShareText(std::int64_t count, std::int64_t of);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    TValueCounts counts_;
    std::vector<TFindingRow> findings_;
    bool findingsShown_ = false;
    std::int64_t entries_ = 0;
    const Torvel* registry_ = nullptr;
    TField field_ = TField::Model;
};
