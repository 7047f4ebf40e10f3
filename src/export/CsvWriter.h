#pragma once

#include <span>
#include <string>
#include <string_view>

#include "export/ByteEncoding.h"
#include "export/ExportTable.h"

class TProgress;

struct TCsvOptions {
    TByteEncoding encoding = TByteEncoding::Utf8WithBom;
    char separator = ';';
};

// Appends one line of the file: the cells joined by the separator and a CRLF. A cell that
// holds a ";" or a "," (whichever is the separator), a quote or a line break is put in
// quotes, its quotes doubled.
void AppendCsvLine(std::string& out, std::span<const std::string_view> cells,
                   const TCsvOptions& options);

// Writes the rows to `path` as CSV: the title row, then one line per row.
void WriteCsv(const TExportRows& rows, const std::string& path, const TCsvOptions& options,
              TProgress& progress);
// The register's shown entries, one line each.
void WriteCsv(const TExportTable& table, const std::string& path, const TCsvOptions& options,
              TProgress& progress);
