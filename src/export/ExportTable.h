#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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

// Writes a file whole or not at all: `write` fills the new file under a temporary name beside
// the target (".<name>.exporting"), which takes the target's name only once it is complete and
// on the disk. A failure or a cancel on the way leaves the target as it was; what an export
// killed on the way left in the folder goes at the next export there.
void WriteWhole(const std::string& path, std::uint64_t total, TProgress& progress,
                const std::function<void(TReplacement&)>& write);

// Tells the progress every so many rows; may throw ECancelled.
void ReportRow(TProgress& progress, std::int64_t done, std::int64_t total);
