/*
 * Converts the typed values to Windows-1251 in field order and stops at the first one refused, so
 * the bytes of that field and the later ones stay empty.
 */
#include "ui/tools/ValueCheck.h"

#include <algorithm>
#include <optional>

#include "ui/common/Cp1251.h"
#include "ui/common/FieldCaption.h"

namespace {

// The first character of the text that Windows-1251 cannot hold, a surrogate pair whole.
QString FirstForeignCharacter(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Both halves of a pair go through the conversion together, so the message quotes a whole
        // character; a lone surrogate counts as one.
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QString character = text.mid(i, length);
        if (!ToCp1251(character)) {
            return character;
        }
        // For a pair this adds 1 and the loop another 1, which passes the low half.
        i += length - 1;
    }
    return {};
}

QString Refusal(TField field, const QString& typed, const std::optional<std::string>& bytes) {
    const QString caption = FieldCaption(field);
    if (!bytes) {
        return QStringLiteral(
                   "Поле «%1» содержит символ «%2», которого нет в кодировке "
                   "Windows-1251.")
            .arg(caption, FirstForeignCharacter(typed));
    }
    // Only this check sees the normalized copy; CheckValues hands on the bytes as converted.
    const TValueFault fault = StoredValueFault(field, NormalizeValue(field, *bytes));
    if (fault == TValueFault::ControlCharacter) {
        return QStringLiteral(
                   "Поле «%1» содержит управляющий символ (табуляцию, перевод "
                   "строки и т. п.).")
            .arg(caption);
    }
    if (fault == TValueFault::InnerBlank) {
        return QStringLiteral("Поле «%1» не может содержать пробелы.").arg(caption);
    }
    return {};
}

}  // namespace

TCheckedValues CheckValues(const std::array<QString, kFieldCount>& typed) {
    TCheckedValues checked;
    for (int i = 0; i < kFieldCount; ++i) {
        std::optional<std::string> bytes = ToCp1251(typed[i]);
        checked.refusal = Refusal(static_cast<TField>(i), typed[i], bytes);
        if (!checked.refusal.isEmpty()) {
            return checked;
        }
        // An empty refusal means the conversion succeeded, since Refusal answers missing bytes
        // with a message; the dereference relies on that.
        checked.bytes[i] = std::move(*bytes);
    }
    return checked;
}
