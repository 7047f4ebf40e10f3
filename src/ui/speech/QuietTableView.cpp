#include "ui/speech/QuietTableView.h"

void TQuietTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (hasFocus()) {
        QTableView::currentChanged(current, previous);
    } else {
        // The same update of the view, without the table's report of the focus.
        QAbstractItemView::currentChanged(current, previous);
    }
}
