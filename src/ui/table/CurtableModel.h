#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <memory>
#include <vector>

class Torvel;
struct TTableChange;

// The rows of the main table: row 0 holds the column titles, every other row one entry of
// the registry. The model keeps only which entry each row shows and builds the cells when
// the view asks, so showing a million entries costs no more than showing ten.
class TCurtableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        Number,
        Model,
        Color,
        RegNumber,
        Region,
        InspectionYear,
        Surname,
        Name,
        Address,
        ColumnCount
    };

    // The registry is read through the owner's pointer, which each Open replaces.
    explicit TCurtableModel(const std::unique_ptr<Torvel>& registry, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The headers stay hidden, since row 0 carries the titles on screen; a screen reader
    // still reads them: the column titles above, the record numbers beside the rows.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The title row alone.
    void ShowTitleOnly();
    // The title row and every entry of the registry, in registry order.
    void ShowAllEntries();
    // The title row and the given entries (0-based registry indices), in the given order.
    void ShowEntries(std::vector<std::int32_t> indices);

    // Follows a change of the registry, which has been made: while the table shows every
    // entry, entries changed are told as changed and entries added at the end as rows
    // inserted; anything else (a reset, entries removed or put in between, a count that does
    // not follow, a table of chosen entries) shows every entry anew.
    void Follow(const TTableChange& change);
    bool ShowsAllEntries() const { return allEntries_; }

    // The registry indices of the data rows, in table order: what the table shows.
    std::vector<std::int32_t> ShownEntries() const;

    // The registry index shown in a data row; -1 for the title row or a row not shown.
    std::int32_t EntryOfRow(int row) const;
    // The data row that shows the entry; -1 when none does.
    int RowOfEntry(std::int32_t entry) const;

    // The largest record number the table can show: the register's count.
    std::int32_t LargestNumber() const;

    static QString Title(int column);

private:
    const std::unique_ptr<Torvel>& registry_;
    bool allEntries_ = false;
    std::int32_t allCount_ = 0;  // entries shown in all-entries mode, fixed at the reset
    std::vector<std::int32_t> entries_;
};
