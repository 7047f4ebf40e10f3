#pragma once

#include <QTableView>

// A table view that tells a screen reader of its current cell only while it has the
// keyboard. Qt's table tells of every new current cell as the focus, so a screen reader
// leaves the control the user is in to read the table's cell whenever another control moves
// the table's current cell (a choice that recounts the table, for one).
class TQuietTableView : public QTableView {
    Q_OBJECT

public:
    using QTableView::QTableView;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};
