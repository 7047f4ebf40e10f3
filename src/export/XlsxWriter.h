#pragma once

#include <cstdint>
#include <string>

#include "export/ExportTable.h"

class TProgress;

// The rows one sheet holds, its title row included.
inline constexpr std::int64_t kSheetRows = 1'048'576;

// How many sheets an export of so many entries takes: at least one.
int XlsxSheetCount(std::int64_t entries);

// The name of sheet `sheet` (1-based) of `sheets`: "Записи" alone, else "Записи 1", "Записи 2"...
std::string XlsxSheetName(int sheet, int sheets);

// Writes the table to `path` as an XLSX workbook, row by row, so that memory stays the same
// whatever the number of entries. Each sheet begins with the title row, bold and frozen; the
// record number, and a year written as a plain number, are numbers, every other value text.
void WriteXlsx(const TExportTable& table, const std::string& path, TProgress& progress);
