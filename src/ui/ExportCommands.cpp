/*
 * Prints the rows of a register or writes them to PDF, CSV or XLSX, and tells the screen reader
 * how it ended. Print, ExportPdf and Export each run a private worker through Confirming, which
 * announces a failure and passes the exception on. A worker first asks the user for a printer or a
 * file, then does the long work in a progress box, and last announces success or cancellation. The
 * workers all read the same rows_, which a constructor either builds from the register or takes
 * from the caller.
 */
#include "ui/ExportCommands.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

#include "document/RegisterDocument.h"
#include "export/CsvWriter.h"
#include "export/ShownRows.h"
#include "export/XlsxWriter.h"
#include "files/Paths.h"
#include "files/Progress.h"
#include "files/RegisterStore.h"
#include "ui/Announcer.h"
#include "ui/Cp1251.h"
#include "ui/CurtableModel.h"
#include "ui/Dialogs.h"
#include "ui/ExportTexts.h"
#include "ui/PdfFile.h"
#include "ui/ProgressBox.h"

namespace {

// Up to so many pages the print starts with a preview; a longer print goes straight to the
// print box, since the preview would hold every page at once.
constexpr int kPreviewPages = 50;

// Stands in where painting needs a progress object but no progress box is shown, as in the
// preview.
class TNoProgress : public TProgress {
public:
    void Report(std::uint64_t, std::uint64_t) override {}
};

// With no register open, the table is built over an empty one instead of a null pointer. The empty
// register is static because the returned reference must outlive the call.
const Torvel& RegisterOf(const TRegisterDocument& document) {
    static const Torvel empty;
    return document.Register() ? *document.Register() : empty;
}

// Each column title must be expressible in Windows-1251: the optional that ToCp1251 returns is
// dereferenced without a test, so keep to that character set when a title changes.
std::array<std::string, kExportColumns> TitleBytes() {
    std::array<std::string, kExportColumns> titles;
    for (int column = 0; column < kExportColumns; ++column) {
        titles[static_cast<std::size_t>(column)] = *ToCp1251(TCurtableModel::Title(column));
    }
    return titles;
}

std::string FileName(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The pages of the range the print box chose, or all of them.
int PrintedPages(const QPrinter& printer, int pageCount) {
    // QPrinter reports page 0 when no range was chosen, which means the whole print.
    if (printer.fromPage() <= 0) {
        return pageCount;
    }
    // The end is cut to the pages that exist: for pages 3 to 20 of a 10-page print this gives 10 -
    // 3 + 1 = 8.
    return std::min(printer.toPage(), pageCount) - printer.fromPage() + 1;
}

// The kinds of file Export offers, in the order of the save box's list.
struct TExportKind {
    const QString& name;
    bool xlsx;
    TCsvOptions csv;
};

// The order matters beyond the list on screen. ExportFile uses the save box's choice as an index
// into this array and, without a usable choice, takes the last entry for .xlsx and the first for
// anything else. XLSX must therefore stay last and a CSV kind first.
const std::array<TExportKind, 5>& ExportKinds() {
    static const std::array<TExportKind, 5> kinds{{
        {ExportTexts::kCsvUtf8Semicolon, false, {TByteEncoding::Utf8WithBom, ';'}},
        {ExportTexts::kCsvUtf8Comma, false, {TByteEncoding::Utf8WithBom, ','}},
        {ExportTexts::kCsv1251Semicolon, false, {TByteEncoding::Windows1251, ';'}},
        {ExportTexts::kCsv1251Comma, false, {TByteEncoding::Windows1251, ','}},
        {ExportTexts::kXlsxKind, true, {}},
    }};
    return kinds;
}

// The plain text names just the number of sheets; rows under another sheet name get a text that
// includes that name. Both values go into one arg call, so a percent sign in the name is not taken
// for a place marker.
QString SheetsSplitText(const TExportRows& rows, int sheets) {
    const QString name = QString::fromStdString(rows.SheetName());
    return name == ExportTexts::kEntriesSheet
               ? ExportTexts::kSheetsSplit.arg(sheets)
               : ExportTexts::kRowsSplit.arg(QString::number(sheets), name);
}

// The folder of a folder's register, whole.
QString FolderPath(const TFolderPlace& place) {
    return QFileInfo(QString::fromStdString(FolderOf(place.baseFileName))).absoluteFilePath();
}

}  // namespace

// Builds its own rows from the register: registerRows_ refers to table_, and rows_ to
// registerRows_. Members are initialised in the order of their declaration, so these three must be
// declared in that order.
TExportCommands::TExportCommands(QWidget& window, const TRegisterDocument& document,
                                 TDialogs& dialogs, const TShownRows& shown, TAnnouncer& announcer)
    : window_(window),
      dialogs_(dialogs),
      announcer_(announcer),
      place_(document.Where()),
      table_(std::in_place, RegisterOf(document), shown, TitleBytes()),
      registerRows_(std::in_place, *table_),
      rows_(*registerRows_),
      description_(QString::fromStdString(shown.Description())) {}

// The rows and their description come from the caller, so table_ and registerRows_ stay empty; the
// document supplies just the place used for headings and file names.
TExportCommands::TExportCommands(QWidget& window, const TRegisterDocument& document,
                                 TDialogs& dialogs, const TExportRows& rows, QString description,
                                 TAnnouncer& announcer)
    : window_(window),
      dialogs_(dialogs),
      announcer_(announcer),
      place_(document.Where()),
      rows_(rows),
      description_(std::move(description)) {}

// The visit must handle each kind of place, so a new kind does not compile until it gets a text
// here.
QString TExportCommands::RegisterPlace() const {
    return std::visit(TOverloaded{[](const TFolderPlace& folder) { return FolderPath(folder); },
                                  [](const TServerPlace& server) {
                                      return QStringLiteral("Сервер, база данных ") +
                                             QString::fromStdString(server.database);
                                  }},
                      place_);
}

// The time is taken at the call. Each worker asks for the heading once, so a preview that is
// painted again keeps the same time.
TPrintHeading TExportCommands::Heading() const {
    return {RegisterPlace(), QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat),
            description_};
}

QString TExportCommands::SuggestedPath(const QString& extension) const {
    // Beside a folder's register, named by its folder; a server's in the working folder, named
    // by its database.
    const auto [folder, name] =
        std::visit(TOverloaded{[](const TFolderPlace& place) {
                                   // FolderPath is absolute, so dirName gives the folder's real
                                   // name even if the register was opened by a relative path.
                                   const QDir folder(FolderPath(place));
                                   return std::pair(folder, folder.dirName());
                               },
                               [](const TServerPlace& server) {
                                   return std::pair(QDir(QDir::currentPath()),
                                                    QString::fromStdString(server.database));
                               }},
                   place_);
    // The ISO form has no slashes or colons, so it can stand in a file name, and names of one
    // register sort by date. A folder "stock" and the extension "pdf" give "stock-", the date and
    // ".pdf".
    const QString date = QDate::currentDate().toString(Qt::ISODate);
    return folder.filePath(name + u'-' + date + u'.' + extension);
}

void TExportCommands::Confirming(const QString& failed, const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        announcer_.Announce(failed);
        // A bare throw keeps the exception's own type for the command boundary, which reports the
        // error.
        throw;
    }
}

void TExportCommands::Print() {
    QPrinter printer(QPrinter::HighResolution);
    Confirming(ExportTexts::kPrintFailed, [&] { PrintPages(printer); });
}

// Lays the pages out once to learn their number, which decides between the preview and the print
// box. `printed` stays false when the print box is declined.
void TExportCommands::PrintPages(QPrinter& printer) {
    TRegisterPrinter pages(rows_, Heading());
    TRegisterPrinter::SetUpPage(printer);
    printer.setDocName(ExportTexts::kProgramHeading);
    pages.LayOut(printer);
    bool printed = false;
    if (pages.PageCount() <= kPreviewPages) {
        printed = dialogs_.PreviewPrint(printer, [&pages](QPrinter& device) {
            QPainter painter(&device);
            // The preview hands over the device to paint on, whose paper or resolution may differ
            // from the first layout, so the pages are laid out again before painting.
            pages.LayOut(device);
            TNoProgress none;
            pages.Paint(painter, device, none, device.fromPage(), device.toPage());
        });
    } else if (dialogs_.ChoosePrinter(printer)) {
        // The print box may have changed the printer or the paper. Without a new layout the pages
        // would be painted, and counted for the announcement, by the old measures.
        pages.LayOut(printer);
        TProgressBox progress(&window_, ExportTexts::kPrinting);
        printed = progress.Run([&](TProgress& report) {
            QPainter painter(&printer);
            try {
                pages.Paint(painter, printer, report, printer.fromPage(), printer.toPage());
            } catch (const ECancelled&) {
                // Drops the print job, so a cancelled print does not come out in part; the
                // exception goes on to end the progress run.
                printer.abort();
                throw;
            }
        });
    }
    announcer_.Announce(printed
                            ? ExportTexts::kPrinted.arg(PrintedPages(printer, pages.PageCount()))
                            : ExportTexts::kPrintCancelled);
}

void TExportCommands::ExportPdf() {
    Confirming(ExportTexts::kPdfFailed, [this] { ExportPdfPages(); });
}

void TExportCommands::ExportPdfPages() {
    const TFileChoice choice = dialogs_.ChooseSaveFile(
        ExportTexts::kPdfCaption, SuggestedPath(QStringLiteral("pdf")), {ExportTexts::kPdfKind});
    // An empty path means the save box was left without a file. That counts as a cancellation, not
    // a failure, so nothing is thrown.
    if (choice.path.isEmpty()) {
        announcer_.Announce(ExportTexts::kPdfCancelled);
        return;
    }
    TRegisterPrinter pages(rows_, Heading());
    TProgressBox progress(&window_, ExportTexts::kWritingPdf);
    const bool done =
        progress.Run([&](TProgress& report) { WritePdf(FileName(choice.path), pages, report); });
    // The page count is read after the run, since no layout is made here before WritePdf. The path
    // is filled in last, so a percent sign in it is not taken for a marker.
    announcer_.Announce(done ? ExportTexts::kPdfSaved.arg(pages.PageCount())
                                   .arg(QDir::toNativeSeparators(choice.path))
                             : ExportTexts::kPdfCancelled);
}

void TExportCommands::Export() {
    Confirming(ExportTexts::kExportFailed, [this] { ExportFile(); });
}

void TExportCommands::ExportFile() {
    QStringList names;
    for (const TExportKind& kind : ExportKinds()) {
        names << kind.name;
    }
    const TFileChoice choice = dialogs_.ChooseSaveFile(ExportTexts::kExportCaption,
                                                       SuggestedPath(QStringLiteral("csv")), names);
    if (choice.path.isEmpty()) {
        announcer_.Announce(ExportTexts::kExportCancelled);
        return;
    }
    // A kind outside the list means the save box did not tell which one was chosen, so the file's
    // extension decides. With kind -1, "list.XLSX" takes index 4, the XLSX entry, and "list.txt"
    // takes index 0, CSV in UTF-8 with semicolons.
    const bool byName = choice.kind < 0 || choice.kind >= static_cast<int>(ExportKinds().size());
    const TExportKind& kind =
        byName ? ExportKinds()[choice.path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)
                                   ? ExportKinds().size() - 1
                                   : 0]
               : ExportKinds()[static_cast<std::size_t>(choice.kind)];
    const std::string path = FileName(choice.path);
    TProgressBox progress(&window_, ExportTexts::kExporting);
    const bool done = progress.Run([&](TProgress& report) {
        if (kind.xlsx) {
            WriteXlsx(rows_, path, report);
        } else {
            WriteCsv(rows_, path, kind.csv, report);
        }
    });
    const int sheets = XlsxSheetCount(rows_.Count());
    // Splitting concerns finished XLSX files alone; the sheet number worked out above has no
    // meaning for CSV.
    if (done && kind.xlsx && sheets > 1) {
        dialogs_.Notify(TBoxKind::Plain, SheetsSplitText(rows_, sheets));
    }
    announcer_.Announce(
        done ? ExportTexts::kExported.arg(rows_.Count()).arg(QDir::toNativeSeparators(choice.path))
             : ExportTexts::kExportCancelled);
}
