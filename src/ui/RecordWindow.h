#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string>

#include "registry/FieldRules.h"
#include "ui/ToolWindow.h"

class QGroupBox;
class QLabel;
class TFieldEdit;
class Torvel;
struct TAppState;

// Where a record window puts its groups and buttons (the two groups look alike in both).
struct TRecordLayout {
    QString caption;
    QSize clientSize;
    int autoTop;       // AddAutoBox
    int ownerTop;      // AddOwnerBox
    int buttonBoxTop;  // ButtonBox
    int buttonWidth;   // Button1 and Button2
    int button2Left;
    QString button1Caption;
};

// What the Add and Edit windows share: the eight fields of an entry in their two groups,
// the button group, the rule that enables Button1 and the checks of the typed values.
class TRecordWindow : public TToolWindow {
    Q_OBJECT

public:
    // Button1 is enabled when all eight fields hold text (blanks count) and the window
    // allows a write.
    void editchange();

protected:
    TRecordWindow(TAppState& state, TMainLink& main, TDialogs& dialogs,
                  const TRecordLayout& layout);

    virtual bool MayWrite() const { return true; }

    // The typed values as the register takes them, or nullopt after showing why one of
    // them cannot be stored.
    std::optional<std::array<std::string, kFieldCount>> TypedValues();

    // Tab order: the given control (if any), Edit1 to Edit8, Button1, Button2.
    void OrderTabs(QWidget* first);

    QWidget* FirstControl() override { return firstControl_; }

    // Fills the eight fields from the entry; the field with the focus has its text selected.
    void ShowEntry(std::int32_t index);
    void ClearFields();

    Torvel& Base();

    QGroupBox* AddAutoBox;
    QGroupBox* AddOwnerBox;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    TFieldEdit* Edit1;
    TFieldEdit* Edit2;
    TFieldEdit* Edit3;
    TFieldEdit* Edit4;
    TFieldEdit* Edit5;
    TFieldEdit* Edit6;
    TFieldEdit* Edit7;
    TFieldEdit* Edit8;

private:
    std::array<TFieldEdit*, kFieldCount> Fields() const;

    TAppState& state_;
    QWidget* firstControl_ = nullptr;
};
