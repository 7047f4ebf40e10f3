#pragma once

#include <cstdint>
#include <string>

#include "export/ExportTable.h"

class TProgress;

// The rows one sheet holds, its title row included.
inline constexpr std::int64_t kSheetRows = 1'048'576;

// How many sheets an export of so many entries takes: at least one.
int XlsxSheetCount(std::int64_t entries);

// The name of sheet `sheet` (1-based) of `sheets`: the name alone ("Записи"), else the name
// and the sheet's number ("Записи 1", "Записи 2"...).
std::string XlsxSheetName(const std::string& name, int sheet, int sheets);
std::string XlsxSheetName(int sheet, int sheets);

// Writes the rows to `path` as an XLSX workbook, row by row, so that memory stays the same
// whatever the number of rows. Each sheet begins with the title row, bold and frozen; a plain
// whole number in a number column is a number, every other cell text.
void WriteXlsx(const TExportRows& rows, const std::string& path, TProgress& progress);
// The register's shown entries: the record number, and a year written as a plain number, are
// numbers.
void WriteXlsx(const TExportTable& table, const std::string& path, TProgress& progress);
