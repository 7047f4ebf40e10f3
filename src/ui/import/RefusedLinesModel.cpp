/*
 * Serves the preview's refused lines to a view without copying them, so Recounted has to follow
 * each new count.
 */
#include "ui/import/RefusedLinesModel.h"

#include "ui/import/ListPreview.h"

TRefusedLinesModel::TRefusedLinesModel(const TListPreview& preview, QObject* parent)
    : QAbstractListModel(parent), preview_(preview) {}

int TRefusedLinesModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(preview_.Entries().refused.size());
}

QVariant TRefusedLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
        return {};
    }
    return preview_.RefusedText(static_cast<std::size_t>(index.row()));
}

void TRefusedLinesModel::Recounted() {
    // The entries are already replaced by now; the reset makes the view drop its old rows.
    beginResetModel();
    endResetModel();
}
