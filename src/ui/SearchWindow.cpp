#include "ui/SearchWindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "registry/AutoArray.h"
#include "ui/AppState.h"
#include "ui/Controls.h"
#include "ui/Cp1251.h"
#include "ui/Dialogs.h"
#include "ui/FieldCaption.h"
#include "ui/MainLink.h"

namespace {

constexpr int kGroupWidth = 225;

const QString kFieldDescription =
    QStringLiteral("Искомое значение; учитывается, когда отмечен флажок «%1»");
const QString kBoxDescription = QStringLiteral("Искать по значению из поля «%1»");

QCheckBox* MakeBox(QGroupBox* group, int number, int top) {
    // The region's box is the one caption that starts with a small letter.
    const auto field = static_cast<TField>(number - 1);
    const QString caption =
        field == TField::Region ? QStringLiteral("регион") : FieldCaption(field);
    auto* box = new QCheckBox(caption, group);
    box->setObjectName(QStringLiteral("CheckBox%1").arg(number));
    box->setGeometry(10, top, 75, 17);
    return box;
}

QLineEdit* MakeField(QGroupBox* group, int number, int top) {
    auto* edit = new QLineEdit(group);
    edit->setObjectName(QStringLiteral("Edit%1").arg(number));
    edit->setGeometry(96, top, 125, 21);
    return edit;
}

}  // namespace

TForm4::TForm4(TAppState& state, TMainLink& main, TDialogs& dialogs)
    : TToolWindow(main, dialogs, QStringLiteral("Поиск"), {241, 281}), state_(state) {
    setObjectName(QStringLiteral("Form4"));
    AddAutoBox = MakeGroup(this, QStringLiteral("AddAutoBox"), QStringLiteral("Автомобиль"),
                           {8, 8, kGroupWidth, 137});
    AddOwnerBox = MakeGroup(this, QStringLiteral("AddOwnerBox"), QStringLiteral("Владелец"),
                            {8, 151, kGroupWidth, 90});

    CheckBox1 = MakeBox(AddAutoBox, 1, 18);
    CheckBox2 = MakeBox(AddAutoBox, 2, 40);
    CheckBox3 = MakeBox(AddAutoBox, 3, 62);
    CheckBox4 = MakeBox(AddAutoBox, 4, 84);
    CheckBox5 = MakeBox(AddAutoBox, 5, 106);
    CheckBox6 = MakeBox(AddOwnerBox, 6, 19);
    CheckBox7 = MakeBox(AddOwnerBox, 7, 40);
    CheckBox8 = MakeBox(AddOwnerBox, 8, 62);

    Edit1 = MakeField(AddAutoBox, 1, 16);
    Edit2 = MakeField(AddAutoBox, 2, 38);
    Edit3 = MakeField(AddAutoBox, 3, 60);
    Edit4 = MakeField(AddAutoBox, 4, 82);
    Edit5 = MakeField(AddAutoBox, 5, 104);
    Edit6 = MakeField(AddOwnerBox, 6, 17);
    Edit7 = MakeField(AddOwnerBox, 7, 38);
    Edit8 = MakeField(AddOwnerBox, 8, 60);

    MakeButtonBox({.place = {8, 247, kGroupWidth, 32},
                   .buttonWidth = 70,
                   .button1Left = 23,
                   .button2Left = 126,
                   .button1Caption = QStringLiteral("Поиск"),
                   .button2Caption = QStringLiteral("Закрыть")});

    // A field has no label of its own; the box beside it names it for a screen reader, and
    // the descriptions tell the two apart and how they work together.
    const auto boxes = Boxes();
    const auto fields = Fields();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        fields[i]->setAccessibleName(boxes[i]->text());
        fields[i]->setAccessibleDescription(kFieldDescription.arg(boxes[i]->text()));
        boxes[i]->setAccessibleDescription(kBoxDescription.arg(boxes[i]->text()));
    }

    // The button group stands between the two groups of criteria in the tab order.
    SetTabChain({Edit1, Edit2, Edit3, Edit4, Edit5, CheckBox1, CheckBox2, CheckBox3, CheckBox4,
                 CheckBox5, Button1, Button2, Edit6, Edit7, Edit8, CheckBox6, CheckBox7,
                 CheckBox8});

    for (QCheckBox* box : Boxes()) {
        ConnectHandler(box, &QCheckBox::toggled, &TForm4::ChechChange);
    }
    ConnectHandler(Button1, &QPushButton::clicked, &TForm4::Button1Click);
}

void TForm4::OpenTool() {
    for (QLineEdit* edit : Fields()) {
        edit->clear();
    }
    TToolWindow::OpenTool();
}

void TForm4::ChechChange() {
    const auto boxes = Boxes();
    Button1->setEnabled(
        std::any_of(boxes.begin(), boxes.end(), [](const QCheckBox* b) { return b->isChecked(); }));
}

void TForm4::Button1Click() {
    // Criteria take the form the entry gives a stored value, so that they compare equal.
    std::array<std::string, kFieldCount> criteria;
    bool anyCriterion = false;
    bool unmatchable = false;
    const auto boxes = Boxes();
    const auto fields = Fields();
    for (int i = 0; i < kFieldCount; ++i) {
        if (!boxes[i]->isChecked()) {
            continue;
        }
        const std::optional<std::string> typed = ToCp1251(fields[i]->text());
        if (!typed) {
            unmatchable = true;  // the register holds no such character
            continue;
        }
        criteria[i] = NormalizeValue(static_cast<TField>(i), *typed);
        anyCriterion = anyCriterion || !criteria[i].empty();
    }

    std::vector<std::int32_t> found;
    if (anyCriterion && !unmatchable) {
        TValueViews views;
        std::copy(criteria.begin(), criteria.end(), views.begin());
        found = state_.AutoBase->Find(views);
    }
    const bool nothing = found.empty();
    Main().ShowRows(std::move(found));
    if (nothing) {
        Dialogs().Notify(TBoxKind::Plain, QStringLiteral("Ничего не найдено!"));
    }
    close();
}

void TForm4::FormClose() {
    for (QCheckBox* box : Boxes()) {
        box->setChecked(false);
    }
}

QWidget* TForm4::FirstControl() {
    return Edit1;
}

std::array<QCheckBox*, kFieldCount> TForm4::Boxes() const {
    return {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7, CheckBox8};
}

std::array<QLineEdit*, kFieldCount> TForm4::Fields() const {
    return {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8};
}
