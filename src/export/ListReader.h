#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Another office's list, read whole before anything of it reaches the register: another
// folder's "baza.txt", a CSV (UTF-8 or Windows-1251, ";" or ",", with or without a title row)
// or an XLSX workbook's first sheet. Every cell is Windows-1251 bytes, as the register keeps
// its values.
enum class TListFormat { Base, Csv, Xlsx };

struct TListLine {
    std::int64_t number = 0;  // the line in the file (the row in the sheet), from 1
    std::vector<std::string> cells;
};

// Why a line cannot be taken.
enum class TLineFault : std::uint8_t {
    UnclosedQuote,     // a quoted CSV cell runs to the end of the file
    OutsideCp1251,     // a character Windows-1251 cannot hold
    ControlCharacter,  // a value holds a tab, a line break or the like
    InnerBlank,        // a blank inside one of the values before the address
    TooLong,           // a value longer than 255 bytes
};

struct TRefusedLine {
    std::int64_t number = 0;
    TLineFault fault = TLineFault::OutsideCp1251;
    int field = -1;  // the value it is about (TField), where it is about one

    bool operator==(const TRefusedLine&) const = default;
};

struct TListFile {
    TListFormat format = TListFormat::Base;
    std::vector<TListLine> lines;  // every line read, the title row included
    std::vector<TRefusedLine> refused;
    std::size_t columns = 0;    // the most cells of any line
    std::size_t cellBytes = 0;  // the bytes of every cell of the lines
};

class TProgress;

// Reads the file; its kind is told by its name ("baza.txt"), its first bytes (a zip's
// signature) or else taken for CSV. A file that cannot be read, or that is no list of these
// kinds, throws EInOutError and gives nothing. The progress, where one is given, hears how
// far the reading has come and may throw ECancelled to stop it.
TListFile ReadListFile(const std::string& path, TProgress* progress = nullptr);

// The same from the bytes of a file of a known kind.
TListFile ReadBaseList(std::string_view bytes, TProgress* progress = nullptr);
TListFile ReadCsvList(std::string_view bytes, TProgress* progress = nullptr);
TListFile ReadXlsxList(const std::string& path, TProgress* progress = nullptr);

// Tells the progress every so many lines; may throw ECancelled.
void ReportLine(TProgress* progress, std::size_t line, std::uint64_t done, std::uint64_t total);
