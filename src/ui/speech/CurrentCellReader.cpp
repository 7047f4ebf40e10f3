/*
 * Watches a view for the focus coming in and then reports its current cell to the screen reader as
 * a focused child of the table. The report is queued, so it checks the state of the view again
 * when it runs.
 */
#include "ui/speech/CurrentCellReader.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QEvent>

// The reader is a child of the view, which deletes it, so the caller keeps no pointer.
void TCurrentCellReader::InstallOn(QAbstractItemView* view) {
    view->installEventFilter(new TCurrentCellReader(view));
}

TCurrentCellReader::TCurrentCellReader(QAbstractItemView* view) : QObject(view), view_(view) {}

// The toolkit reports the table itself as focused right after this event; the cell follows
// that report, so that the screen reader reads it last.
bool TCurrentCellReader::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::FocusIn) {
        QMetaObject::invokeMethod(this, &TCurrentCellReader::ReportCurrentCell,
                                  Qt::QueuedConnection);
    }
    return false;
}

void TCurrentCellReader::ReportCurrentCell() {
    const QModelIndex current = view_->currentIndex();
    // By the time the queued call runs, the focus may have moved on or the current cell may be
    // gone.
    if (!view_->hasFocus() || !current.isValid()) {
        return;
    }
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view_);
    if (!table || !table->tableInterface()) {
        return;
    }
    QAccessibleInterface* cell = table->tableInterface()->cellAt(current.row(), current.column());
    const int child = cell ? table->indexOfChild(cell) : -1;
    if (child < 0) {
        return;
    }
    // The event names the table as its object and the cell by its child index, so a cell without
    // an index cannot be reported.
    QAccessibleEvent focused(view_, QAccessible::Focus);
    focused.setChild(child);
    QAccessible::updateAccessibility(&focused);
    emit Reported(current.row(), current.column());
}
