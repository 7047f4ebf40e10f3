/*
 * Lets the user tick values of an entry, type what they should be and list the matching entries in
 * the main window. A box and the field with the same index form one criterion, indexed by TField:
 * toggling boxes enables the work button, and SearchClick gathers the ticked values, searches the
 * register and passes the result to TMainLink::ShowRows. The fields are emptied when the window
 * opens, the boxes in FormClose.
 */
#include "ui/tools/SearchWindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "registry/AutoArray.h"
#include "ui/common/Cp1251.h"
#include "ui/common/FieldCaption.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/export/ExportTexts.h"
#include "ui/tools/Controls.h"
#include "ui/tools/MainLink.h"

namespace {

constexpr int kGroupWidth = 225;

// The accessible names and descriptions refer to each other: a field's description quotes its
// box's name, and a box's description quotes its field's name.
const QString kFieldName = QStringLiteral("%1, значение");
const QString kFieldDescription =
    QStringLiteral("Искомое значение; учитывается, когда отмечен флажок «%1»");
const QString kBoxDescription = QStringLiteral("Искать по значению из поля «%1»");

// "Искать по фамилии": what a box does, in the words a screen reader says for it.
QString BoxName(TField field) {
    // The words stand in TField order, since the field's value is the index; a change in that
    // order must be made here too.
    static const std::array<QString, kFieldCount> kByField{
        QStringLiteral("модели"),  QStringLiteral("цвету"),     QStringLiteral("номеру"),
        QStringLiteral("региону"), QStringLiteral("дате т.о."), QStringLiteral("фамилии"),
        QStringLiteral("имени"),   QStringLiteral("адресу")};
    return QStringLiteral("Искать по ") + kByField[static_cast<std::size_t>(field)];
}

QCheckBox* MakeBox(QGroupBox* group, int number, int top) {
    // The region's box is the one caption that starts with a small letter.
    const auto field = static_cast<TField>(number - 1);
    const QString caption =
        field == TField::Region ? QStringLiteral("регион") : FieldCaption(field);
    auto* box = new QCheckBox(caption, group);
    box->setObjectName(QStringLiteral("CheckBox%1").arg(number));
    // The box ends at 10 + 75 = 85 and its field starts at 96. The field ends at 96 + 125 = 221,
    // inside the group's 225.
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

TSearchWindow::TSearchWindow(TRegisterDocument& document, TMainLink& main, TDialogs& dialogs)
    : TToolWindow(document, main, dialogs, QStringLiteral("Поиск"), {241, 281}) {
    setObjectName(QStringLiteral("Form4"));
    QGroupBox* vehicleGroup = MakeGroup(this, QStringLiteral("AddAutoBox"),
                                        QStringLiteral("Автомобиль"), {8, 8, kGroupWidth, 137});
    QGroupBox* ownerGroup = MakeGroup(this, QStringLiteral("AddOwnerBox"),
                                      QStringLiteral("Владелец"), {8, 151, kGroupWidth, 90});

    // Boxes first, then fields, as laid out; the owner's rows sit a little apart.
    constexpr std::array<int, kFieldCount> kBoxTops{18, 40, 62, 84, 106, 19, 40, 62};
    // Each field stands 2 pixels above its box, which lines up a 21-pixel field with a 17-pixel
    // box: 16 + 21 / 2 and 18 + 17 / 2 are both about 26.
    constexpr std::array<int, kFieldCount> kFieldTops{16, 38, 60, 82, 104, 17, 38, 60};
    constexpr int kVehicleFields = 5;
    for (int i = 0; i < kFieldCount; ++i) {
        boxes_[i] = MakeBox(i < kVehicleFields ? vehicleGroup : ownerGroup, i + 1, kBoxTops[i]);
    }
    for (int i = 0; i < kFieldCount; ++i) {
        fields_[i] =
            MakeField(i < kVehicleFields ? vehicleGroup : ownerGroup, i + 1, kFieldTops[i]);
    }

    MakeButtonBox({.place = {8, 247, kGroupWidth, 32},
                   .buttonWidth = 70,
                   .workButtonLeft = 23,
                   .closeButtonLeft = 126,
                   .workButtonCaption = QStringLiteral("Поиск"),
                   .closeButtonCaption = QStringLiteral("Закрыть")});

    // A field has no label of its own: a screen reader names it after the box beside it, and
    // the box after what it does, so that the two never sound alike; the descriptions tell
    // how they work together.
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const auto field = static_cast<TField>(i);
        const QString fieldName = kFieldName.arg(FieldCaption(field));
        fields_[i]->setAccessibleName(fieldName);
        fields_[i]->setAccessibleDescription(kFieldDescription.arg(BoxName(field)));
        boxes_[i]->setAccessibleName(BoxName(field));
        boxes_[i]->setAccessibleDescription(kBoxDescription.arg(fieldName));
    }
    // The hint matches the rule in CriterionToggled: one ticked box is enough, whatever its field
    // holds.
    ExplainWorkButton(QStringLiteral("Отметьте хотя бы одно поле"), fields_.front());

    // The button group stands between the two groups of criteria in the tab order.
    SetTabChain({fields_[0], fields_[1], fields_[2], fields_[3], fields_[4], boxes_[0], boxes_[1],
                 boxes_[2], boxes_[3], boxes_[4], WorkButton(), CloseButton(), fields_[5],
                 fields_[6], fields_[7], boxes_[5], boxes_[6], boxes_[7]});

    for (QCheckBox* box : boxes_) {
        ConnectHandler(box, &QCheckBox::toggled, &TSearchWindow::CriterionToggled);
    }
    ConnectHandler(WorkButton(), &QPushButton::clicked, &TSearchWindow::SearchClick);
}

// The fields are emptied before the base class opens the window, so text from an earlier search
// does not show.
void TSearchWindow::OpenTool() {
    for (QLineEdit* edit : fields_) {
        edit->clear();
    }
    TToolWindow::OpenTool();
}

// Only the boxes count here. A ticked box with an empty field still enables the button, and
// SearchClick deals with that case.
void TSearchWindow::CriterionToggled() {
    WorkButton()->setEnabled(std::any_of(boxes_.begin(), boxes_.end(),
                                         [](const QCheckBox* b) { return b->isChecked(); }));
}

// Collects the criteria, describes them for the heading, searches, shows the rows and closes. An
// empty string in criteria stands for a value that is not searched by, whether its box is
// unticked, its field empty or its text not convertible.
void TSearchWindow::SearchClick() {
    // Criteria take the form the entry gives a stored value, so that they compare equal.
    std::array<std::string, kFieldCount> criteria;
    bool anyCriterion = false;
    bool unmatchable = false;
    for (int i = 0; i < kFieldCount; ++i) {
        // Text typed beside an unticked box is ignored.
        if (!boxes_[i]->isChecked()) {
            continue;
        }
        const std::optional<std::string> typed = ToCp1251(fields_[i]->text());
        if (!typed) {
            unmatchable = true;  // the register holds no such character
            // One such value rules out the whole search, even when other ticked fields hold good
            // criteria, since no entry could match them all.
            continue;
        }
        criteria[i] = NormalizeValue(static_cast<TField>(i), *typed);
        // Tested after normalizing, so a value that normalizes to nothing does not count. If every
        // ticked field ends up empty, the search is skipped and the result is empty.
        anyCriterion = anyCriterion || !criteria[i].empty();
    }

    QStringList described;
    for (int i = 0; i < kFieldCount; ++i) {
        // The heading names only the criteria that took part: with the number filled and the name
        // ticked but empty, it lists the number alone.
        if (!criteria[i].empty()) {
            described << FieldCaption(static_cast<TField>(i)) + QStringLiteral(" = ") +
                             FromCp1251(criteria[i]);
        }
    }
    std::vector<std::int32_t> found;
    if (anyCriterion && !unmatchable) {
        TValueViews views;
        std::copy(criteria.begin(), criteria.end(), views.begin());
        found = Base().Find(views);
    }
    // Read before the list is moved into ShowRows, after which found can no longer tell.
    const bool nothing = found.empty();
    // Called for an empty result as well, so the table is cut to its title row and old rows do not
    // stay behind the message.
    Main().ShowRows(std::move(found), ExportTexts::kSearchResult + described.join(u", "));
    if (nothing) {
        Dialogs().Notify(TBoxKind::Plain, QStringLiteral("Ничего не найдено!"));
    }
    close();
}

void TSearchWindow::FormClose() {
    for (QCheckBox* box : boxes_) {
        // Unticking a ticked box emits toggled and so runs CriterionToggled; after the last one
        // the work button is disabled again.
        box->setChecked(false);
    }
}

QWidget* TSearchWindow::FirstControl() {
    // The field of the first value, which also begins the tab chain, and not its box.
    return fields_.front();
}
