#pragma once

#include <array>
#include <cstdint>

#include "ui/ToolWindow.h"

class QButtonGroup;
class QGroupBox;
class QRadioButton;
struct TAppState;

// The Sort window: reorders the register by one of four keys.
class TForm5 : public TToolWindow {
    Q_OBJECT

public:
    TForm5(TAppState& state, TMainLink& main, TDialogs& dialogs);

    // Button1 is enabled while an option is checked, so a sort always has its key.
    void RadioChoose();
    void Button1Click();

protected:
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // 1 model, 2 number, 3 year, 4 surname; 0 while no option is checked.
    std::int32_t CheckedKey() const;
    std::array<QRadioButton*, 4> Options() const;
    QRadioButton* OptionAboveButtons() const;

    TAppState& state_;

    QGroupBox* RadioGroup1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    QButtonGroup* options_;
};
