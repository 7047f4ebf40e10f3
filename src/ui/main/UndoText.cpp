/*
 * Turns an undo step into the text of a menu command: a verb, then a phrase chosen by the kind of
 * change the step holds. Both commands describe step.change, the change as it was made, so the two
 * texts for one step differ only in the verb. A null step gives the verb alone.
 */
#include "ui/main/UndoText.h"

#include "document/UndoHistory.h"

namespace {

const QString kUndo = QStringLiteral("Отменить");
const QString kRedo = QStringLiteral("Повторить");

// A sort key after "сортировку"; nothing for a number that is no key.
QString SortKeyText(TSortKey key) {
    const TSortKeyInfo* info = FindSortKey(key);
    return info ? QStringLiteral(" по ") + QString::fromUtf8(info->undoneBy) : QString();
}

QString Entry(std::int32_t number) {
    return QStringLiteral(" записи ") + QString::number(number);
}

// " 1 записи", " 5 записей", " 21 записи": the genitive after a number.
QString Entries(std::size_t count) {
    // 21 leaves 1 by ten and 21 by a hundred, so it takes the singular form; 11 and 111 leave 11
    // by a hundred and take the plural, as 0 does.
    const bool one = count % 10 == 1 && count % 100 != 11;
    return QStringLiteral(" %1 %2").arg(count).arg(one ? QStringLiteral("записи")
                                                       : QStringLiteral("записей"));
}

// What the command made, in the words of the menu. An Add's record number is the one the
// change that takes it back removes.
QString WhatStep(const TUndoStep& step) {
    // The visit needs a handler for each alternative, so a new kind of change must get its phrase
    // here.
    return std::visit(
        TOverloaded{
            [&step](const TChange::TAdd&) {
                // The added record's number comes from the undoing deletion; without one, 0 is
                // shown.
                const auto* deletion = step.undo.As<TChange::TDelete>();
                return QStringLiteral(" добавление") + Entry(deletion ? deletion->recordNumber : 0);
            },
            [](const TChange::TEdit& edit) {
                // Indexes count from 0 and the shown numbers from 1: index 4 reads as record 5.
                return QStringLiteral(" изменение") + Entry(edit.index + 1);
            },
            [](const TChange::TPut& put) {
                return QStringLiteral(" изменение") + Entry(put.index + 1);
            },
            [](const TChange::TDelete& deletion) {
                return QStringLiteral(" удаление") + Entry(deletion.recordNumber);
            },
            [](const TChange::TInsert& insert) {
                return QStringLiteral(" добавление") + Entry(insert.index + 1);
            },
            [](const TChange::TSort& sort) {
                return QStringLiteral(" сортировку") + SortKeyText(sort.key);
            },
            [](const TChange::TReorder&) { return QStringLiteral(" сортировку"); },
            [](const TChange::TAppend& append) {
                return QStringLiteral(" добавление из файла") + Entries(append.rows.Count());
            },
            [](const TChange::TAppendStored& append) {
                return QStringLiteral(" добавление из файла") + Entries(append.stored.Count());
            },
            [](const TChange::TTruncate& truncate) {
                // Unlike the indexes, this number is shown without adding 1.
                return QStringLiteral(" удаление записей после записи ") +
                       QString::number(truncate.keep);
            }},
        step.change.what);
}

}  // namespace

QString UndoText(const TUndoStep* step) {
    return step ? kUndo + WhatStep(*step) : kUndo;
}

QString RedoText(const TUndoStep* step) {
    return step ? kRedo + WhatStep(*step) : kRedo;
}
