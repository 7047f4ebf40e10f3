/*
 * Sets up the window for a new entry and handles its work button: the typed values become one Add
 * change applied to the document, then the fields are emptied and the window closes. FormClose
 * empties them too, so abandoned input does not linger.
 */
#include "ui/tools/AddWindow.h"

#include <QPushButton>
#include <utility>

#include "document/RegisterDocument.h"
#include "registry/Change.h"

TAddWindow::TAddWindow(TRegisterDocument& document, TMainLink& main, TDialogs& dialogs)
    : TRecordWindow(document, main, dialogs,
                    {.caption = QStringLiteral("Добавить"),
                     .clientSize = {218, 281},
                     .autoTop = 8,
                     .ownerTop = 151,
                     .buttonBoxTop = 247,
                     .buttonWidth = 77,
                     .closeButtonLeft = 121,
                     .workButtonCaption = QStringLiteral("Добавить")}) {
    setObjectName(QStringLiteral("Form2"));
    ExplainWorkButton(QStringLiteral("Заполните все поля"), FirstControl());
    ConnectHandler(WorkButton(), &QPushButton::clicked, &TAddWindow::AddClick);
}

void TAddWindow::AddClick() {
    const auto values = TypedValues();
    // Without a complete set of values the window stays open and the fields are left as typed.
    if (!values) {
        return;
    }
    Document().Apply(TChange::Add(std::move(*values)));
    ClearFields();
    close();
}

void TAddWindow::FormClose() {
    ClearFields();
}
