#include "ui/ToolWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "ui/MainLink.h"

TToolWindow::TToolWindow(TMainLink& main, const QString& caption, QSize clientSize)
    : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::CustomizeWindowHint),
      main_(main) {
    setWindowTitle(caption);
    setFixedSize(clientSize);
}

void TToolWindow::OpenTool() {
    if (!placed_) {
        PlaceOverMainWindow();
        placed_ = true;
    }
    show();
    if (QWidget* mainWindow = main_.MainWindow(); mainWindow && windowHandle()) {
        windowHandle()->setTransientParent(mainWindow->windowHandle());
    }
    raise();
    activateWindow();
}

void TToolWindow::closeEvent(QCloseEvent* event) {
    FormClose();
    main_.SetMainEnabled(true);
    event->accept();
}

void TToolWindow::PlaceOverMainWindow() {
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QPoint centre = area.center();
    if (QWidget* mainWindow = main_.MainWindow()) {
        centre = mainWindow->frameGeometry().center();
    }
    QPoint topLeft = centre - QPoint(width() / 2, height() / 2);
    topLeft.setX(std::max(topLeft.x(), area.left()));
    topLeft.setY(std::max(topLeft.y(), area.top()));
    move(topLeft);
}
