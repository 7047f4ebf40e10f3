/*
 * Carries a new entry from the typed fields into the register and then refreshes the main window.
 * Each early return leaves before the fields are cleared and the window closed, so the clerk can
 * go on from there.
 */
#include "ui/AddWindow.h"

#include <QPushButton>
#include <utility>

#include "registry/AutoArray.h"
#include "registry/Change.h"
#include "ui/MainLink.h"

TAddWindow::TAddWindow(TAppState& state, TMainLink& main, TDialogs& dialogs)
    : TRecordWindow(state, main, dialogs,
                    {.caption = QStringLiteral("Добавить"),
                     .clientSize = {218, 281},
                     .autoTop = 8,
                     .ownerTop = 151,
                     .buttonBoxTop = 247,
                     .buttonWidth = 77,
                     .closeButtonLeft = 121,
                     .workButtonCaption = QStringLiteral("Добавить")}) {
    setObjectName(QStringLiteral("Form2"));
    ConnectHandler(WorkButton(), &QPushButton::clicked, &TAddWindow::AddClick);
}

void TAddWindow::AddClick() {
    const auto values = TypedValues();
    if (!values) {
        return;
    }
    const TChange change = TChange::Add(std::move(*values));
    // Asked before the register is touched: on false, Base() does not get the entry.
    if (!Main().RecordChange(change)) {
        return;
    }
    ApplyChange(Base(), change);
    Main().ShowCount();
    Main().ShowAllEntries();
    ClearFields();
    Main().MarkChanged();
    close();
}

// Drops values typed but not added, which AddClick's own clearing does not reach.
void TAddWindow::FormClose() {
    ClearFields();
}
