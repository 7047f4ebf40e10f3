#pragma once

#include <QObject>

class QAbstractItemView;
class QWidget;

// The keys and the double click that act on the entry of the main table's current row: Enter
// (or a double click on a cell below the title row) asks to edit it, Delete to delete it.
// Other keys and clicks do what the table does with them.
class TEntryKeys : public QObject {
    Q_OBJECT

public:
    static TEntryKeys* InstallOn(QAbstractItemView* view);

signals:
    void EditAsked();
    void DeleteAsked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TEntryKeys(QAbstractItemView* view);

    QAbstractItemView* view_;
    // Kept apart: it reports its own end while the view is being destroyed.
    QWidget* viewport_;
};
