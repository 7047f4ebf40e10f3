#pragma once

#include "ui/RecordWindow.h"

// The Add window: collects the eight values of a new entry and appends it to the register.
class TForm2 : public TRecordWindow {
    Q_OBJECT

public:
    TForm2(TAppState& state, TMainLink& main, TDialogs& dialogs);

    void Button1Click();

protected:
    void FormClose() override;
};
