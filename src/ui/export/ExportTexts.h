/*
 * Holds the captions, hints, format names and spoken results of printing and export as shared
 * constants. Texts with %1 and %2 are templates that the callers fill through QString::arg, so a
 * marker's number and meaning must stay in step with the call that fills it.
 */
#pragma once

#include <QString>

// The texts of printing and export, as the user reads them.
namespace ExportTexts {

inline const QString kPrintCaption = QStringLiteral("Печать…");
inline const QString kPrintHint = QStringLiteral("Напечатать то, что показывает таблица");
inline const QString kPdfCaption = QStringLiteral("Экспорт в PDF…");
inline const QString kPdfHint = QStringLiteral("Сохранить то, что показывает таблица, в PDF");
inline const QString kExportCaption = QStringLiteral("Экспорт…");
inline const QString kExportHint =
    QStringLiteral("Сохранить то, что показывает таблица, в CSV или XLSX");

// Also the name of the print job, and the title and creator written into a PDF.
inline const QString kProgramHeading = QStringLiteral("База данных ОРВЕЛ");
inline const QString kFolderPrefix = QStringLiteral("Папка: ");
inline const QString kPageFoot = QStringLiteral("Стр. %1 из %2");
inline const QString kAllEntries = QStringLiteral("Все записи");
inline const QString kOneEntry = QStringLiteral("Запись %1");
inline const QString kSearchResult = QStringLiteral("Результат поиска: ");
inline const QString kNothingShown = QStringLiteral("Нет записей");

inline const QString kPrinting = QStringLiteral("Печать…");
inline const QString kWritingPdf = QStringLiteral("Экспорт в PDF…");
inline const QString kExporting = QStringLiteral("Экспорт…");

inline const QString kPdfKind = QStringLiteral("Документ PDF (*.pdf)");
// The four CSV names share one extension, so only the encoding and separator in the name tell the
// user which is which.
inline const QString kCsvUtf8Semicolon = QStringLiteral("CSV, UTF-8, разделитель «;» (*.csv)");
inline const QString kCsvUtf8Comma = QStringLiteral("CSV, UTF-8, разделитель «,» (*.csv)");
inline const QString kCsv1251Semicolon =
    QStringLiteral("CSV, Windows-1251, разделитель «;» (*.csv)");
inline const QString kCsv1251Comma = QStringLiteral("CSV, Windows-1251, разделитель «,» (*.csv)");
inline const QString kXlsxKind = QStringLiteral("Книга Excel (*.xlsx)");

// What the screen reader hears once the work is done, cancelled or failed.
inline const QString kPrinted = QStringLiteral("Отправлено на печать: %1 стр.");
inline const QString kPrintCancelled = QStringLiteral("Печать отменена");
inline const QString kPrintFailed = QStringLiteral("Печать не выполнена");
// %1 is the number of pages, %2 the path.
inline const QString kPdfSaved = QStringLiteral("Сохранено в PDF: %1 стр., файл %2");
inline const QString kPdfCancelled = QStringLiteral("Экспорт в PDF отменен");
inline const QString kPdfFailed = QStringLiteral("Экспорт в PDF не выполнен");
// %1 is the number of rows written, whatever the number of sheets.
inline const QString kExported = QStringLiteral("Экспортировано записей: %1, файл %2");
inline const QString kExportCancelled = QStringLiteral("Экспорт отменен");
inline const QString kExportFailed = QStringLiteral("Экспорт не выполнен");

// %1 is the number of the last sheet: 3 sheets read «Записи 1» – «Записи 3».
inline const QString kSheetsSplit = QStringLiteral(
    "Записей больше, чем вмещает один лист: они разделены на листы "
    "«Записи 1» – «Записи %1».");
// The same of other rows (a summary's values), named by their sheets' name.
inline const QString kEntriesSheet = QStringLiteral("Записи");
// %1 is the number of sheets and %2 their name, used twice. The space after %2 matters: without
// it, %2 and the 1 would be read as marker 21.
inline const QString kRowsSplit =
    QStringLiteral("Строк больше, чем вмещает один лист: они разделены на листы «%2 1» – «%2 %1».");

}  // namespace ExportTexts
