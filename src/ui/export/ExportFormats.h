#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

class TExportRows;
class TProgress;
struct TFileChoice;
struct TPrintHeading;

// The commands that write a file of what the table shows, each offering its formats.
enum class TExportCommand { Export, Pdf };

// One format a file can be written in: the name the save box lists it by, the extension of
// its files, and the writer. A new format is one entry of the table in ExportFormats.cpp.
struct TExportFormat {
    TExportCommand offeredBy;
    QString name;
    QString extension;  // without the dot
    // Writes the rows to the file at `path`, whole or not at all, and says in how many parts
    // (a PDF's pages, a workbook's sheets, one for a CSV file).
    std::function<int(const TExportRows& rows, const TPrintHeading& heading,
                      const std::string& path, TProgress& progress)>
        write;
    // What the user is told once the file is written in so many parts; empty for nothing.
    std::function<QString(const TExportRows& rows, int parts)> notice;
};

// The formats the command offers, in the order of the save box's list.
std::vector<const TExportFormat*> FormatsOffered(TExportCommand command);

// The format chosen in the save box; where the box chose none of the list (a name typed with
// its own extension), the one of the name's extension, else the first.
const TExportFormat& ChosenFormat(const std::vector<const TExportFormat*>& offered,
                                  const TFileChoice& choice);
