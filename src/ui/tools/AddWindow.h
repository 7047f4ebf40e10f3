#pragma once

#include "ui/tools/RecordWindow.h"

// The Add window (layout name Form2): collects the eight values of a new entry and appends it to
// the register.
class TAddWindow : public TRecordWindow {
    Q_OBJECT

public:
    TAddWindow(TRegisterDocument& document, TMainLink& main, TDialogs& dialogs);

    // The work button "Добавить".
    void AddClick();

protected:
    void FormClose() override;
};
