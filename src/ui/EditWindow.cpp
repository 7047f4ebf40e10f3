#include "ui/EditWindow.h"

#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <utility>

#include "files/Change.h"
#include "registry/AutoArray.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/FieldEdit.h"
#include "ui/MainLink.h"
#include "ui/RecordNumber.h"

namespace {

bool LeavesForAnotherControl(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason ||
           reason == Qt::OtherFocusReason;
}

}  // namespace

TForm3::TForm3(TAppState& state, TMainLink& main, TDialogs& dialogs)
    : TRecordWindow(state, main, dialogs,
                    {.caption = QStringLiteral("Изменить"),
                     .clientSize = {217, 302},
                     .autoTop = 39,
                     .ownerTop = 176,
                     .buttonBoxTop = 266,
                     .buttonWidth = 70,
                     .button2Left = 128,
                     .button1Caption = QStringLiteral("Изменить")}) {
    setObjectName(QStringLiteral("Form3"));

    GroupBox1 = MakeGroup(this, QStringLiteral("GroupBox1"), {}, {8, 4, 201, 35});
    Label9 = new QLabel(QStringLiteral("Номер записи:"), GroupBox1);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->move(16, 11);
    Label9->adjustSize();
    Edit9 = new QLineEdit(GroupBox1);
    Edit9->setObjectName(QStringLiteral("Edit9"));
    Edit9->setGeometry(117, 8, 81, 21);
    Edit9->installEventFilter(this);
    Label9->setBuddy(Edit9);
    Edit9->setAccessibleName(QStringLiteral("Номер записи"));

    OrderTabs(Edit9);
    ConnectHandler(Button1, &QPushButton::clicked, &TForm3::Button1Click);
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit9 && event->type() == QEvent::FocusOut &&
        LeavesForAnotherControl(static_cast<QFocusEvent*>(event)->reason()) && !exitPending_) {
        // The lookup may show a box and move the focus; it runs once the focus change is
        // complete rather than in the middle of it.
        exitPending_ = true;
        QMetaObject::invokeMethod(this, &TForm3::RunPendingExit, Qt::QueuedConnection);
    }
    return TRecordWindow::eventFilter(watched, event);
}

void TForm3::RunPendingExit() {
    if (!exitPending_) {
        return;
    }
    exitPending_ = false;
    if (isVisible()) {
        EditExit();
    }
}

void TForm3::EditExit() {
    RunHandler([this] { LookUp(); });
}

void TForm3::LookUp() {
    const QString typed = Edit9->text();
    if (!typed.isEmpty()) {
        EditIndex = TypedRecordNumber(typed);
    }
    if (typed.isEmpty() || EditIndex < 1 || EditIndex > Base().Count()) {
        RefuseNumber();
        return;
    }
    --EditIndex;
    ShowEntry(EditIndex);
    lookedUp_ = true;
    Button1->setEnabled(false);
}

// A number refused here also withdraws the lookup before it: EditIndex now holds the typed
// number, which may lie outside the register or name another entry than the one shown.
void TForm3::RefuseNumber() {
    lookedUp_ = false;
    editchange();
    Dialogs().Notify(TBoxKind::Plain,
                     QStringLiteral("Введите номер записи 1-") + QString::number(Base().Count()));
    activateWindow();  // the box may have left another window active
    Edit9->setFocus(Qt::OtherFocusReason);
    Edit9->clear();
}

bool TForm3::MayWrite() const {
    return lookedUp_;
}

void TForm3::Button1Click() {
    if (exitPending_) {
        // The press left Edit9: its lookup comes first and replaces the fields.
        RunPendingExit();
        return;
    }
    if (!lookedUp_ || !Base().IsIndex(EditIndex)) {
        return;
    }
    const auto values = TypedValues();
    if (!values) {
        return;
    }
    const TChange change = TChange::Edit(EditIndex, std::move(*values));
    if (!Main().RecordChange(change)) {
        return;
    }
    ApplyChange(Base(), change);
    ClearFields();
    Edit9->clear();
    Main().showall();
    Main().MarkChanged();
    Dialogs().Notify(TBoxKind::Plain, QStringLiteral("Запись изменена"));
    close();
}

void TForm3::FormClose() {
    ClearFields();
    Edit9->clear();
    lookedUp_ = false;
    exitPending_ = false;
}
