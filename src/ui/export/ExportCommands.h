#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "export/ExportTable.h"
#include "files/StoreTerms.h"
#include "ui/export/ExportFormats.h"
#include "ui/export/RegisterPrinter.h"

class QPrinter;
class QWidget;
class TAnnouncer;
class TDialogs;
class TRegisterDocument;
class TShownRows;

// Print, PDF and export of what the table shows, in the order shown, or of other rows (a
// summary). They read the register and change nothing of it; errors go up to the command
// boundary. Each tells the screen reader what it wrote, or that it was cancelled or failed.
class TExportCommands {
public:
    TExportCommands(QWidget& window, const TRegisterDocument& document, TDialogs& dialogs,
                    const TShownRows& shown, TAnnouncer& announcer);
    // `rows` must outlive the commands; `description` says on every printed page what they are.
    TExportCommands(QWidget& window, const TRegisterDocument& document, TDialogs& dialogs,
                    const TExportRows& rows, QString description, TAnnouncer& announcer);

    void Print();
    void ExportPdf();
    void Export();

    // Where the save box starts: the register's folder, a name made of the folder's name, the
    // date and the extension; for a register on a server, the working folder and the
    // database's name.
    QString SuggestedPath(const QString& extension) const;

private:
    // A file written: where, in how many parts (pages, sheets), and what the user is told of it.
    struct TWrittenFile {
        QString path;
        int parts = 0;
        QString notice;
    };

    void PrintPages(QPrinter& printer);
    void ExportPdfPages();
    void ExportFile();
    std::optional<TWrittenFile> WriteChosenFile(TExportCommand command, const QString& caption,
                                                const QString& writing);
    // Runs the work; should it fail, the screen reader hears `failed` after the error's box.
    void Confirming(const QString& failed, const std::function<void()>& work);
    // What the heading of a printed page names: the register's folder, or its server.
    QString RegisterPlace() const;
    TPrintHeading Heading() const;

    QWidget& window_;
    TDialogs& dialogs_;
    TAnnouncer& announcer_;
    const TStorePlace place_;
    // What the table shows, when it is what goes out.
    std::optional<TExportTable> table_;
    std::optional<TRegisterRows> registerRows_;
    const TExportRows& rows_;
    const QString description_;
};
