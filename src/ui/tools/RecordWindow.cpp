/*
 * Builds the form with an entry's eight values and keeps its work button and check line in step
 * with what is typed. Each text change runs FieldChanged, which sets the button at once and leaves
 * the check to a timer; CheckTyped then asks FindingsOfTyped for the lines to show, resizes the
 * window and announces them. These findings only inform, while TypedValues is the step that can
 * refuse the values before a write. Arrays here are indexed by TField, so field order, captions
 * and stored values must stay aligned.
 */
#include "ui/tools/RecordWindow.h"

#include <QAccessible>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

#include "registry/AutoArray.h"
#include "registry/EntryChecks.h"
#include "ui/common/Cp1251.h"
#include "ui/common/FieldCaption.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/speech/Announcer.h"
#include "ui/tools/Controls.h"
#include "ui/tools/FieldEdit.h"
#include "ui/tools/FindingTexts.h"
#include "ui/tools/ValueCheck.h"

namespace {

// Room for each value in the record file; number, region and year are kept shorter.
constexpr std::array<int, kFieldCount> kMaxLengths{20, 20, 6, 3, 4, 40, 40, 100};

// Geometry inside a group, in pixels: a field is 125 wide and ends at 73 + 125 = 198, just within
// the group's 201.
constexpr int kFieldLeft = 73;
constexpr int kLabelLeft = 16;
constexpr int kRowStep = 22;
constexpr int kGroupWidth = 201;
constexpr int kCheckLineGap = 4;

// The field whose value a finding is about; a finding shows only while its fields hold text.
bool FindingShows(TFinding finding, const std::array<bool, kFieldCount>& filled) {
    const auto has = [&filled](TField field) { return filled[static_cast<std::size_t>(field)]; };
    switch (finding) {
        case TFinding::PlateShape:
        case TFinding::PlateLatin:
            return has(TField::Number);
        case TFinding::RegionUnknown:
            return has(TField::Region);
        case TFinding::YearNotNumber:
        case TFinding::YearOutOfRange:
            return has(TField::Tex);
        case TFinding::PlateTaken:
            // A repeated plate is a matter of number and region together, so both must be filled.
            return has(TField::Number) && has(TField::Region);
    }
    return false;
}

QLabel* MakeLabel(QGroupBox* group, int number, int top) {
    // Object names count from 1 and TField from 0: Label1 belongs to field 0.
    auto* label = new QLabel(FieldCaption(static_cast<TField>(number - 1)), group);
    label->setObjectName(QStringLiteral("Label%1").arg(number));
    label->move(kLabelLeft, top);
    label->adjustSize();
    return label;
}

TFieldEdit* MakeField(QGroupBox* group, int number, int top) {
    auto* edit = new TFieldEdit(group, kMaxLengths[static_cast<std::size_t>(number - 1)]);
    edit->setObjectName(QStringLiteral("Edit%1").arg(number));
    edit->setGeometry(kFieldLeft, top, 125, 21);
    return edit;
}

}  // namespace

// The buttons and fields must exist before OrderTabs, which puts them in a chain. The change
// signals are connected after the check line, speaker and timer are made, because their handlers
// use these.
TRecordWindow::TRecordWindow(TRegisterDocument& document, TMainLink& main, TDialogs& dialogs,
                             const TRecordLayout& layout)
    : TToolWindow(document, main, dialogs, layout.caption, layout.clientSize) {
    QGroupBox* vehicleGroup =
        MakeGroup(this, QStringLiteral("AddAutoBox"), QStringLiteral("Автомобиль"),
                  {8, layout.autoTop, kGroupWidth, 137});
    QGroupBox* ownerGroup =
        MakeGroup(this, QStringLiteral("AddOwnerBox"), QStringLiteral("Владелец"),
                  {8, layout.ownerTop, kGroupWidth, 90});

    // The vehicle's five values, then the owner's three; labels first, as laid out.
    constexpr int kVehicleFields = 5;
    // Gives the group and the row in it for value i: 0 to 4 are vehicle rows 0 to 4, 5 to 7 are
    // owner rows 0 to 2. For i = 6 this is owner row 1, so its label stands at 19 + 22 = 41 and
    // its field at 16 + 22 = 38.
    const auto groupAndRow = [&](int i) {
        return i < kVehicleFields ? std::pair{vehicleGroup, i}
                                  : std::pair{ownerGroup, i - kVehicleFields};
    };
    std::array<QLabel*, kFieldCount> labels{};
    for (int i = 0; i < kFieldCount; ++i) {
        const auto [group, row] = groupAndRow(i);
        labels[i] = MakeLabel(group, i + 1, 19 + row * kRowStep);
    }
    for (int i = 0; i < kFieldCount; ++i) {
        const auto [group, row] = groupAndRow(i);
        fields_[i] = MakeField(group, i + 1, 16 + row * kRowStep);
    }

    MakeButtonBox({.place = {8, layout.buttonBoxTop, kGroupWidth, 32},
                   .buttonWidth = layout.buttonWidth,
                   .workButtonLeft = 3,
                   .closeButtonLeft = layout.closeButtonLeft,
                   .workButtonCaption = layout.workButtonCaption,
                   .closeButtonCaption = QStringLiteral("Закрыть")});

    // Each label names its field for a screen reader.
    for (std::size_t i = 0; i < labels.size(); ++i) {
        labels[i]->setBuddy(fields_[i]);
    }

    // The height to return to whenever the check line has nothing to say.
    plainHeight_ = layout.clientSize.height();
    checkLine_ = new QLabel(this);
    checkLine_->setObjectName(QStringLiteral("CheckLine"));
    checkLine_->setWordWrap(true);
    checkLine_->setGeometry(8, plainHeight_, kGroupWidth, 0);  // below everything, out of sight
    checkLine_->setAccessibleDescription(QStringLiteral("Что выглядит неверным в значениях"));
    checkLine_->hide();
    speaker_ = new TAnnouncer(this);
    checkLater_ = new QTimer(this);
    checkLater_->setSingleShot(true);
    // An interval of 0 fires once control is back in the event loop. Starting a running timer
    // restarts it, so several changes made in one handler end in one check that sees the final
    // texts.
    checkLater_->setInterval(0);
    ConnectHandler(checkLater_, &QTimer::timeout, &TRecordWindow::CheckTyped);

    for (TFieldEdit* edit : Fields()) {
        ConnectHandler(edit, &QLineEdit::textChanged, &TRecordWindow::FieldChanged);
    }
    // Makes the first value field the first control; a derived window can call OrderTabs again
    // with a control of its own.
    OrderTabs(nullptr);
}

void TRecordWindow::FieldChanged() {
    const auto fields = Fields();
    const bool allFilled = std::all_of(fields.begin(), fields.end(),
                                       [](const TFieldEdit* e) { return !e->text().isEmpty(); });
    // MayWrite is asked here, at the time of the change, so a window whose answer changes without
    // a text change must call FieldChanged itself to update the button.
    WorkButton()->setEnabled(allFilled && MayWrite());
    checkLater_->start();
}

QStringList TRecordWindow::FindingsOfTyped() const {
    std::array<std::string, kFieldCount> bytes;
    std::array<bool, kFieldCount> filled{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A character the register cannot hold is refused on the press; nothing to check.
        std::optional<std::string> typed = ToCp1251(fields_[i]->text());
        // Text that cannot be converted counts as not filled, just as an empty field does, so
        // findings about it are dropped below.
        filled[i] = typed && !typed->empty();
        bytes[i] = typed.value_or(std::string());
    }
    // An untouched or cleared form is not checked at all.
    if (std::none_of(filled.begin(), filled.end(), [](bool f) { return f; })) {
        return {};
    }
    TValueViews values;
    std::copy(bytes.begin(), bytes.end(), values.begin());
    TEntryFindings found = CheckEntry(Base(), values, QDate::currentDate().year(), CheckedEntry());
    // The whole entry is checked, then findings about unfilled fields are removed. With a number
    // typed and no region, RegionUnknown and PlateTaken go, while PlateShape and PlateLatin stay.
    std::erase_if(found.findings, [&filled](TFinding f) { return !FindingShows(f, filled); });
    return FindingLines(found);
}

void TRecordWindow::CheckTyped() {
    const QString text = FindingsOfTyped().join(u'\n');
    // The same findings as before cause no resizing and are not announced again while the user
    // types on.
    if (text == checkLine_->text()) {
        return;
    }
    checkLine_->setText(text);
    checkLine_->setAccessibleName(text);
    if (text.isEmpty()) {
        checkLine_->hide();
        SetClientHeight(plainHeight_);
        return;
    }
    // The height depends on the wrapped text, so it is measured after setText. A text 26 pixels
    // high makes the window 26 + 4 = 30 higher than its plain height.
    const int lineHeight = checkLine_->heightForWidth(kGroupWidth);
    checkLine_->setGeometry(8, plainHeight_, kGroupWidth, lineHeight);
    checkLine_->show();
    SetClientHeight(plainHeight_ + lineHeight + kCheckLineGap);
    // Sent after show(), when the line is visible and already carries its new name.
    QAccessibleEvent changed(checkLine_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    speaker_->Announce(text);
}

void TRecordWindow::OrderTabs(QWidget* first) {
    std::vector<QWidget*> order;
    if (first) {
        order.push_back(first);
    }
    // Remembered for FirstControl(); without a given control it is the field of the first value.
    firstControl_ = first ? first : fields_.front();
    for (TFieldEdit* edit : Fields()) {
        order.push_back(edit);
    }
    order.push_back(WorkButton());
    order.push_back(CloseButton());
    SetTabChain(order);
}

std::optional<std::array<std::string, kFieldCount>> TRecordWindow::TypedValues() {
    std::array<QString, kFieldCount> typed;
    const auto fields = Fields();
    std::transform(fields.begin(), fields.end(), typed.begin(),
                   [](const TFieldEdit* e) { return e->text(); });
    TCheckedValues checked = CheckValues(typed);
    // A refusal is shown to the user here, so a caller that gets nullopt has only to stop.
    if (!checked.refusal.isEmpty()) {
        Dialogs().Notify(TBoxKind::Plain, checked.refusal);
        return std::nullopt;
    }
    // The bytes are a member of a local object, so without the move they would be copied into the
    // result.
    return std::move(checked.bytes);
}

void TRecordWindow::ShowEntry(std::int32_t index) {
    const auto fields = Fields();
    for (int i = 0; i < kFieldCount; ++i) {
        // ShowValue rather than setText, so that a stored value longer than the field's capacity
        // is not cut. The index is not checked here and must be that of an existing entry.
        fields[i]->ShowValue(FromCp1251(Base().View(index, static_cast<TField>(i))));
    }
    // The focus may already be in a field that was empty when it came; typing there must
    // replace the value shown now, as when Tab enters a filled field.
    const auto focused = std::find(fields.begin(), fields.end(), focusWidget());
    // With the focus elsewhere, or nowhere, the search ends at end() and no text is selected.
    if (focused != fields.end()) {
        (*focused)->selectAll();
    }
}

TFieldEdit* TRecordWindow::FirstField() const {
    return fields_.front();
}

void TRecordWindow::ClearFields() {
    for (TFieldEdit* edit : Fields()) {
        edit->clear();
    }
    // The window is still shown: it takes its own height back before it hides.
    checkLater_->stop();
    // Clearing filled fields has started the timer through FieldChanged; it is stopped so that no
    // check runs later. Called directly, the check finds no filled field, hides the line and
    // restores the plain height.
    CheckTyped();
}
