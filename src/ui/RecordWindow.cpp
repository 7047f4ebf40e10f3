/*
 * Builds a form of eight entry fields for derived windows and moves values between those fields
 * and the register. The constructor creates the groups, fields and buttons, then connects every
 * field's textChanged to editchange, so a change of text, by the user or by code, decides again
 * whether Button1 is enabled. Text leaves through TypedValues, which checks it, and arrives
 * through ShowEntry, which converts the register's Windows-1251 values. Fields() lists Edit1 to
 * Edit8 in the order of the TField values 0 to 7, and the loops that pair a field with a value
 * depend on that order.
 */
#include "ui/RecordWindow.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "registry/AutoArray.h"
#include "ui/AppState.h"
#include "ui/Controls.h"
#include "ui/Cp1251.h"
#include "ui/Dialogs.h"
#include "ui/FieldCaption.h"
#include "ui/FieldEdit.h"
#include "ui/ValueCheck.h"

namespace {

// Room for each value in the record file; number, region and year are kept shorter.
constexpr std::array<int, kFieldCount> kMaxLengths{20, 20, 6, 3, 4, 40, 40, 100};

constexpr int kFieldLeft = 73;
constexpr int kLabelLeft = 16;
constexpr int kRowStep = 22;
constexpr int kGroupWidth = 201;

// The number counts from 1, as in the object names, while TField counts from 0: label 6 takes the
// caption of field 5.
QLabel* MakeLabel(QGroupBox* group, int number, int top) {
    auto* label = new QLabel(FieldCaption(static_cast<TField>(number - 1)), group);
    label->setObjectName(QStringLiteral("Label%1").arg(number));
    label->move(kLabelLeft, top);
    label->adjustSize();
    return label;
}

// The length limit is found by the same shift from 1 to 0, so field 8 gets kMaxLengths[7], which
// is 100.
TFieldEdit* MakeField(QGroupBox* group, int number, int top) {
    auto* edit = new TFieldEdit(group, kMaxLengths[static_cast<std::size_t>(number - 1)]);
    edit->setObjectName(QStringLiteral("Edit%1").arg(number));
    edit->setGeometry(kFieldLeft, top, 125, 21);
    return edit;
}

}  // namespace

TRecordWindow::TRecordWindow(TAppState& state, TMainLink& main, TDialogs& dialogs,
                             const TRecordLayout& layout)
    : TToolWindow(main, dialogs, layout.caption, layout.clientSize), state_(state) {
    AddAutoBox = MakeGroup(this, QStringLiteral("AddAutoBox"), QStringLiteral("Автомобиль"),
                           {8, layout.autoTop, kGroupWidth, 137});
    AddOwnerBox = MakeGroup(this, QStringLiteral("AddOwnerBox"), QStringLiteral("Владелец"),
                            {8, layout.ownerTop, kGroupWidth, 90});

    Label1 = MakeLabel(AddAutoBox, 1, 19);
    Label2 = MakeLabel(AddAutoBox, 2, 19 + kRowStep);
    Label3 = MakeLabel(AddAutoBox, 3, 19 + 2 * kRowStep);
    Label4 = MakeLabel(AddAutoBox, 4, 19 + 3 * kRowStep);
    Label5 = MakeLabel(AddAutoBox, 5, 19 + 4 * kRowStep);
    Label6 = MakeLabel(AddOwnerBox, 6, 19);
    Label7 = MakeLabel(AddOwnerBox, 7, 19 + kRowStep);
    Label8 = MakeLabel(AddOwnerBox, 8, 19 + 2 * kRowStep);

    // Rows are 22 pixels apart and fields 21 high, which leaves one pixel between neighbours. The
    // fifth field starts at 16 + 4 * 22 = 104 and ends at 125, inside the group's 137.
    Edit1 = MakeField(AddAutoBox, 1, 16);
    Edit2 = MakeField(AddAutoBox, 2, 16 + kRowStep);
    Edit3 = MakeField(AddAutoBox, 3, 16 + 2 * kRowStep);
    Edit4 = MakeField(AddAutoBox, 4, 16 + 3 * kRowStep);
    Edit5 = MakeField(AddAutoBox, 5, 16 + 4 * kRowStep);
    Edit6 = MakeField(AddOwnerBox, 6, 16);
    Edit7 = MakeField(AddOwnerBox, 7, 16 + kRowStep);
    Edit8 = MakeField(AddOwnerBox, 8, 16 + 2 * kRowStep);

    MakeButtonBox({.place = {8, layout.buttonBoxTop, kGroupWidth, 32},
                   .buttonWidth = layout.buttonWidth,
                   .button1Left = 3,
                   .button2Left = layout.button2Left,
                   .button1Caption = layout.button1Caption,
                   .button2Caption = QStringLiteral("Закрыть")});

    // Each label names its field for a screen reader.
    const std::array<QLabel*, kFieldCount> labels{Label1, Label2, Label3, Label4,
                                                  Label5, Label6, Label7, Label8};
    const auto fields = Fields();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        labels[i]->setBuddy(fields[i]);
    }

    // Connected after all fields and Button1 exist, because editchange reads every one of them.
    for (TFieldEdit* edit : Fields()) {
        ConnectHandler(edit, &QLineEdit::textChanged, &TRecordWindow::editchange);
    }
    OrderTabs(nullptr);
}

// Only text changes are connected to this. When the answer of MayWrite changes without one,
// Button1 keeps its old state until editchange is called directly.
void TRecordWindow::editchange() {
    const auto fields = Fields();
    const bool allFilled = std::all_of(fields.begin(), fields.end(),
                                       [](const TFieldEdit* e) { return !e->text().isEmpty(); });
    Button1->setEnabled(allFilled && MayWrite());
}

void TRecordWindow::OrderTabs(QWidget* first) {
    std::vector<QWidget*> order;
    if (first) {
        order.push_back(first);
    }
    // FirstControl() returns this pointer, so without a given control it falls back to Edit1 and
    // is not left null.
    firstControl_ = first ? first : Edit1;
    for (TFieldEdit* edit : Fields()) {
        order.push_back(edit);
    }
    order.push_back(Button1);
    order.push_back(Button2);
    SetTabChain(order);
}

std::optional<std::array<std::string, kFieldCount>> TRecordWindow::TypedValues() {
    std::array<QString, kFieldCount> typed;
    const auto fields = Fields();
    std::transform(fields.begin(), fields.end(), typed.begin(),
                   [](const TFieldEdit* e) { return e->text(); });
    // The result carries either a refusal text or the converted bytes. The refusal decides, so the
    // bytes are used only when it is empty.
    TCheckedValues checked = CheckValues(typed);
    if (!checked.refusal.isEmpty()) {
        Dialogs().Notify(TBoxKind::Plain, checked.refusal);
        return std::nullopt;
    }
    // The bytes are a member of a local object, which a plain return would copy; the move hands
    // over the strings instead.
    return std::move(checked.bytes);
}

// The index goes to View as it is, so the caller passes the position of an existing entry in the
// current register.
void TRecordWindow::ShowEntry(std::int32_t index) {
    const auto fields = Fields();
    for (int i = 0; i < kFieldCount; ++i) {
        fields[i]->ShowValue(FromCp1251(Base().View(index, static_cast<TField>(i))));
    }
    // The focus may already be in a field that was empty when it came; typing there must
    // replace the value shown now, as when Tab enters a filled field.
    const auto focused = std::find(fields.begin(), fields.end(), focusWidget());
    // With the focus on a button or on nothing, the search ends at end() and no selection changes.
    if (focused != fields.end()) {
        (*focused)->selectAll();
    }
}

void TRecordWindow::ClearFields() {
    for (TFieldEdit* edit : Fields()) {
        edit->clear();
    }
}

// Reads the state on each call, so a register that has been replaced is picked up at once. Don't
// keep the reference across such a replacement.
Torvel& TRecordWindow::Base() {
    return *state_.AutoBase;
}

std::array<TFieldEdit*, kFieldCount> TRecordWindow::Fields() const {
    return {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8};
}
