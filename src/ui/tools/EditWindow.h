#pragma once

#include <QLineEdit>
#include <cstdint>

#include "ui/tools/RecordWindow.h"

// The Edit window (layout name Form3): looks an entry up by its record number, shows its eight
// values and writes the changed values back into it.
class TEditWindow : public TRecordWindow {
    Q_OBJECT

public:
    TEditWindow(TRegisterDocument& document, TMainLink& main, TDialogs& dialogs);

    // Opens the window with the entry (0-based index) looked up, the focus in its first
    // value, as if its number had been typed.
    void OpenOn(std::int32_t index);

    // Looks up the typed record number; runs when the focus leaves the number field for
    // another control of the window.
    void NumberExit();
    // The work button "Изменить".
    void ChangeClick();

    // The 0-based index of the entry last looked up; after a failed lookup the number
    // that was typed.
    std::int32_t EditIndex = 0;

protected:
    void FormClose() override;
    bool MayWrite() const override;
    std::int32_t CheckedEntry() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LookUp();
    void RunPendingExit();
    void RefuseNumber();

    QLineEdit* numberEdit_;  // Edit9: the record number to look up

    // A lookup succeeded in this opening of the window and no lookup failed since.
    bool lookedUp_ = false;
    // The focus left the number field and the lookup has not run yet.
    bool exitPending_ = false;
};
