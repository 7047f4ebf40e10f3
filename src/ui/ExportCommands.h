#pragma once

#include <QString>
#include <functional>

#include "export/ExportTable.h"

class QPrinter;
class QWidget;
class TAnnouncer;
class TDialogs;
class TRegisterDocument;
class TShownRows;

// Print, PDF and export of what the table shows, in the order shown. They read the register
// and change nothing of it; errors go up to the command boundary. Each tells the screen
// reader what it wrote, or that it was cancelled or failed.
class TExportCommands {
public:
    TExportCommands(QWidget& window, const TRegisterDocument& document, TDialogs& dialogs,
                    const TShownRows& shown, TAnnouncer& announcer);

    void Print();
    void ExportPdf();
    void Export();

    // Where the save box starts: the register's folder, a name made of the folder's name, the
    // date and the extension; for a register on a server, the working folder and the
    // database's name.
    QString SuggestedPath(const QString& extension) const;

private:
    void PrintPages(QPrinter& printer);
    void ExportPdfPages();
    void ExportFile();
    // Runs the work; should it fail, the screen reader hears `failed` after the error's box.
    void Confirming(const QString& failed, const std::function<void()>& work);
    QString RegisterFolder() const;
    // What the heading of a printed page names: the register's folder, or its server.
    QString RegisterPlace() const;

    QWidget& window_;
    TDialogs& dialogs_;
    TAnnouncer& announcer_;
    const TShownRows& shown_;
    const std::string baseFileName_;
    const QString serverDatabase_;  // empty for a folder
    TExportTable table_;
};
