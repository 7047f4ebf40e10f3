#pragma once

#include <QObject>

class QAbstractItemView;

// Tells a screen reader which cell is current whenever the table takes the focus. The
// toolkit reports a cell only when the current cell moves; a table that gets the focus back
// (by Tab, or when a tool window or a box closes) would be announced as a table alone,
// leaving the user to guess where in it they are.
class TCurrentCellReader : public QObject {
    Q_OBJECT

public:
    static void InstallOn(QAbstractItemView* view);

signals:
    // The cell has just been reported to the screen reader as the focused one.
    void Reported(int row, int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TCurrentCellReader(QAbstractItemView* view);
    void ReportCurrentCell();

    QAbstractItemView* view_;
};
