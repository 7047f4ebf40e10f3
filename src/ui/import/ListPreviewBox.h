#pragma once

#include <QDialog>
#include <array>

#include "registry/FieldRules.h"

class QCheckBox;
class QLabel;
class QPushButton;
class TChoiceBox;
class TListPreview;
class TRefusedLinesModel;

// The preview of a list brought in from a file: which column each of the eight values comes
// from (`ListColumn` and the field's name, e.g. `ListColumnNumber`), whether the first line
// names the columns (`ListTitleRow`), the counts (`ListCounts`), whether the repeats come in
// too (`ListTakeRepeats`), and every line that cannot be taken (`ListRefused`). "Добавить"
// (`ListAppend`) confirms; it says why it is disabled when there is nothing to add.
class TListPreviewBox : public QDialog {
    Q_OBJECT

public:
    TListPreviewBox(TListPreview& preview, QWidget* parent);

private:
    void ShapeChanged();
    void ShowShape();
    void ShowCounts();

    TListPreview& preview_;
    std::array<TChoiceBox*, kFieldCount> columns_{};
    QCheckBox* titleRow_ = nullptr;
    QLabel* counts_ = nullptr;
    QCheckBox* takeRepeats_ = nullptr;
    TRefusedLinesModel* refused_ = nullptr;
    QPushButton* append_ = nullptr;
};
