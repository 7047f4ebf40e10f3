/*
 * Builds the import preview dialog and keeps its controls in step with the TListPreview it refers
 * to. A changed column or title box goes through ShapeChanged, which has the preview count again
 * and then refreshes the refused lines and the counts. ShowShape goes the other way, from preview
 * to controls, with signals blocked so that it starts no count. The repeats box changes only what
 * would be appended and needs no new count.
 */
#include "ui/import/ListPreviewBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ui/common/FieldCaption.h"
#include "ui/import/ListPreview.h"
#include "ui/import/RefusedLinesModel.h"
#include "ui/speech/ChoiceBox.h"

namespace {

// Object names in the order of TField, since the constructor picks them by field number.
constexpr std::array<const char*, kFieldCount> kColumnNames{
    "ListColumnModel", "ListColumnColor",   "ListColumnNumber", "ListColumnRegion",
    "ListColumnTex",   "ListColumnSurname", "ListColumnName",   "ListColumnAdress"};

const QString kNothingToAppend = QStringLiteral("В списке нет записей, которые можно добавить");

}  // namespace

TListPreviewBox::TListPreviewBox(TListPreview& preview, QWidget* parent)
    : QDialog(parent), preview_(preview) {
    setObjectName(QStringLiteral("ListPreviewBox"));
    setWindowTitle(QStringLiteral("Добавить из файла"));
    auto* form = new QFormLayout;
    const QStringList choices = preview_.ColumnChoices();
    for (int field = 0; field < kFieldCount; ++field) {
        auto* box = new TChoiceBox(this);
        box->setObjectName(QLatin1String(kColumnNames[static_cast<std::size_t>(field)]));
        box->addItems(choices);
        auto* label = new QLabel(FieldCaption(static_cast<TField>(field)) + u':', this);
        label->setBuddy(box);
        form->addRow(label, box);
        columns_[static_cast<std::size_t>(field)] = box;
        // Connected only after the choices are in: filling an empty box moves its index from -1 to
        // 0, which would run ShapeChanged while titleRow_ and the later boxes are still null.
        connect(box, &QComboBox::currentIndexChanged, this, &TListPreviewBox::ShapeChanged);
    }
    titleRow_ = new QCheckBox(QStringLiteral("Первая строка — названия столбцов"), this);
    titleRow_->setObjectName(QStringLiteral("ListTitleRow"));
    connect(titleRow_, &QCheckBox::toggled, this, &TListPreviewBox::ShapeChanged);
    counts_ = new QLabel(this);
    counts_->setObjectName(QStringLiteral("ListCounts"));
    counts_->setWordWrap(true);
    takeRepeats_ = new QCheckBox(QStringLiteral("Добавить и повторы"), this);
    takeRepeats_->setObjectName(QStringLiteral("ListTakeRepeats"));
    // The repeats are already counted, so only the number to append, and with it the button, can
    // change.
    connect(takeRepeats_, &QCheckBox::toggled, this, [this](bool takes) {
        preview_.SetTakesRepeats(takes);
        ShowCounts();
    });
    auto* refusedLabel = new QLabel(QStringLiteral("Строки, которые не взять:"), this);
    auto* refusedView = new QListView(this);
    refusedView->setObjectName(QStringLiteral("ListRefused"));
    refused_ = new TRefusedLinesModel(preview_, refusedView);
    refusedView->setModel(refused_);
    // Lets the view measure one row instead of every one, which matters when a great many lines
    // are refused.
    refusedView->setUniformItemSizes(true);
    refusedLabel->setBuddy(refusedView);
    refusedView->setAccessibleName(QStringLiteral("Строки, которые не взять"));

    auto* buttons = new QDialogButtonBox(this);
    append_ = buttons->addButton(QStringLiteral("Добавить"), QDialogButtonBox::AcceptRole);
    append_->setObjectName(QStringLiteral("ListAppend"));
    append_->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("ListCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(titleRow_);
    column->addWidget(counts_);
    column->addWidget(takeRepeats_);
    column->addWidget(refusedLabel);
    column->addWidget(refusedView);
    column->addWidget(buttons);
    // Until here the boxes stand at their first choice; this sets them to the shape the preview
    // came with, whose entries are already counted.
    ShowShape();
    ShowCounts();
    columns_.front()->setFocus(Qt::OtherFocusReason);
}

// A count stopped by the user leaves the shape and the counts as they were.
void TListPreviewBox::ShapeChanged() {
    TListShape shape;
    shape.titleRow = titleRow_->isChecked();
    for (std::size_t field = 0; field < columns_.size(); ++field) {
        // Choice 0 becomes -1, no column; choice 3 becomes column 2, counted from 0.
        shape.columns[field] = columns_[field]->currentIndex() - 1;  // the first is none
    }
    // An unchanged shape skips the count. When the count is stopped, the controls already show the
    // new choice and have to be set back to the shape the preview kept.
    if (shape != preview_.Shape() && !preview_.Reshape(shape)) {
        ShowShape();
        return;
    }
    refused_->Recounted();
    ShowCounts();
}

void TListPreviewBox::ShowShape() {
    // Unblocked, each control set here would call ShapeChanged with the others still at their old
    // values and start a count for a mixed shape.
    const QSignalBlocker blockTitle(titleRow_);
    titleRow_->setChecked(preview_.Shape().titleRow);
    for (std::size_t field = 0; field < columns_.size(); ++field) {
        const QSignalBlocker block(columns_[field]);
        // The reverse of the step in ShapeChanged: -1, no column, selects choice 0.
        columns_[field]->setCurrentIndex(preview_.Shape().columns[field] + 1);
    }
}

void TListPreviewBox::ShowCounts() {
    counts_->setText(preview_.Counts());
    const bool any = preview_.ToAppend() > 0;
    append_->setEnabled(any);
    // An empty text also clears the reason left from an earlier count once there is something to
    // append.
    const QString why = any ? QString() : kNothingToAppend;
    append_->setToolTip(why);
    append_->setStatusTip(why);
    append_->setAccessibleDescription(why);
}
