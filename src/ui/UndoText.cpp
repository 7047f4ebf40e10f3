#include "ui/UndoText.h"

#include "document/UndoHistory.h"

namespace {

const QString kUndo = QStringLiteral("Отменить");
const QString kRedo = QStringLiteral("Повторить");

// The sort keys as the Sort window offers them, said after "сортировку".
QString SortKeyText(std::int32_t key) {
    switch (key) {
        case 1:
            return QStringLiteral(" по марке");
        case 2:
            return QStringLiteral(" по номеру");
        case 3:
            return QStringLiteral(" по году тех.осмотра");
        case 4:
            return QStringLiteral(" по фамилии");
        default:
            return {};
    }
}

QString Entry(std::int32_t number) {
    return QStringLiteral(" записи ") + QString::number(number);
}

// " 1 записи", " 5 записей", " 21 записи": the genitive after a number.
QString Entries(std::int32_t count) {
    const bool one = count % 10 == 1 && count % 100 != 11;
    return QStringLiteral(" %1 %2").arg(count).arg(one ? QStringLiteral("записи")
                                                       : QStringLiteral("записей"));
}

// What the command made, in the words of the menu. An Add's record number is the one the
// change that takes it back removes.
QString WhatStep(const TUndoStep& step) {
    switch (step.change.kind) {
        case TChangeKind::Add:
            return QStringLiteral(" добавление") + Entry(step.undo.number);
        case TChangeKind::Edit:
        case TChangeKind::Put:
            return QStringLiteral(" изменение") + Entry(step.change.number + 1);
        case TChangeKind::Delete:
            return QStringLiteral(" удаление") + Entry(step.change.number);
        case TChangeKind::Insert:
            return QStringLiteral(" добавление") + Entry(step.change.number + 1);
        case TChangeKind::Sort:
            return QStringLiteral(" сортировку") + SortKeyText(step.change.number);
        case TChangeKind::Reorder:
            return QStringLiteral(" сортировку");
        case TChangeKind::Append:
        case TChangeKind::AppendStored:
            return QStringLiteral(" добавление из файла") + Entries(step.change.number);
        case TChangeKind::Truncate:
            return QStringLiteral(" удаление записей после записи ") +
                   QString::number(step.change.number);
    }
    return {};
}

}  // namespace

QString UndoText(const TUndoStep* step) {
    return step ? kUndo + WhatStep(*step) : kUndo;
}

QString RedoText(const TUndoStep* step) {
    return step ? kRedo + WhatStep(*step) : kRedo;
}
