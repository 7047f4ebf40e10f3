#pragma once

#include "export/ExportRows.h"

class TSummaryModel;

// The summary's table as rows to print or export: the value, its count (a number in a
// workbook) and its share, as the window shows them.
class TSummaryRows : public TExportRows {
public:
    // The model must outlive the rows.
    explicit TSummaryRows(const TSummaryModel& model) : model_(model) {}

    int Columns() const override;
    std::int64_t Count() const override;
    void Titles(TRowBuffer& into) const override;
    void Row(std::int64_t row, TRowBuffer& into) const override;
    bool NumberColumn(int column) const override;
    double TypicalWidth(int column) const override;
    std::string SheetName() const override { return "Сводка"; }

private:
    const TSummaryModel& model_;
};
