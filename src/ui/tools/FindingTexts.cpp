/*
 * Turns the findings of an entry check into Russian text in two forms. FindingText builds the full
 * sentence and takes details from the findings, such as the Latin letters met or the record that
 * already holds the plate; FindingKindName needs no entry and names just the kind. FindingLines
 * runs FindingText over the found list and keeps its order.
 */
#include "ui/tools/FindingTexts.h"

#include <QDate>

namespace {

const QString kPlateLetters = QStringLiteral("А В Е К М Н О Р С Т У Х");

}  // namespace

QString FindingText(const TEntryFindings& found, TFinding finding) {
    switch (finding) {
        case TFinding::PlateShape:
            return QStringLiteral("Номер не похож на знак: буква, три цифры, две буквы (") +
                   kPlateLetters + u')';
        case TFinding::PlateLatin: {
            QStringList letters;
            for (const char c : found.latinLetters) {
                letters << QString(QLatin1Char(c));
            }
            return QStringLiteral("В номере латинские буквы: ") +
                   letters.join(QStringLiteral(", "));
        }
        case TFinding::RegionUnknown:
            return QStringLiteral("Такого кода региона нет в списке");
        case TFinding::YearNotNumber:
            return QStringLiteral("Дата т.о. — не число");
        case TFinding::YearOutOfRange:
            // arg fills the lowest-numbered marker first, so %1 becomes kFirstYear and %2 the
            // current year, read anew at each call.
            return QStringLiteral("Год т.о. не между %1 и %2")
                .arg(kFirstYear)
                .arg(QDate::currentDate().year());
        case TFinding::PlateTaken:
            // takenBy is a 0-based index while the text counts records from 1: index 4 is told as
            // record 5.
            return QStringLiteral("Такой номер уже есть: запись ") +
                   QString::number(found.takenBy + 1);
    }
    return {};
}

QString FindingKindName(TFinding finding) {
    switch (finding) {
        case TFinding::PlateShape:
            return QStringLiteral("номер не по форме знака");
        case TFinding::PlateLatin:
            return QStringLiteral("латинские буквы в номере");
        case TFinding::RegionUnknown:
            return QStringLiteral("регион не из списка");
        case TFinding::YearNotNumber:
            return QStringLiteral("год т.о. не число");
        case TFinding::YearOutOfRange:
            return QStringLiteral("год т.о. вне %1—%2")
                .arg(kFirstYear)
                .arg(QDate::currentDate().year());
        case TFinding::PlateTaken:
            return QStringLiteral("номер и регион повторяются");
    }
    return {};
}

QStringList FindingLines(const TEntryFindings& found) {
    QStringList lines;
    for (const TFinding finding : found.findings) {
        lines << FindingText(found, finding);
    }
    return lines;
}
