/*
 * Converts the typed text to Windows-1251 for StrToInt, and raises the error itself, naming the
 * original text, when that conversion fails.
 */
#include "ui/tools/RecordNumber.h"

#include <optional>
#include <string>

#include "registry/IntConvert.h"
#include "ui/common/CommandBoundary.h"
#include "ui/common/Cp1251.h"

std::int32_t TypedRecordNumber(const QString& typed) {
    const std::optional<std::string> bytes = ToCp1251(typed);
    if (!bytes) {
        throw EUnicodeError(QStringLiteral("'%1' is not a valid integer value").arg(typed));
    }
    return StrToInt(*bytes);
}
