#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registry/FieldRules.h"

class Torvel;

// What may be wrong with an entry's values. The checks never refuse anything: they name what
// looks like a typing error, and the entry is stored as it is whatever they find.
enum class TFinding : std::uint8_t {
    PlateShape,      // not letter, three digits, two letters of the twelve plates use
    PlateLatin,      // the shape holds, but with Latin look-alikes for some letters
    RegionUnknown,   // not a region code of the list
    YearNotNumber,   // the year of inspection is not a whole number
    YearOutOfRange,  // a number, but not between kFirstYear and the current year
    PlateTaken,      // another entry has the same plate and region
};
inline constexpr int kFindingKinds = 6;
inline constexpr int kFirstYear = 1950;

// The findings of one entry. `latinLetters` are the Latin letters a PlateLatin finding is
// about, in their order in the plate; `takenBy` is the position of the entry a PlateTaken
// finding is about.
struct TEntryFindings {
    std::vector<TFinding> findings;
    std::string latinLetters;
    std::int32_t takenBy = -1;
};

// The year of a value: decimal digits with blanks at either end, at most nine of them.
std::optional<int> YearOf(std::string_view value);

// Whether the value is a region code of the list (two digits, or one of the three-digit
// codes given to the larger regions).
bool IsRegionCode(std::string_view value);

// The findings about the values alone, each value looked at as its field stores it.
TEntryFindings CheckValues(const TValueViews& values, int currentYear);

// The position of the first entry with the same plate and region as `number` and `region`
// (the plate folded as the find bar folds it, Latin look-alikes included), leaving out the
// entry at `self` (-1 for none); -1 when there is none. The scan runs on two threads.
std::int32_t FindSamePlate(const Torvel& registry, std::string_view number, std::string_view region,
                           std::int32_t self);

// Every finding: the values' own, then whether the plate is taken.
TEntryFindings CheckEntry(const Torvel& registry, const TValueViews& values, int currentYear,
                          std::int32_t self);
