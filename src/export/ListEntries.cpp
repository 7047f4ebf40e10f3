/*
 * Turns the cells of a parsed list into rows ready for the register. GuessShape looks at the first
 * line and decides which column feeds which field; TakeList then applies that shape, or any other
 * one the caller passes. It cuts the lines into runs, has threads check and collect each run
 * separately, and afterwards joins the results in file order while every row's plate is looked up
 * among those already registered. RowsToAppend finally picks the rows to add from what TakeList
 * returned.
 */
#include "export/ListEntries.h"

#include <algorithm>
#include <array>

#include "registry/AutoArray.h"
#include "registry/FindFold.h"
#include "registry/PlateRepeats.h"
#include "registry/TwoThreads.h"

namespace {

// Compared with the length after normalising, so a stored value of 255 bytes passes and one of 256
// is refused.
constexpr std::size_t kLongestValue = 255;
// The title ORVEL's export gives its column of record numbers.
constexpr std::string_view kNumberTitle = "\xB9";  // №

bool IsRecordNumber(std::string_view cell) {
    return !cell.empty() &&
           std::all_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Folds byte by byte through the table. The cast to unsigned char matters: Cyrillic bytes lie
// above 0x7F and would index before the table where char is signed.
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
            // The leftmost matching column wins when a title occurs twice.
            if (Folded(titles[column]) == caption) {
                columns[static_cast<std::size_t>(field)] = static_cast<int>(column);
                any = true;
                break;
            }
        }
    }
    // A first cell holding the number title is enough to make this a title line. With no caption
    // found besides it, the map returned has kNoColumn for every field.
    const bool numbered = !titles.empty() && titles.front() == kNumberTitle;
    if (!any && !numbered) {
        return std::nullopt;
    }
    return columns;
}

// Gives fields consecutive columns from `first`, and kNoColumn past the list's width. With first 1
// and 9 columns, fields 0 to 7 take columns 1 to 8; with first 0 and 5 columns, fields 5 to 7 stay
// empty.
TColumnMap InOrder(std::size_t first, std::size_t columns) {
    TColumnMap map;
    for (std::size_t field = 0; field < map.size(); ++field) {
        map[field] = first + field < columns ? static_cast<int>(first + field) : kNoColumn;
    }
    return map;
}

// Why the line's values cannot be taken, or nothing. `stored` is the memory each value is
// normalised in, reused from line to line.
std::optional<TRefusedLine> Refusal(std::int64_t number, const TValueViews& values,
                                    std::string& stored) {
    for (int field = 0; field < kFieldCount; ++field) {
        const std::string_view kept = KeptPart(static_cast<TField>(field), values[field]);
        stored.resize(kept.size());
        NormalizeInto(static_cast<TField>(field), kept, stored.data());
        const TValueFault fault = StoredValueFault(static_cast<TField>(field), stored);
        // Only the first field at fault is reported. A fault found by the rules goes before
        // length, so an overlong value with a control character is reported for the character.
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
    if (list.format == TListFormat::Base || list.Lines() == 0) {
        shape.columns = InOrder(0, kFieldCount);
        return shape;
    }
    const std::vector<std::string> first = list.FirstCells();
    if (const auto byTitles = ByTitles(first, captions)) {
        shape.titleRow = true;
        shape.columns = *byTitles;
        return shape;
    }
    // Digits alone do not prove a record number, since they could be the first field's value. The
    // column is passed over only when the list is wider than the eight fields, as with 9 columns
    // and "17" in front.
    const bool numbered = list.columns > kFieldCount && !first.empty() && IsRecordNumber(first[0]);
    shape.columns = InOrder(numbered ? 1 : 0, list.columns);
    return shape;
}

std::size_t TListEntries::Repeats() const {
    return static_cast<std::size_t>(
        std::count_if(repeatOf.begin(), repeatOf.end(), [](std::int32_t at) { return at >= 0; }));
}

namespace {

// A run of lines of one part, taken by a thread of its own.
struct TLineRun {
    // Points into the list's parts, so the list must stay alive and unchanged while the runs are
    // in use.
    const TListLines* lines = nullptr;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The parts' lines in runs of about the same size, one for each thread that pays, the title
// row left out.
std::vector<TLineRun> LineRuns(const TListFile& list, bool titleRow) {
    constexpr std::size_t kLeastPerRun = 1 << 14;
    std::vector<TLineRun> runs;
    bool skip = titleRow;
    for (const TListLines& part : list.parts) {
        const std::size_t first = skip && part.Count() > 0 ? 1 : 0;
        // The title row is the first line of the first part that has lines, the same line
        // FirstCells gives. An empty part leaves `skip` set for the next one.
        skip = skip && first == 0;
        const std::size_t count = part.Count() - first;
        // A list already in several parts gets one run for each; only a single part is divided
        // further.
        const std::size_t pieces = list.parts.size() > 1 ? 1 : PartsFor(count, kLeastPerRun);
        for (std::size_t piece = 0; piece < pieces; ++piece) {
            runs.push_back({.lines = &part,
                            .begin = first + PartBegin(count, pieces, piece),
                            .end = first + PartBegin(count, pieces, piece + 1)});
        }
    }
    return runs;
}

struct TTakenRun {
    TEntryRows rows;
    std::vector<TRefusedLine> refused;
};

TTakenRun TakeRun(const TLineRun& run, const TListShape& shape, TProgress* progress) {
    TTakenRun taken;
    taken.rows.Reserve(run.end - run.begin, run.lines->CellBytes());
    TValueViews values;
    std::string stored;
    for (std::size_t line = run.begin; line < run.end; ++line) {
        // Progress covers this run alone, whose line count stands as the total.
        ReportLine(progress, line - run.begin, line - run.begin, run.end - run.begin);
        for (std::size_t field = 0; field < values.size(); ++field) {
            const int column = shape.columns[field];
            // A line too short to reach the mapped column also yields an empty value.
            values[field] = column >= 0 ? run.lines->Cell(line, static_cast<std::size_t>(column))
                                        : std::string_view();
        }
        // A refused line adds no row, so row indexes and line indexes drift apart from here on.
        if (const auto refused = Refusal(run.lines->Number(line), values, stored)) {
            taken.refused.push_back(*refused);
            continue;
        }
        taken.rows.Push(values);
    }
    return taken;
}

}  // namespace

TListEntries TakeList(const TListFile& list, const TListShape& shape, const Torvel& registry,
                      TProgress* progress) {
    // The temporary plates live until the call returns, which is as long as the lookup needs them.
    return TakeList(list, shape, TTakenPlates(registry), progress);
}

// The runs are taken at once, the first telling the progress; their repeats are then looked up
// while they are joined in order.
TListEntries TakeList(const TListFile& list, const TListShape& shape, const TTakenPlates& plates,
                      TProgress* progress) {
    const std::vector<TLineRun> runs = LineRuns(list, shape.titleRow);
    std::vector<TTakenRun> taken(runs.size());
    RunOnThreads(runs.size(), [&](std::size_t run) {
        // Each thread writes only its own slot of a vector sized beforehand, so no lock is needed.
        taken[run] = TakeRun(runs[run], shape, run == 0 ? progress : nullptr);
    });
    TListEntries entries;
    // Running totals: runs of 3, 0 and 5 rows give 0, 3, 3, 8. Each entry is where a run's rows
    // begin in the joined list, and the last is the number of rows.
    std::vector<std::size_t> firstRow{0};
    for (const TTakenRun& run : taken) {
        firstRow.push_back(firstRow.back() + run.rows.Count());
    }
    entries.repeatOf.resize(firstRow.back());
    const auto lookUp = [&] {
        RunOnThreads(taken.size(), [&](std::size_t run) {
            const TEntryRows& rows = taken[run].rows;
            const auto hashOf = [&rows](std::size_t row) {
                const TValueViews values = rows.Views(row);
                return TTakenPlates::Hash(values[static_cast<int>(TField::Number)],
                                          values[static_cast<int>(TField::Region)]);
            };
            // The hashes of the rows some way ahead, their places asked for meanwhile.
            constexpr std::size_t kAhead = 16;
            std::array<std::uint64_t, kAhead> ahead{};
            for (std::size_t row = 0; row < std::min(kAhead, rows.Count()); ++row) {
                ahead[row] = hashOf(row);
                plates.Prefetch(ahead[row]);
            }
            for (std::size_t row = 0; row < rows.Count(); ++row) {
                // `ahead` is a ring, so the hash must be read before its slot is refilled: row 3
                // reads slot 3, which then receives the hash of row 19.
                const std::uint64_t hash = ahead[row % kAhead];
                if (row + kAhead < rows.Count()) {
                    ahead[row % kAhead] = hashOf(row + kAhead);
                    plates.Prefetch(ahead[row % kAhead]);
                }
                const TValueViews values = rows.Views(row);
                entries.repeatOf[firstRow[run] + row] =
                    plates.Find(hash, values[static_cast<int>(TField::Number)],
                                values[static_cast<int>(TField::Region)]);
            }
        });
    };
    const auto join = [&] {
        entries.rows.Reserve(firstRow.back(), list.CellBytes());
        entries.refused = list.refused;
        for (const TTakenRun& run : taken) {
            entries.rows.Append(run.rows);
            entries.refused.insert(entries.refused.end(), run.refused.begin(), run.refused.end());
        }
        // The reader's refusals were put in front of those found here, so numbers may be out of
        // order: 40 followed by 7 and 90 becomes 7, 40, 90. A stable sort keeps the reader's first
        // where numbers are equal.
        std::stable_sort(
            entries.refused.begin(), entries.refused.end(),
            [](const TRefusedLine& a, const TRefusedLine& b) { return a.number < b.number; });
    };
    // Both sides only read `taken` and write different members of `entries`: one fills repeatOf,
    // the other rows and refused.
    RunOnTwoThreads(lookUp, join);
    return entries;
}

// Without repeats, keeps the rows whose repeatOf is negative, in their order: {-1, 4, -1} leaves
// rows 0 and 2.
TEntryRows RowsToAppend(TListEntries entries, bool withRepeats) {
    if (withRepeats || entries.Repeats() == 0) {
        return std::move(entries.rows);
    }
    TEntryRows rows;
    rows.Reserve(withRepeats ? entries.rows.Count() : entries.Fresh(), entries.rows.Bytes());
    for (std::size_t row = 0; row < entries.rows.Count(); ++row) {
        if (withRepeats || entries.repeatOf[row] < 0) {
            rows.Push(entries.rows.Views(row));
        }
    }
    return rows;
}
