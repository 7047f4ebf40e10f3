/*
 * Writes rows as CSV text, building each line in one reused string and passing it to a file that
 * WriteWhole puts in place. Quoting is decided on the Windows-1251 bytes before encoding, which
 * works because the characters looked for are ASCII and stay the same in either encoding.
 */
#include "export/CsvWriter.h"

#include "os/FileIo.h"
#include "os/Replacement.h"

namespace {

// Either separator, whichever was chosen: a reader that splits at both (Calc's import as it
// comes) then still finds nine columns.
bool NeedsQuotes(std::string_view cell) {
    for (char c : cell) {
        if (c == ';' || c == ',' || c == '"' || c == '\r' || c == '\n') {
            return true;
        }
    }
    return false;
}

void AppendCell(std::string& out, std::string_view cell, const TCsvOptions& options) {
    if (!NeedsQuotes(cell)) {
        AppendEncoded(out, cell, options.encoding);
        return;
    }
    out += '"';
    // Each piece ends with its quote and a second one follows: a"b goes out as a" then " then b,
    // giving "a""b" with the outer pair.
    for (std::size_t quote = cell.find('"'); quote != std::string_view::npos;
         quote = cell.find('"')) {
        AppendEncoded(out, cell.substr(0, quote + 1), options.encoding);
        out += '"';
        cell.remove_prefix(quote + 1);
    }
    AppendEncoded(out, cell, options.encoding);
    out += '"';
}

}  // namespace

void AppendCsvLine(std::string& out, std::span<const std::string_view> cells,
                   const TCsvOptions& options) {
    for (std::size_t column = 0; column < cells.size(); ++column) {
        if (column > 0) {
            out += options.separator;
        }
        AppendCell(out, cells[column], options);
    }
    out += "\r\n";
}

void WriteCsv(const TExportTable& table, const std::string& path, const TCsvOptions& options,
              TProgress& progress) {
    // The temporary wrapper lives until the inner call returns, so the rows stay readable
    // throughout.
    WriteCsv(TRegisterRows(table), path, options, progress);
}

void WriteCsv(const TExportRows& rows, const std::string& path, const TCsvOptions& options,
              TProgress& progress) {
    const std::int64_t total = rows.Count();
    WriteWhole(path, static_cast<std::uint64_t>(total), progress, [&](TReplacement& file) {
        TFileWriter out(file.File());
        // The preamble starts the title line only, as the line is cleared before each later row.
        std::string line(Preamble(options.encoding));
        TRowBuffer cells;
        rows.Titles(cells);
        AppendCsvLine(line, cells.cells, options);
        out.Append(line);
        for (std::int64_t row = 0; row < total; ++row) {
            line.clear();
            rows.Row(row, cells);
            AppendCsvLine(line, cells.cells, options);
            out.Append(line);
            ReportRow(progress, row + 1, total);
        }
        // Has to come before the callback returns, since WriteWhole then finishes and commits the
        // file.
        out.Flush();
    });
}
