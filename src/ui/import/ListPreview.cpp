/*
 * Holds the state behind the import preview and words it for the user. The current shape and the
 * entries taken through it always change together, in Reshape, which leaves the actual counting to
 * the callback given at construction. The texts and ToAppend are worked out from that state on
 * each call, so a caller asks again after a change.
 */
#include "ui/import/ListPreview.h"

#include "export/ByteEncoding.h"
#include "ui/common/FieldCaption.h"

namespace {

QString FaultText(const TRefusedLine& line) {
    // A negative field marks a fault that belongs to no single value, so there is no caption to
    // look up.
    const QString field =
        line.field >= 0 ? FieldCaption(static_cast<TField>(line.field)) : QString();
    switch (line.fault) {
        case TLineFault::UnclosedQuote:
            return QStringLiteral("кавычка не закрыта до конца файла");
        case TLineFault::OutsideCp1251:
            return QStringLiteral("символ, которого нет в кодировке Windows-1251");
        case TLineFault::ControlCharacter:
            return QStringLiteral("в поле «%1» управляющий символ").arg(field);
        case TLineFault::InnerBlank:
            return QStringLiteral("в поле «%1» пробел").arg(field);
        case TLineFault::TooLong:
            return QStringLiteral("поле «%1» длиннее 255 знаков").arg(field);
    }
    return {};
}

}  // namespace

// The list is only referred to and must outlive the preview's use of it.
TListPreview::TListPreview(const TListFile& list, TListShape shape, TListEntries entries,
                           TTake take)
    : list_(list), shape_(shape), entries_(std::move(entries)), take_(std::move(take)) {}

bool TListPreview::Reshape(const TListShape& shape) {
    // Nothing is assigned until the count has finished, so a stopped one leaves the old shape with
    // its matching entries.
    std::optional<TListEntries> entries = take_(shape);
    if (!entries) {
        return false;
    }
    shape_ = shape;
    entries_ = std::move(*entries);
    return true;
}

QString TListPreview::Counts() const {
    return QStringLiteral(
               "Новых записей: %1. Повторяют записи регистра: %2. Строк, которые не "
               "взять: %3.")
        .arg(entries_.Fresh())
        .arg(entries_.Repeats())
        .arg(entries_.refused.size());
}

// The index is not checked; it must be below the number of refused lines.
QString TListPreview::RefusedText(std::size_t index) const {
    const TRefusedLine& line = entries_.refused[index];
    return QStringLiteral("Строка %1: %2.").arg(line.number).arg(FaultText(line));
}

QStringList TListPreview::ColumnChoices() const {
    QStringList choices{QStringLiteral("(пусто)")};
    const std::vector<std::string> first = list_.FirstCells();
    for (std::size_t column = 0; column < list_.columns; ++column) {
        QString choice = QStringLiteral("Столбец %1").arg(column + 1);
        // The first line may have fewer cells than the list has columns; such a column shows its
        // number alone. Choice 0 is "none", so column c sits at c + 1, which the preview's dialog
        // relies on.
        if (column < first.size() && !first[column].empty()) {
            choice += QStringLiteral(": ") + QString::fromStdString(Utf8Of(first[column]));
        }
        choices << choice;
    }
    return choices;
}

std::size_t TListPreview::ToAppend() const {
    return takesRepeats_ ? entries_.rows.Count() : entries_.Fresh();
}
