/*
 * Changes an existing entry in two steps: a record number is looked up and its entry shown in the
 * fields, then the work button writes the edited values back. The lookup runs when focus leaves
 * the number field, queued through exitPending_, or at once from OpenOn. EditIndex names an entry
 * only while lookedUp_ is true, and writing depends on that flag.
 */
#include "ui/tools/EditWindow.h"

#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <utility>

#include "document/RegisterDocument.h"
#include "registry/AutoArray.h"
#include "registry/Change.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/tools/Controls.h"
#include "ui/tools/FieldEdit.h"
#include "ui/tools/RecordNumber.h"

namespace {

// Other reasons, such as another window becoming active or a popup opening, do not count as
// leaving, so switching windows starts no lookup.
bool LeavesForAnotherControl(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason ||
           reason == Qt::OtherFocusReason;
}

}  // namespace

TEditWindow::TEditWindow(TRegisterDocument& document, TMainLink& main, TDialogs& dialogs)
    : TRecordWindow(document, main, dialogs,
                    {.caption = QStringLiteral("Изменить"),
                     .clientSize = {217, 302},
                     .autoTop = 39,
                     .ownerTop = 176,
                     .buttonBoxTop = 266,
                     .buttonWidth = 70,
                     .closeButtonLeft = 128,
                     .workButtonCaption = QStringLiteral("Изменить")}) {
    setObjectName(QStringLiteral("Form3"));

    QGroupBox* numberGroup = MakeGroup(this, QStringLiteral("GroupBox1"), {}, {8, 4, 201, 35});
    auto* numberLabel = new QLabel(QStringLiteral("Номер записи:"), numberGroup);
    numberLabel->setObjectName(QStringLiteral("Label9"));
    numberLabel->move(16, 11);
    numberLabel->adjustSize();
    numberEdit_ = new QLineEdit(numberGroup);
    numberEdit_->setObjectName(QStringLiteral("Edit9"));
    numberEdit_->setGeometry(117, 8, 81, 21);
    numberEdit_->installEventFilter(this);
    numberLabel->setBuddy(numberEdit_);
    numberEdit_->setAccessibleName(QStringLiteral("Номер записи"));

    OrderTabs(numberEdit_);
    ExplainWorkButton(QStringLiteral("Введите номер записи и измените значение"), FirstControl());
    ConnectHandler(WorkButton(), &QPushButton::clicked, &TEditWindow::ChangeClick);
}

bool TEditWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == numberEdit_ && event->type() == QEvent::FocusOut &&
        LeavesForAnotherControl(static_cast<QFocusEvent*>(event)->reason()) && !exitPending_) {
        // The lookup may show a box and move the focus; it runs once the focus change is
        // complete rather than in the middle of it.
        exitPending_ = true;
        QMetaObject::invokeMethod(this, &TEditWindow::RunPendingExit, Qt::QueuedConnection);
    }
    return TRecordWindow::eventFilter(watched, event);
}

void TEditWindow::RunPendingExit() {
    // The queued call may come late: ChangeClick has already run the lookup, or OpenOn or
    // FormClose has withdrawn it.
    if (!exitPending_) {
        return;
    }
    exitPending_ = false;
    if (isVisible()) {
        NumberExit();
    }
}

void TEditWindow::OpenOn(std::int32_t index) {
    OpenTool();
    // Indexes count from 0 and shown numbers from 1: index 4 is typed as 5, which LookUp turns
    // back into 4.
    numberEdit_->setText(QString::number(index + 1));
    NumberExit();
    // After a refusal the focus stays in the number field, where RefuseNumber put it.
    if (lookedUp_) {
        FirstField()->setFocus(Qt::OtherFocusReason);
        FirstField()->selectAll();
        // Moving the focus above can itself queue a lookup, which would show the entry again over
        // whatever the user has begun to type.
        exitPending_ = false;  // the number has just been looked up
    }
}

void TEditWindow::NumberExit() {
    RunHandler([this] { LookUp(); });
}

void TEditWindow::LookUp() {
    const QString typed = numberEdit_->text();
    if (!typed.isEmpty()) {
        EditIndex = TypedRecordNumber(typed);
    }
    // EditIndex still counts from 1 here. With 10 entries, 10 passes and becomes index 9, while 0
    // and 11 are refused; an empty field is refused before the old EditIndex is looked at.
    if (typed.isEmpty() || EditIndex < 1 || EditIndex > Base().Count()) {
        RefuseNumber();
        return;
    }
    --EditIndex;
    ShowEntry(EditIndex);
    lookedUp_ = true;
    WorkButton()->setEnabled(false);
}

// A number refused here also withdraws the lookup before it: EditIndex now holds the typed
// number, which may lie outside the register or name another entry than the one shown.
void TEditWindow::RefuseNumber() {
    lookedUp_ = false;
    FieldChanged();
    Dialogs().Notify(TBoxKind::Plain,
                     QStringLiteral("Введите номер записи 1-") + QString::number(Base().Count()));
    activateWindow();  // the box may have left another window active
    numberEdit_->setFocus(Qt::OtherFocusReason);
    numberEdit_->clear();
}

bool TEditWindow::MayWrite() const {
    return lookedUp_;
}

// The index counts from 0, so -1 can stand for no entry looked up.
std::int32_t TEditWindow::CheckedEntry() const {
    return lookedUp_ ? EditIndex : -1;
}

void TEditWindow::ChangeClick() {
    if (exitPending_) {
        // The press left the number field: its lookup comes first and replaces the fields.
        RunPendingExit();
        // This click writes nothing: the fields now show the entry just looked up, or the number
        // was refused, and the user has to press again.
        return;
    }
    // The register may have shrunk since the lookup, so the index is checked again before the
    // write.
    if (!lookedUp_ || !Base().IsIndex(EditIndex)) {
        return;
    }
    const auto values = TypedValues();
    if (!values) {
        return;
    }
    const auto outcome = Document().Apply(TChange::Edit(EditIndex, std::move(*values)));
    ClearFields();
    numberEdit_->clear();
    // The message appears only when the document reports the change as made; the window closes
    // either way.
    if (outcome == TChangeOutcome::Made) {
        Dialogs().Notify(TBoxKind::Plain, QStringLiteral("Запись изменена"));
    }
    close();
}

void TEditWindow::FormClose() {
    ClearFields();
    numberEdit_->clear();
    // The next opening must look up a number before anything can be written, and a lookup still
    // queued finds its flag cleared.
    lookedUp_ = false;
    exitPending_ = false;
}
