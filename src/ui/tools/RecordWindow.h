#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string>

#include "registry/FieldRules.h"
#include "ui/tools/ToolWindow.h"

class QLabel;
class QTimer;
class TAnnouncer;
class TFieldEdit;
class Torvel;

// Where a record window puts its groups and buttons (the two groups look alike in both).
struct TRecordLayout {
    QString caption;
    QSize clientSize;
    int autoTop;       // AddAutoBox
    int ownerTop;      // AddOwnerBox
    int buttonBoxTop;  // ButtonBox
    int buttonWidth;   // the work and close buttons
    int closeButtonLeft;
    QString workButtonCaption;
};

// What the Add and Edit windows share: the eight fields of an entry in their two groups,
// the button group, the rule that enables the work button, the checks of the typed
// values and the line below the buttons that names what looks wrong in them.
class TRecordWindow : public TToolWindow {
    Q_OBJECT

public:
    // The work button is enabled when all eight fields hold text (blanks count) and the
    // window allows a write.
    void FieldChanged();

protected:
    TRecordWindow(TRegisterDocument& document, TMainLink& main, TDialogs& dialogs,
                  const TRecordLayout& layout);

    virtual bool MayWrite() const { return true; }

    // The position of the entry the fields show, which the check of a plate already in the
    // register leaves out; -1 for a new entry.
    virtual std::int32_t CheckedEntry() const { return -1; }

    // The typed values as the register takes them, or nullopt after showing why one of
    // them cannot be stored.
    std::optional<std::array<std::string, kFieldCount>> TypedValues();

    // Tab order: the given control (if any), the eight fields, the work and close buttons.
    void OrderTabs(QWidget* first);

    QWidget* FirstControl() override { return firstControl_; }
    TFieldEdit* FirstField() const;

    // Fills the eight fields from the entry; the field with the focus has its text selected.
    void ShowEntry(std::int32_t index);
    void ClearFields();

private:
    const std::array<TFieldEdit*, kFieldCount>& Fields() const { return fields_; }

    // Names in the check line what looks wrong in the filled fields, never refusing them;
    // the window grows by the line while it has something to say.
    void CheckTyped();
    QStringList FindingsOfTyped() const;

    // Edit1 to Edit8, in the order of the entry's values.
    std::array<TFieldEdit*, kFieldCount> fields_{};
    QWidget* firstControl_ = nullptr;
    QLabel* checkLine_ = nullptr;    // CheckLine
    QTimer* checkLater_ = nullptr;   // one check for a burst of changes (a lookup fills eight)
    TAnnouncer* speaker_ = nullptr;  // says a new finding, wherever the focus is
    int plainHeight_ = 0;            // the window's height without the check line
};
