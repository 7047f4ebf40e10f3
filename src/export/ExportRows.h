#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One row as a writer reads it: a view of each cell, and room for the cells that are made for
// the row rather than held elsewhere. Kept from row to row, so a row allocates nothing.
struct TRowBuffer {
    std::vector<std::string_view> cells;
    std::vector<std::string> made;
};

// What a print or an export puts out: a title row of named columns and rows of cells, every
// text Windows-1251 bytes. The register's shown entries and the summary's values both feed
// the same writers through it.
class TExportRows {
public:
    virtual ~TExportRows() = default;

    virtual int Columns() const = 0;
    virtual std::int64_t Count() const = 0;

    // Fill the buffer with the title row, or with the row-th row; the views stay valid until
    // the buffer is filled again.
    virtual void Titles(TRowBuffer& into) const = 0;
    virtual void Row(std::int64_t row, TRowBuffer& into) const = 0;

    // Whether a cell of the column that is a plain whole number goes into a workbook as one.
    virtual bool NumberColumn(int column) const = 0;
    // The characters a typical value of the column takes: a printed page shares out its
    // width by them.
    virtual double TypicalWidth(int column) const = 0;
    // The name of a workbook's sheets.
    virtual std::string SheetName() const = 0;
};
