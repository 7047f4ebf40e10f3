/*
 * Writes export rows as an XLSX workbook through libxlsxwriter. WriteXlsx works inside
 * WriteWhole's callback on a temporary path: it opens the workbook, lets TSheetWriter measure the
 * columns over all rows, then adds sheets and fills each in ascending row order before the next is
 * begun. That order matters, because in constant-memory mode the library flushes a finished row
 * and cannot return to it. Closing the workbook is what puts the file together. Library failures
 * become exceptions that name the target path.
 */
#include "export/XlsxWriter.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "export/ByteEncoding.h"
#include "os/FileIo.h"
#include "os/InOutError.h"
#include "os/OsError.h"
#include "os/Paths.h"
#include "os/Replacement.h"

namespace {

// The title row takes one row of each sheet, which leaves 1,048,575 for entries.
constexpr std::int64_t kEntriesPerSheet = kSheetRows - 1;
// Wider columns help nobody: a long address stays readable in the cell's own box.
constexpr std::size_t kWidestColumn = 60;
// Beyond 4 GB a zip needs the ZIP64 extension; so large a file takes millions of entries.
constexpr std::int64_t kZip64Entries = 4'000'000;
// Nine digits reach 999999999, which a double holds exactly; longer runs of digits stay text.
constexpr std::size_t kLongestNumber = 9;

// Frees the workbook without writing it out; this is the way taken when an exception leaves before
// the close.
struct TWorkbookFree {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};
using TWorkbook = std::unique_ptr<lxw_workbook, TWorkbookFree>;

// The library reports what failed, not why; the system's errno of the failed call says why.
[[noreturn]] void ThrowXlsxError(const std::string& path) {
    // An errno of zero means the library failed without a failed system call, so a general
    // input/output error is reported instead.
    if (errno != 0) {
        ThrowOsError(path);
    }
    throw EInOutError::Unlisted(EIO);
}

void Check(lxw_error error, const std::string& path) {
    if (error != LXW_NO_ERROR) {
        ThrowXlsxError(path);
    }
}

// A year is a number where it reads back the same: digits only, no leading zero.
bool IsPlainNumber(std::string_view text) {
    // "0" and "1987" pass; "", "007" and a ten-digit value do not and are written as text, so no
    // leading zero is lost.
    if (text.empty() || text.size() > kLongestNumber || (text.size() > 1 && text[0] == '0')) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects digits only, as IsPlainNumber has checked: "1987" builds up as 1, 19, 198, 1987.
double NumberOf(std::string_view digits) {
    double value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

// The widest value of each column, in characters (a Windows-1251 byte is one).
std::vector<std::size_t> ColumnWidths(const TExportRows& rows) {
    // A whole pass over the rows before any is written, since AddSheet sets the widths ahead of
    // the data. The titles give the starting widths, so an export without entries still fits them.
    std::vector<std::size_t> widths(static_cast<std::size_t>(rows.Columns()));
    TRowBuffer cells;
    rows.Titles(cells);
    for (std::size_t column = 0; column < widths.size(); ++column) {
        widths[column] = cells.cells[column].size();
    }
    for (std::int64_t row = 0; row < rows.Count(); ++row) {
        rows.Row(row, cells);
        for (std::size_t column = 0; column < widths.size(); ++column) {
            widths[column] = std::max(widths[column], cells.cells[column].size());
        }
    }
    return widths;
}

// Holds what the sheets of one workbook share: the widths, measured once, and the bold format,
// which belongs to the workbook. The rows and the path are kept by reference, so they and the
// workbook must outlive the writer.
class TSheetWriter {
public:
    TSheetWriter(lxw_workbook* workbook, const TExportRows& rows, const std::string& path)
        : workbook_(workbook), rows_(rows), path_(path), widths_(ColumnWidths(rows)) {
        bold_ = workbook_add_format(workbook_);
        if (bold_ == nullptr) {
            ThrowXlsxError(path_);
        }
        format_set_bold(bold_);
    }

    lxw_worksheet* AddSheet(const std::string& name) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook_, name.c_str());
        if (sheet == nullptr) {
            ThrowXlsxError(path_);
        }
        for (std::size_t column = 0; column < widths_.size(); ++column) {
            const auto col = static_cast<lxw_col_t>(column);
            // Two characters of margin are added after the cap: a longest value of 10 gives 12,
            // one of 80 gives 62.
            const double width = static_cast<double>(std::min(widths_[column], kWidestColumn) + 2);
            Check(worksheet_set_column(sheet, col, col, width, nullptr), path_);
        }
        worksheet_freeze_panes(sheet, 1, 0);
        TRowBuffer titles;
        rows_.Titles(titles);
        for (std::size_t column = 0; column < titles.cells.size(); ++column) {
            Check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column),
                                         Utf8Of(titles.cells[column]).c_str(), bold_),
                  path_);
        }
        return sheet;
    }

    // Both conditions are needed for a number: digits in a text column stay text, and so does a
    // value in a number column that is not plain digits.
    void WriteRow(lxw_worksheet* sheet, lxw_row_t row, const std::vector<std::string_view>& cells) {
        for (std::size_t column = 0; column < cells.size(); ++column) {
            const auto col = static_cast<lxw_col_t>(column);
            if (rows_.NumberColumn(static_cast<int>(column)) && IsPlainNumber(cells[column])) {
                Check(worksheet_write_number(sheet, row, col, NumberOf(cells[column]), nullptr),
                      path_);
            } else {
                // One buffer serves every text cell, so it must be emptied before each.
                text_.clear();
                AppendEncoded(text_, cells[column], TByteEncoding::Utf8WithBom);
                Check(worksheet_write_string(sheet, row, col, text_.c_str(), nullptr), path_);
            }
        }
    }

private:
    lxw_workbook* workbook_;
    const TExportRows& rows_;
    const std::string& path_;
    std::vector<std::size_t> widths_;
    lxw_format* bold_ = nullptr;
    std::string text_;
};

}  // namespace

int XlsxSheetCount(std::int64_t entries) {
    // Division rounded up: 1,048,575 entries take one sheet and 1,048,576 take two. None gives 0,
    // raised to 1 because the title row still needs a sheet.
    return static_cast<int>(
        std::max<std::int64_t>(1, (entries + kEntriesPerSheet - 1) / kEntriesPerSheet));
}

std::string XlsxSheetName(const std::string& name, int sheet, int sheets) {
    return sheets == 1 ? name : name + ' ' + std::to_string(sheet);
}

std::string XlsxSheetName(int sheet, int sheets) {
    return XlsxSheetName("Записи", sheet, sheets);
}

void WriteXlsx(const TExportTable& table, const std::string& path, TProgress& progress) {
    // The temporary adapter lives until the call returns, which is long enough for the writer's
    // reference to it.
    WriteXlsx(TRegisterRows(table), path, progress);
}

void WriteXlsx(const TExportRows& rows, const std::string& path, TProgress& progress) {
    const std::int64_t total = rows.Count();
    WriteWhole(path, static_cast<std::uint64_t>(total), progress, [&](TReplacement& file) {
        // The rows wait in files of their own until the workbook is put together; they go
        // beside the target, on the disk the user chose, and not into a memory-backed /tmp.
        std::string folder = FolderOf(file.TemporaryPath());
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = folder.data();
        options.use_zip64 = total >= kZip64Entries ? LXW_TRUE : LXW_FALSE;
        // Cleared so that an errno left by earlier work is not reported as the reason for this
        // failure.
        errno = 0;
        TWorkbook workbook(workbook_new_opt(file.TemporaryPath().c_str(), &options));
        if (!workbook) {
            ThrowXlsxError(path);
        }
        TSheetWriter writer(workbook.get(), rows, path);
        const int sheets = XlsxSheetCount(total);
        TRowBuffer cells;
        std::int64_t row = 0;
        for (int sheet = 1; sheet <= sheets; ++sheet) {
            lxw_worksheet* worksheet =
                writer.AddSheet(XlsxSheetName(rows.SheetName(), sheet, sheets));
            const std::int64_t end = std::min(total, row + kEntriesPerSheet);
            for (lxw_row_t line = 1; row < end; ++row, ++line) {
                rows.Row(row, cells);
                writer.WriteRow(worksheet, line, cells.cells);
                ReportRow(progress, row + 1, total);
            }
        }
        errno = 0;
        // workbook_close frees the workbook even when it fails, so ownership is released first;
        // otherwise the deleter would free it a second time.
        Check(workbook_close(workbook.release()), path);
    });
}
