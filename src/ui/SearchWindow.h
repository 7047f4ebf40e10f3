#pragma once

#include <array>

#include "registry/Auto.h"
#include "ui/ToolWindow.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
struct TAppState;

// The Search window: lists in the main table every entry that has all the values whose
// boxes are checked.
class TForm4 : public TToolWindow {
    Q_OBJECT

public:
    TForm4(TAppState& state, TMainLink& main, TDialogs& dialogs);

    // Every opening starts with empty fields.
    void OpenTool() override;

    // Button1 is enabled while at least one box is checked.
    void ChechChange();
    void Button1Click();

protected:
    void FormClose() override;
    QWidget* FirstControl() override;

private:
    std::array<QCheckBox*, kFieldCount> Boxes() const;
    std::array<QLineEdit*, kFieldCount> Fields() const;

    TAppState& state_;

    QGroupBox* AddAutoBox;
    QGroupBox* AddOwnerBox;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox5;
    QCheckBox* CheckBox6;
    QCheckBox* CheckBox7;
    QCheckBox* CheckBox8;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QLineEdit* Edit7;
    QLineEdit* Edit8;
};
