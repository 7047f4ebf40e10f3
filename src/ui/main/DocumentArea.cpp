/*
 * Lays out the frame, table and bar by hand: both setters, a resize, and showing or hiding the bar
 * lead to PlaceChildren, which works the geometry out anew.
 */
#include "ui/main/DocumentArea.h"

#include <QEvent>
#include <QFrame>

TDocumentArea::TDocumentArea(QWidget* parent) : QWidget(parent), frame_(new QFrame(this)) {
    frame_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

void TDocumentArea::SetTable(QWidget* table, int top) {
    table_ = table;
    tableTop_ = top;
    PlaceChildren();
}

void TDocumentArea::SetBottomBar(QWidget* bar) {
    bar_ = bar;
    bar->installEventFilter(this);
    PlaceChildren();
}

void TDocumentArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceChildren();
}

// Showing and hiding the bar gives the table's room to it and back.
bool TDocumentArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == bar_ &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        PlaceChildren();
    }
    return QWidget::eventFilter(watched, event);
}

void TDocumentArea::PlaceChildren() {
    frame_->setGeometry(rect());
    if (!table_) {
        return;
    }
    QRect room(0, tableTop_, width(), height() - tableTop_);
    // Asked relative to this area, so the bar gets its room even before the window itself is
    // shown.
    if (bar_ && bar_->isVisibleTo(this)) {
        const int barHeight = bar_->height();
        // QRect's bottom is its last row: with height 500, top 40 and a bar of 30, the bar starts
        // at 470 and the table ends at 469.
        bar_->setGeometry(room.left(), room.bottom() + 1 - barHeight, room.width(), barHeight);
        room.setBottom(room.bottom() - barHeight);
    }
    table_->setGeometry(room);
}
