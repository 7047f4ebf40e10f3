#pragma once

#include <array>

#include "registry/FieldRules.h"
#include "ui/tools/ToolWindow.h"

class QCheckBox;
class QLineEdit;

// The Search window (layout name Form4): lists in the main table every entry that has all the
// values whose boxes are checked.
class TSearchWindow : public TToolWindow {
    Q_OBJECT

public:
    TSearchWindow(TRegisterDocument& document, TMainLink& main, TDialogs& dialogs);

    // Every opening starts with empty fields.
    void OpenTool() override;

    // The work button is enabled while at least one box is checked.
    void CriterionToggled();
    // The work button "Поиск".
    void SearchClick();

protected:
    void FormClose() override;
    QWidget* FirstControl() override;

private:
    // CheckBox1 to CheckBox8: which values a match must have, in the order of the entry's
    // values; Edit1 to Edit8: those values.
    std::array<QCheckBox*, kFieldCount> boxes_{};
    std::array<QLineEdit*, kFieldCount> fields_{};
};
