#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Another office's list, read whole before anything of it reaches the register: another
// folder's "baza.txt", a CSV (UTF-8 or Windows-1251, ";" or ",", with or without a title row)
// or an XLSX workbook's first sheet. Every cell is Windows-1251 bytes, as the register keeps
// its values.
enum class TListFormat { Base, Csv, Xlsx };

// Lines of a list, their cells one after another in one block of bytes. A line is built by
// BeginLine, then each cell's bytes added (Add, or written at Room and kept by Grow) and ended
// by EndCell, then EndLine or, to forget it, DropLine.
class TListLines {
public:
    std::size_t Count() const { return numbers_.size(); }
    // The line in the file (the row in the sheet), from 1.
    std::int64_t Number(std::size_t line) const { return numbers_[line]; }
    std::size_t Cells(std::size_t line) const { return CellsEnd(line) - CellsBegin(line); }
    // Empty beyond the line's cells.
    std::string_view Cell(std::size_t line, std::size_t cell) const;
    std::vector<std::string> CellsOf(std::size_t line) const;
    // The bytes of every cell.
    std::size_t CellBytes() const { return used_; }
    // The most cells of any line.
    std::size_t Widest() const { return widest_; }

    void BeginLine(std::int64_t number);
    void Add(std::string_view bytes);
    void Add(char byte) { *Room(1) = byte, Grow(1); }
    // Where up to `most` bytes may be written after the cells' bytes, and keeping `bytes` of
    // them.
    char* Room(std::size_t most);
    void Grow(std::size_t bytes) { used_ += bytes; }
    // Back to the bytes there were, within the line begun.
    void Truncate(std::size_t bytes) { used_ = bytes; }
    void EndCell() { ends_.push_back(static_cast<std::uint32_t>(used_)); }
    // Whether every cell of the line begun is empty.
    bool OpenLineEmpty() const { return used_ == byteBegin_; }
    void EndLine();
    void DropLine();
    // Every line's number moved by `lines`: for lines counted from a place in the file.
    void MoveNumbers(std::int64_t lines);
    void Reserve(std::size_t bytes, std::size_t lines);

private:
    std::size_t CellsBegin(std::size_t line) const { return line == 0 ? 0 : lineEnds_[line - 1]; }
    std::size_t CellsEnd(std::size_t line) const { return lineEnds_[line]; }

    std::string bytes_;  // the first used_ of them
    std::size_t used_ = 0;
    std::vector<std::uint32_t> ends_;      // where each cell ends in bytes_
    std::vector<std::uint32_t> lineEnds_;  // where each line's cells end in ends_
    std::vector<std::int64_t> numbers_;
    std::size_t lineBegin_ = 0;  // the open line's first cell
    std::size_t byteBegin_ = 0;  // and its first byte
    std::size_t widest_ = 0;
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
    // Every line read but an empty one, in the file's order, the title row included: in
    // parts, as threads of their own read them.
    std::vector<TListLines> parts;
    std::vector<TRefusedLine> refused;
    std::size_t columns = 0;  // the most cells of any line

    std::size_t Lines() const;
    std::size_t CellBytes() const;
    // The first line's cells; none where there is no line.
    std::vector<std::string> FirstCells() const;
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
