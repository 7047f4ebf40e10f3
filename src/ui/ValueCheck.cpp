/*
 * Converts the typed values to Windows-1251 in field order and stops at the first that is refused.
 * A value must convert, its normalized form must hold no control byte and, in the first seven
 * fields, no blank either.
 */
#include "ui/ValueCheck.h"

#include <algorithm>
#include <optional>

#include "ui/Cp1251.h"
#include "ui/FieldCaption.h"

namespace {

// The last value, the address, takes the rest of its line and may hold blanks.
constexpr int kSingleWordFields = 7;

bool IsControlByte(char c) {
    // Where char is signed, bytes from 0x80 up are negative and would all count as below 0x20
    // without this cast.
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F || b == 0x98;  // 0x98 reads as the control U+0098
}

// The first character of the text that Windows-1251 cannot hold, a surrogate pair whole.
QString FirstForeignCharacter(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QString character = text.mid(i, length);
        if (!ToCp1251(character)) {
            return character;
        }
        // The loop's own ++i adds the last step, so a surrogate pair moves i by 2 in all.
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
    const std::string stored = NormalizeValue(field, *bytes);
    if (std::any_of(stored.begin(), stored.end(), IsControlByte)) {
        return QStringLiteral(
                   "Поле «%1» содержит управляющий символ (табуляцию, перевод "
                   "строки и т. п.).")
            .arg(caption);
    }
    if (static_cast<int>(field) < kSingleWordFields && stored.find(' ') != std::string::npos) {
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
            // The refused field and those after it keep empty bytes, so the array is complete only
            // when the refusal is empty.
            return checked;
        }
        // The optional holds a value here, because Refusal answers a failed conversion with a
        // message and the check above has then returned.
        checked.bytes[i] = std::move(*bytes);
    }
    return checked;
}
