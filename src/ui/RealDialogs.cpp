/*
 * Builds each box over the active window, runs it until the user is done and hands back a plain
 * value. Ask and Notify take caption and icon from the kind, while ShowError uses a fixed pair;
 * all three pass their text through SetText.
 */
#include "ui/RealDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "ui/AppTitle.h"

namespace {

constexpr int kInputMaxLength = 255;

// Plain leaves the switch for the application's title. Without a default label, the compiler can
// warn when a new kind is not handled.
QString CaptionOf(TBoxKind kind) {
    switch (kind) {
        case TBoxKind::Warning:
            return QStringLiteral("Warning");
        case TBoxKind::Error:
            return QStringLiteral("Error");
        case TBoxKind::Plain:
            break;
    }
    return ApplicationTitle();
}

QMessageBox::Icon SignOf(TBoxKind kind) {
    switch (kind) {
        case TBoxKind::Warning:
            return QMessageBox::Warning;
        case TBoxKind::Error:
            return QMessageBox::Critical;
        case TBoxKind::Plain:
            break;
    }
    return QMessageBox::NoIcon;
}

// The texts keep the carriage returns of their line breaks; a label would draw them as
// boxes, so the box shows the lines without them. A text may hold what the user typed, so
// it is never read as markup.
void SetText(QMessageBox& box, const QString& text) {
    QString shown = text;
    shown.remove(u'\r');
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
}

void ShowNotice(const QString& caption, QMessageBox::Icon sign, const QString& text) {
    QMessageBox box(sign, caption, QString(), QMessageBox::NoButton, QApplication::activeWindow());
    SetText(box, text);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    // Blocks until the user dismisses the box, so the caller's next step comes after the notice
    // was seen.
    box.exec();
}

}  // namespace

TAnswer TRealDialogs::Ask(TBoxKind kind, const QString& text) {
    QMessageBox box(SignOf(kind), CaptionOf(kind), QString(), QMessageBox::NoButton,
                    QApplication::activeWindow());
    SetText(box, text);
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    // Enter means Yes unless the user moves to the other button.
    box.setDefaultButton(yes);
    box.exec();
    if (box.clickedButton() == yes) {
        return TAnswer::Yes;
    }
    // Escape and the title bar's close button count as No, because Qt makes the only NoRole button
    // the escape button. None is left for a box that ends with neither button clicked.
    return box.clickedButton() == no ? TAnswer::No : TAnswer::None;
}

void TRealDialogs::Notify(TBoxKind kind, const QString& text) {
    ShowNotice(CaptionOf(kind), SignOf(kind), text);
}

void TRealDialogs::ShowError(const QString& text) {
    ShowNotice(ApplicationTitle(), QMessageBox::Critical, text);
}

QString TRealDialogs::InputBox(const QString& caption, const QString& prompt) {
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setInputMode(QInputDialog::TextInput);
    box.setOkButtonText(QStringLiteral("OK"));
    box.setCancelButtonText(QStringLiteral("Cancel"));
    // QInputDialog has no length limit of its own, so it is set on the line edit inside.
    if (auto* field = box.findChild<QLineEdit*>()) {
        field->setMaxLength(kInputMaxLength);
    }
    // Cancel gives an empty string, just as OK on an empty field does; callers cannot tell them
    // apart with isEmpty().
    if (box.exec() != QDialog::Accepted) {
        return {};
    }
    return box.textValue();
}
