/*
 * Looks a caption up by the field's numeric value, so the list must keep the order of TField, with
 * kFieldCount entries.
 */
#include "ui/common/FieldCaption.h"

#include <array>

QString FieldCaption(TField field) {
    static const std::array<QString, kFieldCount> captions{
        QStringLiteral("Модель"), QStringLiteral("Цвет"),      QStringLiteral("Номер"),
        QStringLiteral("Регион"), QStringLiteral("Дата т.о."), QStringLiteral("Фамилия"),
        QStringLiteral("Имя"),    QStringLiteral("Адрес"),
    };
    return captions[static_cast<std::size_t>(field)];
}
