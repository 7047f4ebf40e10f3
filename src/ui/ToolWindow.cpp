#include "ui/ToolWindow.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "ui/EnterPressesButton.h"
#include "ui/MainLink.h"

namespace {

// A plain widget is a "filler" to a screen reader, so it would not announce the window as
// it opens. A tool window is a dialog to it, named by its caption.
QAccessibleInterface* ToolWindowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(TToolWindow::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
    }
    return nullptr;
}

void ExposeToolWindowsAsDialogs() {
    static const bool installed = [] {
        QAccessible::installFactory(&ToolWindowAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace

TToolWindow::TToolWindow(TMainLink& main, const QString& caption, QSize clientSize)
    : QWidget(nullptr,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      main_(main) {
    // Before the caption is set: setting it may already ask for this window's interface.
    ExposeToolWindowsAsDialogs();
    setWindowTitle(caption);
    setFixedSize(clientSize);

    // The sunken edge around the client area that the program's windows share.
    auto* edge = new QFrame(this);
    edge->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    edge->setGeometry(rect());
    edge->setAttribute(Qt::WA_TransparentForMouseEvents);
    edge->lower();

    TEnterPressesButton::InstallOn(this);
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, &TToolWindow::FollowFocus);
}

// The base destructor moves the focus out of the dying window; this part is gone by then.
TToolWindow::~TToolWindow() {
    disconnect(focusWatch_);
}

void TToolWindow::OpenTool() {
    if (!placed_) {
        PlaceOverMainWindow();
        placed_ = true;
    }
    create();
    if (QWidget* mainWindow = main_.MainWindow(); mainWindow && windowHandle()) {
        mainWindow->winId();  // gives the main window its native window
        windowHandle()->setTransientParent(mainWindow->windowHandle());
    }
    QWidget* target = lastFocus_ && lastFocus_->isEnabled() ? lastFocus_.data() : FirstControl();
    if (target) {
        target->setFocus(Qt::OtherFocusReason);
    }
    show();
    // Showing clears it; a keyboard user sees where the focus is before the first Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);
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

// Remembers the control the user was in. When a control is disabled while it has the
// focus, the toolkit passes the focus on; the window still counts the disabled control as
// the one that had it, so the next opening starts at the first tab stop instead.
void TToolWindow::FollowFocus(QWidget* old, QWidget* now) {
    if (!now || now->window() != this) {
        return;
    }
    if (old && old->window() == this && !old->isEnabled()) {
        return;
    }
    lastFocus_ = now;
}

QWidget* TToolWindow::FirstControl() {
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() &&
            w->isVisibleTo(this)) {
            return w;
        }
    }
    return nullptr;
}
