#include "ui/tools/ToolWindow.h"

#include "document/RegisterDocument.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "ui/common/CommandBoundary.h"
#include "ui/speech/EnterPressesButton.h"
#include "ui/tools/Controls.h"
#include "ui/tools/MainLink.h"

namespace {

// A titled group carries its caption set into the top line of its etched frame, so the
// frame runs half a line below the group's top and encloses the controls laid out below
// it. An untitled group's frame runs along its edges: its title is a null text, which the
// [title] selector does not match.
const QString kGroupFrames = QStringLiteral(
    "QGroupBox { border: 2px groove palette(mid); }"
    "QGroupBox[title] { margin-top: 1ex; }"
    "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0px 2px; }");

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

TToolWindow::TToolWindow(TRegisterDocument& document, TMainLink& main, TDialogs& dialogs,
                         const QString& caption, QSize clientSize)
    : QWidget(nullptr,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      document_(document),
      main_(main),
      dialogs_(dialogs) {
    // Before the caption is set: setting it may already ask for this window's interface.
    ExposeToolWindowsAsDialogs();
    setWindowTitle(caption);
    setFixedSize(clientSize);
    setStyleSheet(kGroupFrames);

    // The sunken edge around the client area that the program's windows share.
    edge_ = new QFrame(this);
    edge_->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    edge_->setGeometry(rect());
    edge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    edge_->lower();

    TEnterPressesButton::InstallOn(this);
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, &TToolWindow::FollowFocus);
}

// The base destructor moves the focus out of the dying window; this part is gone by then.
const Torvel& TToolWindow::Base() const {
    return *document_.Register();
}

void TToolWindow::SetClientHeight(int height) {
    setFixedSize(width(), height);
    edge_->setGeometry(rect());
}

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

void TToolWindow::CloseClick() {
    close();
}

// The main window comes back even when resetting the controls fails: it must not stay
// disabled with no tool window open.
void TToolWindow::closeEvent(QCloseEvent* event) {
    RunHandler([this] { FormClose(); });
    main_.SetMainEnabled(true);
    event->accept();
}

// Nothing in the windows uses Escape, so the key arrives here from whichever control has
// the focus. Closing needs no valid input, as the title bar's close button needs none.
void TToolWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CloseClick();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TToolWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == workButton_ && event->type() == QEvent::EnabledChange) {
        ShowWorkHint();
    }
    return QWidget::eventFilter(watched, event);
}

void TToolWindow::ExplainWorkButton(const QString& whatEnables, QWidget* firstControl) {
    workHint_ = whatEnables;
    hintedControl_ = firstControl;
    if (firstControl) {
        hintedControlDescription_ = firstControl->accessibleDescription();
    }
    workButton_->installEventFilter(this);
    ShowWorkHint();
}

void TToolWindow::ShowWorkHint() {
    const bool disabled = !workButton_->isEnabled();
    const QString hint = disabled ? workHint_ : QString();
    workButton_->setToolTip(hint);
    workButton_->setAccessibleDescription(hint);
    if (!hintedControl_) {
        return;
    }
    QStringList description;
    if (!hintedControlDescription_.isEmpty()) {
        description << hintedControlDescription_;
    }
    if (disabled) {
        description << QStringLiteral("Кнопка «%1» недоступна: %2")
                           .arg(workButton_->text(), workHint_.toLower());
    }
    hintedControl_->setAccessibleDescription(description.join(QStringLiteral(". ")));
}

bool TToolWindow::RunHandler(const std::function<void()>& handler) {
    return RunCommand(dialogs_, handler);
}

void TToolWindow::MakeButtonBox(const TButtonBoxLayout& layout) {
    constexpr int kButtonTop = 3;
    constexpr int kButtonHeight = 25;
    QGroupBox* box = MakeGroup(this, QStringLiteral("ButtonBox"), {}, layout.place);
    workButton_ =
        MakeButton(box, QStringLiteral("Button1"), layout.workButtonCaption,
                   {layout.workButtonLeft, kButtonTop, layout.buttonWidth, kButtonHeight});
    closeButton_ =
        MakeButton(box, QStringLiteral("Button2"), layout.closeButtonCaption,
                   {layout.closeButtonLeft, kButtonTop, layout.buttonWidth, kButtonHeight});
    workButton_->setEnabled(false);
    ConnectHandler(closeButton_, &QPushButton::clicked, &TToolWindow::CloseClick);
}

void TToolWindow::SetTabChain(const std::vector<QWidget*>& chain) {
    for (std::size_t i = 1; i < chain.size(); ++i) {
        setTabOrder(chain[i - 1], chain[i]);
    }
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
