/*
 * Carries the print, PDF and export commands from a choice in a box to the pages or file written.
 * Each public command runs its private worker through Confirming, which speaks a failure and
 * passes the exception on, while the worker itself announces success or cancelling. Printing lays
 * its pages out again for the device it ends up with; PDF and export share one path of save box,
 * format, progress box and writer. The rows are read through one reference, whether they come from
 * the table built here or from the caller.
 */
#include "ui/export/ExportCommands.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

#include "document/RegisterDocument.h"
#include "export/ShownRows.h"
#include "files/RegisterStore.h"
#include "os/Paths.h"
#include "os/Progress.h"
#include "ui/common/Cp1251.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/dialogs/ProgressBox.h"
#include "ui/export/ExportFormats.h"
#include "ui/export/ExportTexts.h"
#include "ui/speech/Announcer.h"
#include "ui/table/CurtableModel.h"

namespace {

// Up to so many pages the print starts with a preview; a longer print goes straight to the
// print box, since the preview would hold every page at once.
constexpr int kPreviewPages = 50;

// For painting without a progress box, as in the preview; its Report does nothing, so it never
// stops the painting.
class TNoProgress : public TProgress {
public:
    void Report(std::uint64_t, std::uint64_t) override {}
};

// The empty register is static because the caller keeps a reference: a temporary would be gone
// before the rows are read.
const Torvel& RegisterOf(const TRegisterDocument& document) {
    static const Torvel empty;
    return document.Register() ? *document.Register() : empty;
}

std::array<std::string, kExportColumns> TitleBytes() {
    std::array<std::string, kExportColumns> titles;
    for (int column = 0; column < kExportColumns; ++column) {
        // The result is dereferenced unchecked, so every column title must have a Windows-1251
        // form.
        titles[static_cast<std::size_t>(column)] = *ToCp1251(TCurtableModel::Title(column));
    }
    return titles;
}

// The writers take the path as bytes, so it is encoded the way Qt encodes names for the file
// system.
std::string FileName(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The pages of the range the print box chose, or all of them.
int PrintedPages(const QPrinter& printer, int pageCount) {
    // QPrinter gives 0 when no range was set. With a range the last page is cut to what exists:
    // pages 3 to 10 of 7 count as 7 - 3 + 1 = 5.
    if (printer.fromPage() <= 0) {
        return pageCount;
    }
    return std::min(printer.toPage(), pageCount) - printer.fromPage() + 1;
}

// The folder of a folder's register, whole.
QString FolderPath(const TFolderPlace& place) {
    return QFileInfo(QString::fromStdString(FolderOf(place.baseFileName))).absoluteFilePath();
}

}  // namespace

// The members are built in the order the class declares them, and each of the last ones needs the
// one before: registerRows_ reads table_, and rows_ refers into registerRows_. Keep that order in
// the header.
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

// Here table_ and registerRows_ stay empty, and rows_ refers straight to the caller's rows.
TExportCommands::TExportCommands(QWidget& window, const TRegisterDocument& document,
                                 TDialogs& dialogs, const TExportRows& rows, QString description,
                                 TAnnouncer& announcer)
    : window_(window),
      dialogs_(dialogs),
      announcer_(announcer),
      place_(document.Where()),
      rows_(rows),
      description_(std::move(description)) {}

QString TExportCommands::RegisterPlace() const {
    return std::visit(TOverloaded{[](const TFolderPlace& folder) { return FolderPath(folder); },
                                  [](const TServerPlace& server) {
                                      return QStringLiteral("Сервер, база данных ") +
                                             QString::fromStdString(server.database);
                                  }},
                      place_);
}

// The time is that of the call, so each print or export takes a fresh heading.
TPrintHeading TExportCommands::Heading() const {
    return {RegisterPlace(), QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat),
            description_};
}

QString TExportCommands::SuggestedPath(const QString& extension) const {
    // Beside a folder's register, named by its folder; a server's in the working folder, named
    // by its database.
    const auto [folder, name] =
        std::visit(TOverloaded{[](const TFolderPlace& place) {
                                   const QDir folder(FolderPath(place));
                                   return std::pair(folder, folder.dirName());
                               },
                               [](const TServerPlace& server) {
                                   return std::pair(QDir(QDir::currentPath()),
                                                    QString::fromStdString(server.database));
                               }},
                   place_);
    // For a folder /data/Books and the extension csv the result is /data/Books/Books-, the ISO
    // date, then .csv. The extension comes without its dot, which is added here.
    const QString date = QDate::currentDate().toString(Qt::ISODate);
    return folder.filePath(name + u'-' + date + u'.' + extension);
}

void TExportCommands::Confirming(const QString& failed, const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        // The bare throw passes on the same exception with its own type, so the caller can still
        // tell errors apart.
        announcer_.Announce(failed);
        throw;
    }
}

void TExportCommands::Print() {
    QPrinter printer(QPrinter::HighResolution);
    Confirming(ExportTexts::kPrintFailed, [&] { PrintPages(printer); });
}

void TExportCommands::PrintPages(QPrinter& printer) {
    TRegisterPrinter pages(rows_, Heading());
    TRegisterPrinter::SetUpPage(printer);
    printer.setDocName(ExportTexts::kProgramHeading);
    // This first layout only finds the page count, which picks between the preview and the print
    // box.
    pages.LayOut(printer);
    bool printed = false;
    if (pages.PageCount() <= kPreviewPages) {
        printed = dialogs_.PreviewPrint(printer, [&pages](QPrinter& device) {
            QPainter painter(&device);
            // The device handed over may have another page size than the one measured above. As
            // pages is captured by reference, PageCount() below tells of the latest layout.
            pages.LayOut(device);
            TNoProgress none;
            pages.Paint(painter, device, none, device.fromPage(), device.toPage());
        });
    } else if (dialogs_.ChoosePrinter(printer)) {
        // The print box may have changed the paper or its orientation, so the earlier page breaks
        // no longer hold.
        pages.LayOut(printer);
        TProgressBox progress(&window_, ExportTexts::kPrinting);
        printed = progress.Run([&](TProgress& report) {
            QPainter painter(&printer);
            try {
                pages.Paint(painter, printer, report, printer.fromPage(), printer.toPage());
            } catch (const ECancelled&) {
                // Abandons the print job while the painter is still active, then lets the
                // cancelling travel on to the progress box's Run.
                printer.abort();
                throw;
            }
        });
    }
    // False covers both ways to cancel: in the preview or print box, and during the painting.
    announcer_.Announce(printed
                            ? ExportTexts::kPrinted.arg(PrintedPages(printer, pages.PageCount()))
                            : ExportTexts::kPrintCancelled);
}

void TExportCommands::ExportPdf() {
    Confirming(ExportTexts::kPdfFailed, [this] { ExportPdfPages(); });
}

void TExportCommands::ExportPdfPages() {
    const std::optional<TWrittenFile> written =
        WriteChosenFile(TExportCommand::Pdf, ExportTexts::kPdfCaption, ExportTexts::kWritingPdf);
    // The page count fills %1 and the path goes in last, so a percent sign in a file name is not
    // taken for a marker.
    announcer_.Announce(written ? ExportTexts::kPdfSaved.arg(written->parts)
                                      .arg(QDir::toNativeSeparators(written->path))
                                : ExportTexts::kPdfCancelled);
}

void TExportCommands::Export() {
    Confirming(ExportTexts::kExportFailed, [this] { ExportFile(); });
}

void TExportCommands::ExportFile() {
    const std::optional<TWrittenFile> written = WriteChosenFile(
        TExportCommand::Export, ExportTexts::kExportCaption, ExportTexts::kExporting);
    if (written && !written->notice.isEmpty()) {
        // The notice of split sheets is shown before the result is announced. The announcement
        // counts rows, not sheets.
        dialogs_.Notify(TBoxKind::Plain, written->notice);
    }
    announcer_.Announce(
        written
            ? ExportTexts::kExported.arg(rows_.Count()).arg(QDir::toNativeSeparators(written->path))
            : ExportTexts::kExportCancelled);
}

// The file the user names, in the format chosen among those the command offers; none where
// the save box or the progress box was cancelled.
std::optional<TExportCommands::TWrittenFile> TExportCommands::WriteChosenFile(
    TExportCommand command, const QString& caption, const QString& writing) {
    const std::vector<const TExportFormat*> offered = FormatsOffered(command);
    QStringList names;
    for (const TExportFormat* format : offered) {
        names << format->name;
    }
    // The names keep the order of the offered formats, because ChosenFormat reads the box's choice
    // as an index into that list. The first format also gives the suggested extension, so a
    // command must offer at least one.
    const TFileChoice choice =
        dialogs_.ChooseSaveFile(caption, SuggestedPath(offered.front()->extension), names);
    if (choice.path.isEmpty()) {
        return std::nullopt;
    }
    const TExportFormat& format = ChosenFormat(offered, choice);
    const std::string path = FileName(choice.path);
    // Taken after the save box has closed, so the heading's time is that of the writing and not of
    // the command's start.
    const TPrintHeading heading = Heading();
    int parts = 0;
    TProgressBox progress(&window_, writing);
    if (!progress.Run(
            [&](TProgress& report) { parts = format.write(rows_, heading, path, report); })) {
        return std::nullopt;
    }
    // An empty notice function would throw if called, so it is tested first; formats with nothing
    // to tell leave it empty.
    return TWrittenFile{.path = choice.path,
                        .parts = parts,
                        .notice = format.notice ? format.notice(rows_, parts) : QString()};
}
