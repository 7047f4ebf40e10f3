#include "ui/AddWindow.h"

#include <QPushButton>
#include <utility>

#include "files/Change.h"
#include "registry/AutoArray.h"
#include "ui/MainLink.h"

TForm2::TForm2(TAppState& state, TMainLink& main, TDialogs& dialogs)
    : TRecordWindow(state, main, dialogs,
                    {.caption = QStringLiteral("Добавить"),
                     .clientSize = {218, 281},
                     .autoTop = 8,
                     .ownerTop = 151,
                     .buttonBoxTop = 247,
                     .buttonWidth = 77,
                     .button2Left = 121,
                     .button1Caption = QStringLiteral("Добавить")}) {
    setObjectName(QStringLiteral("Form2"));
    ConnectHandler(Button1, &QPushButton::clicked, &TForm2::Button1Click);
}

void TForm2::Button1Click() {
    const auto values = TypedValues();
    if (!values) {
        return;
    }
    const TChange change = TChange::Add(std::move(*values));
    if (!Main().RecordChange(change)) {
        return;
    }
    ApplyChange(Base(), change);
    Main().ShowCount();
    Main().showall();
    ClearFields();
    Main().MarkChanged();
    close();
}

void TForm2::FormClose() {
    ClearFields();
}
