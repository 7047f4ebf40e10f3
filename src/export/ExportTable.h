#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "export/ExportRows.h"

class TProgress;
class TReplacement;
class TShownRows;
class Torvel;

// The columns of an export, as the table has them: the record number, then the eight values.
inline constexpr int kExportColumns = 9;
using TRowCells = std::array<std::string_view, kExportColumns>;

// What an export puts out: the title row and the entries the table shows, in its order. Every
// text is Windows-1251 bytes, as the register holds them.
struct TExportTable {
    const Torvel& base;
    const TShownRows& shown;
    std::array<std::string, kExportColumns> titles;

    std::int64_t Count() const;

    // The cells of the row-th entry shown; the record number is written into `number`, which
    // must outlive the cells.
    TRowCells Row(std::int64_t row, std::array<char, 16>& number) const;

    TRowCells Titles() const;
};

// The register's shown entries as rows to print or export: the record number and the eight
// values, the number and the year of inspection numbers in a workbook.
class TRegisterRows : public TExportRows {
public:
    explicit TRegisterRows(const TExportTable& table) : table_(table) {}

    int Columns() const override { return kExportColumns; }
    std::int64_t Count() const override { return table_.Count(); }
    void Titles(TRowBuffer& into) const override;
    void Row(std::int64_t row, TRowBuffer& into) const override;
    bool NumberColumn(int column) const override;
    double TypicalWidth(int column) const override;
    std::string SheetName() const override { return "Записи"; }

private:
    const TExportTable& table_;
};

// Writes a file whole or not at all: `write` fills the new file under a temporary name beside
// the target (".<name>.exporting"), which takes the target's name only once it is complete and
// on the disk. A failure or a cancel on the way leaves the target as it was; what an export
// killed on the way left in the folder goes at the next export there.
void WriteWhole(const std::string& path, std::uint64_t total, TProgress& progress,
                const std::function<void(TReplacement&)>& write);

// Tells the progress every so many rows; may throw ECancelled.
void ReportRow(TProgress& progress, std::int64_t done, std::int64_t total);
