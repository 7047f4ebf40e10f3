#pragma once

#include <QString>

#include "export/ExportTable.h"

class QWidget;
class TDialogs;
class TRegisterDocument;
class TShownRows;

// Print, PDF and export of what the table shows, in the order shown. They read the register
// and change nothing of it; errors go up to the command boundary.
class TExportCommands {
public:
    TExportCommands(QWidget& window, const TRegisterDocument& document, TDialogs& dialogs,
                    const TShownRows& shown);

    void Print();
    void ExportPdf();
    void Export();

    // Where the save box starts: the register's folder, a name made of the folder's name, the
    // date and the extension; for a register on a server, the working folder and the
    // database's name.
    QString SuggestedPath(const QString& extension) const;

private:
    QString RegisterFolder() const;
    // What the heading of a printed page names: the register's folder, or its server.
    QString RegisterPlace() const;

    QWidget& window_;
    TDialogs& dialogs_;
    const TShownRows& shown_;
    const std::string baseFileName_;
    const QString serverDatabase_;  // empty for a folder
    TExportTable table_;
};
