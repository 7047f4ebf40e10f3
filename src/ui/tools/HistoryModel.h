#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "server/SharedRegister.h"

// The changes of one entry as "История записи" lists them, a change a row: when, which login,
// what was done, the values before and after. The column titles are the header's, so that a
// screen reader names each cell's column.
class THistoryModel : public QAbstractTableModel {
public:
    enum TColumn { When, Who, What, Before, After, ColumnCount };

    explicit THistoryModel(std::vector<TEntryChange> changes, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The cell's text, as shown.
    QString Text(int row, int column) const;
    static QString Title(int column);

    // The table as a CSV file as the register's export writes one: UTF-8 with a byte-order
    // mark, ";" between cells, a cell that holds ";", a quote or a line break in quotes (its
    // quotes doubled), CRLF after each line; the titles first.
    QByteArray Csv() const;
    // The table as HTML, for printing.
    QString Html(const QString& heading) const;

private:
    std::vector<TEntryChange> changes_;
};
