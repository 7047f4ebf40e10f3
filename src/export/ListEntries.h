#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "export/ListReader.h"
#include "registry/Change.h"
#include "registry/FieldRules.h"

class TTakenPlates;
class Torvel;

// Which column of the list each of the eight values is taken from (0-based); kNoColumn
// leaves the value empty.
inline constexpr int kNoColumn = -1;
using TColumnMap = std::array<int, kFieldCount>;

struct TListShape {
    bool titleRow = false;  // the first line names the columns and brings no entry
    TColumnMap columns{};

    bool operator==(const TListShape&) const = default;
};

// How the list most likely maps: a "baza.txt" value for value; a list whose first line names
// columns by the table's captions (Windows-1251, as `captions` gives them), case and "ё" not
// counting, by those names; one without, column for column, passing over a first column of
// record numbers as ORVEL's own export writes it.
TListShape GuessShape(const TListFile& list, const std::array<std::string, kFieldCount>& captions);

// The lines of the list as they would come in.
struct TListEntries {
    // Every line that can be taken, in the file's order, its values as the list holds them:
    // appending them is what Add does with each.
    TEntryRows rows;
    // For each row, the register's entry with the same number and region (-1: a new entry).
    std::vector<std::int32_t> repeatOf;
    // The lines that cannot be taken, the file's own first, each at most once.
    std::vector<TRefusedLine> refused;

    std::size_t Repeats() const;
    std::size_t Fresh() const { return rows.Count() - Repeats(); }
};

// Takes the lines through the shape: a value is refused where Add would refuse it, as the
// field stores it, and where it is longer than a value may be (255 bytes). The progress, where
// one is given, hears of the lines taken and may throw ECancelled.
TListEntries TakeList(const TListFile& list, const TListShape& shape, const Torvel& registry,
                      TProgress* progress = nullptr);
// The same with the register's plates gathered beforehand, as for taking a list again.
TListEntries TakeList(const TListFile& list, const TListShape& shape, const TTakenPlates& plates,
                      TProgress* progress = nullptr);

// The rows to append: the new ones, and the repeats too where asked; where that is every row,
// they are the entries' own, handed over.
TEntryRows RowsToAppend(TListEntries entries, bool withRepeats);
