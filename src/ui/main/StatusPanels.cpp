/*
 * Lays a row of labels over a status bar as its child widget and follows the bar's resize events
 * to keep covering it.
 */
#include "ui/main/StatusPanels.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>

TStatusPanels::TStatusPanels(QStatusBar* bar, const std::vector<int>& widths) : QWidget(bar) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Runs one past the widths: two widths give three panels, the last without a fixed width but
    // with stretch 1, so it takes the remaining room.
    for (std::size_t i = 0; i <= widths.size(); ++i) {
        auto* panel = new QLabel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        if (i < widths.size()) {
            panel->setFixedWidth(widths[i]);
        }
        row->addWidget(panel, i < widths.size() ? 0 : 1);
        panels_.push_back(panel);
    }
    setGeometry(bar->rect());
    bar->installEventFilter(this);
}

bool TStatusPanels::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}
