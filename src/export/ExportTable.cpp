#include "export/ExportTable.h"

#include "export/ShownRows.h"
#include "os/FileDiscard.h"
#include "os/Paths.h"
#include "os/Progress.h"
#include "os/Replacement.h"
#include "registry/AutoArray.h"
#include "registry/FieldRules.h"

namespace {

// In the characters a typical value takes; a longer value is narrowed to fit its cell.
constexpr std::array<double, kExportColumns> kTypicalWidths{8, 16, 13, 10, 7, 9, 16, 14, 42};

void PutCells(const TRowCells& cells, TRowBuffer& into) {
    into.cells.assign(cells.begin(), cells.end());
}

}  // namespace

std::int64_t TExportTable::Count() const {
    return shown.Count(base);
}

TRowCells TExportTable::Row(std::int64_t row, std::array<char, 16>& number) const {
    const std::int32_t entry = shown.EntryAt(row);
    const auto end = std::to_chars(number.data(), number.data() + number.size(),
                                   static_cast<std::int64_t>(entry) + 1)
                         .ptr;
    TRowCells cells;
    cells[0] = std::string_view(number.data(), static_cast<std::size_t>(end - number.data()));
    const TValueViews values = base.Views(entry);
    for (int field = 0; field < kFieldCount; ++field) {
        cells[static_cast<std::size_t>(field + 1)] = values[static_cast<std::size_t>(field)];
    }
    return cells;
}

TRowCells TExportTable::Titles() const {
    TRowCells cells;
    for (std::size_t column = 0; column < cells.size(); ++column) {
        cells[column] = titles[column];
    }
    return cells;
}

void TRegisterRows::Titles(TRowBuffer& into) const {
    PutCells(table_.Titles(), into);
}

// The record number is made for the row: it is kept in the buffer, which outlives the call.
void TRegisterRows::Row(std::int64_t row, TRowBuffer& into) const {
    std::array<char, 16> digits;
    const TRowCells cells = table_.Row(row, digits);
    into.made.resize(1);
    into.made[0].assign(cells[0]);
    PutCells(cells, into);
    into.cells[0] = into.made[0];
}

bool TRegisterRows::NumberColumn(int column) const {
    return column == 0 || column == 1 + static_cast<int>(TField::Tex);
}

double TRegisterRows::TypicalWidth(int column) const {
    return kTypicalWidths[static_cast<std::size_t>(column)];
}

void WriteWhole(const std::string& path, std::uint64_t total, TProgress& progress,
                const std::function<void(TReplacement&)>& write) {
    // What exports killed on the way left in the folder, but for those still being written.
    RemoveUnlockedFiles(FolderOf(path), [](std::string_view name) {
        return name.starts_with('.') && name.ends_with("." + std::string(TReplacement::kExporting));
    });
    TReplacement file(path, TReplacement::kExporting);
    write(file);
    file.Finish();
    // The last moment to stop: until the names change, the target is as it was.
    progress.Report(total, total);
    try {
        file.Commit();
    } catch (...) {
        file.Rollback();
        throw;
    }
}

void ReportRow(TProgress& progress, std::int64_t done, std::int64_t total) {
    if (done % static_cast<std::int64_t>(kReportEvery) == 0) {
        progress.Report(static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(total));
    }
}
