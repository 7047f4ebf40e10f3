/*
 * Builds a modal question around one choice box and hands back an index, not a text. The buttons
 * only end the dialog through accept or reject, so the caller reads the result of exec() first and
 * Chosen() after it.
 */
#include "ui/dialogs/ChoiceDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/speech/ChoiceBox.h"

TChoiceDialog::TChoiceDialog(const QString& caption, const QString& prompt,
                             const QStringList& items, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ChoiceDialog"));
    setWindowTitle(caption);
    auto* label = new QLabel(prompt, this);
    choice_ = new TChoiceBox(this);
    choice_->setObjectName(QStringLiteral("ChoiceItems"));
    choice_->addItems(items);
    // With the label as its buddy, an "&" letter in the prompt moves the focus to the list.
    label->setBuddy(choice_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addWidget(label);
    column->addWidget(choice_);
    column->addWidget(buttons);
    choice_->setFocus(Qt::OtherFocusReason);
}

// Gives -1 for an empty list, and still gives the current index after Cancel.
int TChoiceDialog::Chosen() const {
    return choice_->currentIndex();
}
