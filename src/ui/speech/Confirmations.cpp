/*
 * Builds the Russian sentences spoken after a command, each function returning a finished string
 * and keeping no state. Sentences that count entries take the noun in its right form from Entries,
 * or put the bare number after a colon, where no agreement is needed. Changed picks its sentence
 * by the kind of change held in the variant and leaves a sort to SortedBy.
 */
#include "ui/speech/Confirmations.h"

#include "registry/Change.h"

namespace {

// "1 запись", "2 записи", "5 записей", "21 запись", "11 записей".
QString Entries(std::int32_t count) {
    // The last two digits decide first, since 11 to 14 take the plural whatever their last digit:
    // 112 gives 12 and "записей", while 22 gives last digit 2 and "записи".
    const std::int32_t lastTwo = count % 100;
    const std::int32_t last = count % 10;
    const bool teens = lastTwo >= 11 && lastTwo <= 14;
    const char16_t* word = !teens && last == 1                ? u"запись"
                           : !teens && last >= 2 && last <= 4 ? u"записи"
                                                              : u"записей";
    return QString::number(count) + u' ' + QString::fromUtf16(word);
}

QString SortedBy(TSortKey key) {
    const TSortKeyInfo* info = FindSortKey(key);
    // A key that FindSortKey does not know has no name to speak, so the sentence says that the
    // order has not changed.
    if (info == nullptr) {
        return QStringLiteral("Порядок записей не изменен");
    }
    return QStringLiteral("Отсортировано по ") + QString::fromUtf8(info->sortedBy);
}

}  // namespace

namespace Confirmations {

QString Loaded(std::int32_t count) {
    return QStringLiteral("Загружено: ") + Entries(count);
}

QString Saved(std::int32_t count) {
    return QStringLiteral("Сохранено: ") + Entries(count);
}

QString ShownAll(std::int32_t count) {
    return QStringLiteral("Показаны все записи: ") + QString::number(count);
}

QString Shown(std::int32_t number) {
    return QStringLiteral("Показана запись ") + QString::number(number);
}

QString Found(std::int32_t count) {
    return QStringLiteral("Найдено: ") + Entries(count);
}

QString ColumnWidth(const QString& title, int width) {
    return QStringLiteral("Ширина столбца %1: %2").arg(title).arg(width);
}

QString NoCurrentColumn() {
    return QStringLiteral("Нет текущей ячейки таблицы");
}

QString NoCurrentEntry() {
    return QStringLiteral("Нет текущей записи: выберите строку записи в таблице");
}

QString OriginalView() {
    return QStringLiteral("Исходный вид окна и столбцов");
}

QString NothingFound() {
    return QStringLiteral("Ничего не найдено");
}

// Each kind of change needs its own handler here: std::visit does not compile while one is left
// out. Stored indices count from 0 and spoken numbers from 1, so an edit at index 4 is told as
// entry 5.
QString Changed(const TChange& change, std::int32_t count) {
    return std::visit(
        TOverloaded{
            [count](const TChange::TAdd&) {
                // The change carries no number of its own here, so the count after the addition
                // serves as the new entry's number.
                return QStringLiteral("Запись %1 добавлена").arg(count);
            },
            [](const TChange::TEdit& edit) {
                return QStringLiteral("Запись %1 изменена").arg(edit.index + 1);
            },
            [](const TChange::TPut& put) {
                return QStringLiteral("Запись %1 изменена").arg(put.index + 1);
            },
            [](const TChange::TInsert& insert) {
                return QStringLiteral("Запись %1 восстановлена").arg(insert.index + 1);
            },
            [](const TChange::TReorder&) {
                return QStringLiteral("Прежний порядок записей восстановлен");
            },
            [](const TChange::TAppend& append) {
                return QStringLiteral("Из файла добавлено записей: %1").arg(append.rows.Count());
            },
            [](const TChange::TAppendStored& append) {
                return QStringLiteral("Возвращено записей из файла: %1").arg(append.stored.Count());
            },
            [](const TChange::TTruncate& truncate) {
                // No 1 is added: the number of entries kept is also the number of the last one
                // kept, so keep 5 reads "после записи 5".
                return QStringLiteral("Записи после записи %1 убраны").arg(truncate.keep);
            },
            [](const TChange::TDelete& deletion) {
                // recordNumber is spoken as it stands, unlike the indices above.
                return QStringLiteral("Запись %1 удалена").arg(deletion.recordNumber);
            },
            [](const TChange::TSort& sort) { return SortedBy(sort.key); }},
        change.what);
}

}  // namespace Confirmations
