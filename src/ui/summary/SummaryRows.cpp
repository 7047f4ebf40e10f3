#include "ui/summary/SummaryRows.h"

#include <array>

#include "ui/common/Cp1251.h"
#include "ui/summary/SummaryModel.h"

namespace {

// The value takes most of a page; a count and a share are short.
constexpr std::array<double, TSummaryModel::ColumnCount> kTypicalWidths{40, 10, 10};

// Every text of the summary is a value's own bytes read as Windows-1251 or one of the
// program's Russian texts, so each goes back into Windows-1251 whole.
void Put(TRowBuffer& into, const QVariant& text) {
    into.made.push_back(*ToCp1251(text.toString()));
}

void ViewMade(TRowBuffer& into) {
    into.cells.assign(into.made.begin(), into.made.end());
}

}  // namespace

int TSummaryRows::Columns() const {
    return TSummaryModel::ColumnCount;
}

std::int64_t TSummaryRows::Count() const {
    return model_.rowCount();
}

void TSummaryRows::Titles(TRowBuffer& into) const {
    into.made.clear();
    for (int column = 0; column < TSummaryModel::ColumnCount; ++column) {
        Put(into, model_.headerData(column, Qt::Horizontal));
    }
    ViewMade(into);
}

void TSummaryRows::Row(std::int64_t row, TRowBuffer& into) const {
    into.made.clear();
    for (int column = 0; column < TSummaryModel::ColumnCount; ++column) {
        Put(into, model_.data(model_.index(static_cast<int>(row), column)));
    }
    ViewMade(into);
}

bool TSummaryRows::NumberColumn(int column) const {
    return column == TSummaryModel::Count;
}

double TSummaryRows::TypicalWidth(int column) const {
    return kTypicalWidths[static_cast<std::size_t>(column)];
}
