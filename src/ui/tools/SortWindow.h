#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "registry/SortKey.h"
#include "ui/tools/ToolWindow.h"

class QButtonGroup;
class QRadioButton;

// The Sort window (layout name Form5): reorders the register by one of four keys.
class TSortWindow : public TToolWindow {
    Q_OBJECT

public:
    TSortWindow(TRegisterDocument& document, TMainLink& main, TDialogs& dialogs);

    // The work button is enabled while an option is checked, so a sort always has its key.
    void KeyChosen();
    // The work button "Сортировать". A long sort shows the progress box, whose "Отмена" stops
    // it and leaves the window open.
    void SortClick();

protected:
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // 1 model, 2 number, 3 year, 4 surname; 0 while no option is checked.
    std::optional<TSortKey> CheckedKey() const;
    QRadioButton* OptionAboveButtons() const;

    // RadioButton1 to RadioButton4: model, number, year, surname.
    std::array<QRadioButton*, 4> options_{};
    QButtonGroup* optionGroup_ = nullptr;
};
