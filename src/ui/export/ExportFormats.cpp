/*
 * Keeps one table of file formats and answers two questions about it: which formats a command
 * offers, and which of them the save box's answer means. Each entry wraps its writer in a function
 * of one common signature, so the export command can write any format without knowing its kind.
 * Callers get pointers into the table, never copies.
 */
#include "ui/export/ExportFormats.h"

#include <QFileInfo>
#include <algorithm>

#include "export/CsvWriter.h"
#include "export/XlsxWriter.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/export/ExportTexts.h"
#include "ui/export/PdfFile.h"
#include "ui/export/RegisterPrinter.h"

namespace {

// The options are captured by value, since the format outlives this call. A CSV file is one part
// however many rows it has.
TExportFormat Csv(const QString& name, TCsvOptions options) {
    return {.offeredBy = TExportCommand::Export,
            .name = name,
            .extension = QStringLiteral("csv"),
            .write =
                [options](const TExportRows& rows, const TPrintHeading&, const std::string& path,
                          TProgress& progress) {
                    WriteCsv(rows, path, options, progress);
                    return 1;
                },
            .notice = {}};
}

// Rows beyond what one sheet holds go on to further sheets, which the user is told of.
QString SheetsSplit(const TExportRows& rows, int sheets) {
    if (sheets <= 1) {
        return {};
    }
    const QString name = QString::fromStdString(rows.SheetName());
    // With 3 sheets the first text gets only the number, the second the number and the sheets'
    // name. Both go in by one arg call, so a marker inside the name is not replaced.
    return name == ExportTexts::kEntriesSheet
               ? ExportTexts::kSheetsSplit.arg(sheets)
               : ExportTexts::kRowsSplit.arg(QString::number(sheets), name);
}

// Built at the first call and never changed after, which keeps the pointers from FormatsOffered
// valid. The order of entries is the order of the list.
const std::vector<TExportFormat>& Formats() {
    static const std::vector<TExportFormat> formats{
        Csv(ExportTexts::kCsvUtf8Semicolon, {TByteEncoding::Utf8WithBom, ';'}),
        Csv(ExportTexts::kCsvUtf8Comma, {TByteEncoding::Utf8WithBom, ','}),
        Csv(ExportTexts::kCsv1251Semicolon, {TByteEncoding::Windows1251, ';'}),
        Csv(ExportTexts::kCsv1251Comma, {TByteEncoding::Windows1251, ','}),
        {.offeredBy = TExportCommand::Export,
         .name = ExportTexts::kXlsxKind,
         .extension = QStringLiteral("xlsx"),
         .write =
             [](const TExportRows& rows, const TPrintHeading&, const std::string& path,
                TProgress& progress) {
                 WriteXlsx(rows, path, progress);
                 return XlsxSheetCount(rows.Count());
             },
         .notice = SheetsSplit},
        {.offeredBy = TExportCommand::Pdf,
         .name = ExportTexts::kPdfKind,
         .extension = QStringLiteral("pdf"),
         .write =
             [](const TExportRows& rows, const TPrintHeading& heading, const std::string& path,
                TProgress& progress) {
                 TRegisterPrinter pages(rows, heading);
                 WritePdf(path, pages, progress);
                 // Asked only after WritePdf, which does the layout that sets the count.
                 return pages.PageCount();
             },
         .notice = {}},
    };
    return formats;
}

}  // namespace

std::vector<const TExportFormat*> FormatsOffered(TExportCommand command) {
    std::vector<const TExportFormat*> offered;
    for (const TExportFormat& format : Formats()) {
        if (format.offeredBy == command) {
            offered.push_back(&format);
        }
    }
    return offered;
}

const TExportFormat& ChosenFormat(const std::vector<const TExportFormat*>& offered,
                                  const TFileChoice& choice) {
    // For Export, kinds 0 to 3 are the CSV formats and 4 is XLSX.
    if (choice.kind >= 0 && choice.kind < static_cast<int>(offered.size())) {
        return *offered[static_cast<std::size_t>(choice.kind)];
    }
    const QString extension = QFileInfo(choice.path).suffix();
    const auto named =
        std::find_if(offered.begin(), offered.end(), [&](const TExportFormat* format) {
            return extension.compare(format->extension, Qt::CaseInsensitive) == 0;
        });
    // A typed .XLSX finds the workbook, .csv the first CSV entry, an unknown extension the first
    // format. The list must not be empty.
    return **(named != offered.end() ? named : offered.begin());
}
