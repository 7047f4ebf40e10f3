/*
 * Builds the Russian texts that tell the user what a command did, and shows nothing itself. Where
 * a noun follows the count, Entries picks its form; other texts put the number last or after a
 * fixed form, so they need no agreement. Changed chooses its sentence by the kind of change.
 */
#include "ui/Confirmations.h"

#include <array>

#include "registry/Change.h"

namespace {

// "1 запись", "2 записи", "5 записей", "21 запись", "11 записей".
QString Entries(std::int32_t count) {
    // The last digit picks the form, except that 11 to 14 take the third: 21 gives "запись", 22
    // "записи", but 111 has lastTwo 11 and gives "записей", as 0 does.
    const std::int32_t lastTwo = count % 100;
    const std::int32_t last = count % 10;
    const bool teens = lastTwo >= 11 && lastTwo <= 14;
    const char16_t* word = !teens && last == 1                ? u"запись"
                           : !teens && last >= 2 && last <= 4 ? u"записи"
                                                              : u"записей";
    return QString::number(count) + u' ' + QString::fromUtf16(word);
}

QString SortedBy(std::int32_t key) {
    static const std::array<QString, 4> kKeys{QStringLiteral("марке"), QStringLiteral("номеру"),
                                              QStringLiteral("году тех.осмотра"),
                                              QStringLiteral("фамилии владельца")};
    // Keys count from 1, so key 1 reads element 0, "марке", and key 4 the last; a key outside 1 to
    // 4 is reported as an unchanged order instead of indexing past the array.
    if (key < 1 || key > static_cast<std::int32_t>(kKeys.size())) {
        return QStringLiteral("Порядок записей не изменен");
    }
    return QStringLiteral("Отсортировано по ") + kKeys[static_cast<std::size_t>(key - 1)];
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

QString Changed(const TChange& change, std::int32_t count) {
    switch (change.kind) {
        case TChangeKind::Add:
            // The new entry stands last, so the count serves as its number and must already
            // include it: 5 entries after the addition give "Запись 5 добавлена".
            return QStringLiteral("Запись %1 добавлена").arg(count);
        case TChangeKind::Edit:
        case TChangeKind::Put:
            // The number here is an index from zero: index 0 is shown as entry 1.
            return QStringLiteral("Запись %1 изменена").arg(change.number + 1);
        case TChangeKind::Insert:
            return QStringLiteral("Запись %1 восстановлена").arg(change.number + 1);
        case TChangeKind::Reorder:
            return QStringLiteral("Прежний порядок записей восстановлен");
        case TChangeKind::Append:
            // For both kinds of append, the number is how many entries came, not a position.
            return QStringLiteral("Из файла добавлено записей: %1").arg(change.number);
        case TChangeKind::AppendStored:
            return QStringLiteral("Возвращено записей из файла: %1").arg(change.number);
        case TChangeKind::Truncate:
            // Names the last entry kept, so no one is added: 3 means that entries from the fourth
            // on are gone.
            return QStringLiteral("Записи после записи %1 убраны").arg(change.number);
        case TChangeKind::Delete:
            return QStringLiteral("Запись %1 удалена").arg(change.number);
        case TChangeKind::Sort:
            return SortedBy(change.number);
    }
    // Reached only by a kind that has no case above, which gets an empty text.
    return {};
}

}  // namespace Confirmations
