#pragma once

#include <QAbstractListModel>

class TListPreview;

// The lines of a list that cannot be taken, one row each, read from the preview as they are
// shown: a million of them cost no more than the rows in view.
class TRefusedLinesModel : public QAbstractListModel {
    Q_OBJECT

public:
    TRefusedLinesModel(const TListPreview& preview, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The preview counted its lines again.
    void Recounted();

private:
    const TListPreview& preview_;
};
