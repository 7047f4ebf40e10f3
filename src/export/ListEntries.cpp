#include "export/ListEntries.h"

#include <algorithm>

#include "registry/AutoArray.h"
#include "registry/FindFold.h"
#include "registry/PlateRepeats.h"

namespace {

constexpr std::size_t kLongestValue = 255;
// The title ORVEL's export gives its column of record numbers.
constexpr std::string_view kNumberTitle = "\xB9";  // №

bool IsRecordNumber(std::string_view cell) {
    return !cell.empty() &&
           std::all_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Folded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        c = static_cast<char>(findfold::kText[static_cast<unsigned char>(c)]);
    }
    return folded;
}

// The column of each caption in the title line; nothing where no cell is a caption.
std::optional<TColumnMap> ByTitles(const std::vector<std::string>& titles,
                                   const std::array<std::string, kFieldCount>& captions) {
    TColumnMap columns;
    columns.fill(kNoColumn);
    bool any = false;
    for (int field = 0; field < kFieldCount; ++field) {
        const std::string caption = Folded(captions[static_cast<std::size_t>(field)]);
        for (std::size_t column = 0; column < titles.size(); ++column) {
            if (Folded(titles[column]) == caption) {
                columns[static_cast<std::size_t>(field)] = static_cast<int>(column);
                any = true;
                break;
            }
        }
    }
    const bool numbered = !titles.empty() && titles.front() == kNumberTitle;
    if (!any && !numbered) {
        return std::nullopt;
    }
    return columns;
}

TColumnMap InOrder(std::size_t first, std::size_t columns) {
    TColumnMap map;
    for (std::size_t field = 0; field < map.size(); ++field) {
        map[field] = first + field < columns ? static_cast<int>(first + field) : kNoColumn;
    }
    return map;
}

// Why the line's values cannot be taken, or nothing.
std::optional<TRefusedLine> Refusal(std::int64_t number, const TValueViews& values) {
    for (int field = 0; field < kFieldCount; ++field) {
        const std::string stored = NormalizeValue(static_cast<TField>(field), values[field]);
        const TValueFault fault = StoredValueFault(static_cast<TField>(field), stored);
        if (fault != TValueFault::None || stored.size() > kLongestValue) {
            return TRefusedLine{.number = number,
                                .fault = fault == TValueFault::ControlCharacter
                                             ? TLineFault::ControlCharacter
                                         : fault == TValueFault::InnerBlank ? TLineFault::InnerBlank
                                                                            : TLineFault::TooLong,
                                .field = field};
        }
    }
    return std::nullopt;
}

}  // namespace

TListShape GuessShape(const TListFile& list, const std::array<std::string, kFieldCount>& captions) {
    TListShape shape;
    if (list.format == TListFormat::Base || list.lines.empty()) {
        shape.columns = InOrder(0, kFieldCount);
        return shape;
    }
    if (const auto byTitles = ByTitles(list.lines.front().cells, captions)) {
        shape.titleRow = true;
        shape.columns = *byTitles;
        return shape;
    }
    const std::vector<std::string>& first = list.lines.front().cells;
    const bool numbered = list.columns > kFieldCount && !first.empty() && IsRecordNumber(first[0]);
    shape.columns = InOrder(numbered ? 1 : 0, list.columns);
    return shape;
}

std::size_t TListEntries::Repeats() const {
    return static_cast<std::size_t>(
        std::count_if(repeatOf.begin(), repeatOf.end(), [](std::int32_t at) { return at >= 0; }));
}

TListEntries TakeList(const TListFile& list, const TListShape& shape, const Torvel& registry,
                      TProgress* progress) {
    TListEntries entries;
    entries.refused = list.refused;
    const std::size_t skip = shape.titleRow ? 1 : 0;
    entries.rows.Reserve(list.lines.size(), list.cellBytes);
    TValueViews values;
    for (std::size_t at = skip; at < list.lines.size(); ++at) {
        ReportLine(progress, at, at, list.lines.size());
        const TListLine& line = list.lines[at];
        for (std::size_t field = 0; field < values.size(); ++field) {
            const int column = shape.columns[field];
            values[field] = column >= 0 && static_cast<std::size_t>(column) < line.cells.size()
                                ? std::string_view(line.cells[static_cast<std::size_t>(column)])
                                : std::string_view();
        }
        if (const auto refused = Refusal(line.number, values)) {
            entries.refused.push_back(*refused);
            continue;
        }
        entries.rows.Push(values);
    }
    std::stable_sort(
        entries.refused.begin(), entries.refused.end(),
        [](const TRefusedLine& a, const TRefusedLine& b) { return a.number < b.number; });
    entries.repeatOf = FindTakenPlates(registry, entries.rows);
    return entries;
}

TEntryRows RowsToAppend(const TListEntries& entries, bool withRepeats) {
    TEntryRows rows;
    rows.Reserve(withRepeats ? entries.rows.Count() : entries.Fresh(), entries.rows.Bytes());
    for (std::size_t row = 0; row < entries.rows.Count(); ++row) {
        if (withRepeats || entries.repeatOf[row] < 0) {
            rows.Push(entries.rows.Views(row));
        }
    }
    return rows;
}
