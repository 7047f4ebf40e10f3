/*
 * Watches the view for keys and its viewport for double clicks, and turns them into signals. A
 * handled event returns true and stops here; the others return false and go on to the table.
 */
#include "ui/main/EntryKeys.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>

TEntryKeys* TEntryKeys::InstallOn(QAbstractItemView* view) {
    // The view is the parent, so it deletes the filter with itself.
    return new TEntryKeys(view);
}

TEntryKeys::TEntryKeys(QAbstractItemView* view)
    : QObject(view), view_(view), viewport_(view->viewport()) {
    view->installEventFilter(this);
    viewport_->installEventFilter(this);
}

bool TEntryKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries KeypadModifier, so that one is let through; a held Delete
        // asks only once.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat()) {
            return false;
        }
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                emit EditAsked();
                return true;
            case Qt::Key_Delete:
                emit DeleteAsked();
                return true;
            default:
                return false;
        }
    }
    // Off the cells indexAt gives row -1, so a double click on empty space asks nothing.
    if (watched == viewport_ && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Row 0 holds the titles, whose borders the double click fits to the columns' text.
        if (mouse->button() == Qt::LeftButton &&
            view_->indexAt(mouse->position().toPoint()).row() > 0) {
            emit EditAsked();
            return true;
        }
    }
    return false;
}
