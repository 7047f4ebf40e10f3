#include "export/ExportTable.h"

#include "export/ShownRows.h"
#include "files/FileDiscard.h"
#include "files/Paths.h"
#include "files/Progress.h"
#include "files/Replacement.h"
#include "registry/AutoArray.h"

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
