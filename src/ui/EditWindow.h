#pragma once

#include <QLineEdit>
#include <cstdint>

#include "ui/RecordWindow.h"

class QGroupBox;
class QLabel;

// The Edit window: looks an entry up by its record number, shows its eight values and
// writes the changed values back into it.
class TForm3 : public TRecordWindow {
    Q_OBJECT

public:
    TForm3(TAppState& state, TMainLink& main, TDialogs& dialogs);

    // Looks up the record number typed into Edit9; runs when the focus leaves Edit9 for
    // another control of the window.
    void EditExit();
    void Button1Click();

    // The 0-based index of the entry last looked up; after a failed lookup the number
    // that was typed.
    std::int32_t EditIndex = 0;

protected:
    void FormClose() override;
    bool MayWrite() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LookUp();
    void RunPendingExit();
    void RefuseNumber();

    QGroupBox* GroupBox1;
    QLabel* Label9;
    QLineEdit* Edit9;

    // A lookup succeeded in this opening of the window and no lookup failed since.
    bool lookedUp_ = false;
    // The focus left Edit9 and the lookup has not run yet.
    bool exitPending_ = false;
};
