/*
 * Looks for likely typing errors in an entry: a plate of the wrong shape or with Latin letters, an
 * unlisted region, a bad year, and a plate that another entry holds. CheckEntry first runs
 * CheckValues, which needs no register, then FindSamePlate, which scans one, and puts both results
 * in the same TEntryFindings. The parts of that scan share one atomic position, which goes down as
 * earlier matches turn up.
 */
#include "registry/EntryChecks.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>

#include "registry/AutoArray.h"
#include "registry/FindFold.h"
#include "registry/TwoThreads.h"

namespace {

// The twelve capitals plates use (А В Е К М Н О Р С Т У Х) and their Latin look-alikes
// (A B E K M H O P C T Y X), in Windows-1251.
constexpr std::array<std::array<unsigned char, 2>, 12> kPlateCapitals{{
    {0xC0, 'A'},
    {0xC2, 'B'},
    {0xC5, 'E'},
    {0xCA, 'K'},
    {0xCC, 'M'},
    {0xCD, 'H'},
    {0xCE, 'O'},
    {0xD0, 'P'},
    {0xD1, 'C'},
    {0xD2, 'T'},
    {0xD3, 'Y'},
    {0xD5, 'X'},
}};

// The three-digit codes, given to regions whose two-digit series ran out.
constexpr std::array<std::string_view, 47> kThreeDigitRegions{
    "102", "113", "116", "121", "122", "123", "124", "125", "126", "134", "136", "138",
    "142", "147", "150", "152", "154", "155", "156", "159", "161", "163", "164", "173",
    "174", "177", "178", "186", "190", "193", "196", "197", "198", "199", "277", "299",
    "716", "725", "750", "761", "763", "774", "777", "790", "797", "799", "977"};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Control characters count as blanks too. Without the cast, Windows-1251 letters would be negative
// where char is signed, and so pass as blanks.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

enum class TLetter { Plate, Latin, Other };

// Small letters of either alphabet give Other, since the table holds capitals alone.
TLetter PlateLetter(char c) {
    const auto b = static_cast<unsigned char>(c);
    for (const auto& [cyrillic, latin] : kPlateCapitals) {
        if (b == cyrillic) {
            return TLetter::Plate;
        }
        if (b == latin) {
            return TLetter::Latin;
        }
    }
    return TLetter::Other;
}

// Letter, three digits, two letters. Fills `latin` with the look-alikes it holds.
bool HasPlateShape(std::string_view plate, std::string& latin) {
    constexpr std::string_view kShape = "LDDDLL";
    if (plate.size() != kShape.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        if (kShape[i] == 'D') {
            if (!IsDigit(plate[i])) {
                return false;
            }
            continue;
        }
        const TLetter letter = PlateLetter(plate[i]);
        if (letter == TLetter::Other) {
            return false;
        }
        // A look-alike still fits the shape: "A123BC" typed all in Latin returns true with `latin`
        // holding "ABC". Repeated letters are kept.
        if (letter == TLetter::Latin) {
            latin.push_back(plate[i]);
        }
    }
    return true;
}

}  // namespace

std::optional<int> YearOf(std::string_view value) {
    while (!value.empty() && IsBlank(value.front())) {
        value.remove_prefix(1);
    }
    while (!value.empty() && IsBlank(value.back())) {
        value.remove_suffix(1);
    }
    // Nine digits reach 999999999 at most, which fits a 32-bit int; ten could overflow the sum
    // below. Leading zeros count towards the nine.
    constexpr std::size_t kMaxDigits = 9;
    // The test for empty is needed because all_of holds for no characters, and a blank value would
    // become the year 0.
    if (value.empty() || value.size() > kMaxDigits ||
        !std::all_of(value.begin(), value.end(), IsDigit)) {
        return std::nullopt;
    }
    int year = 0;
    for (const char c : value) {
        year = year * 10 + (c - '0');
    }
    return year;
}

// Blanks are not trimmed. Any two digits but "00" pass; a value of another length must equal a
// listed code exactly.
bool IsRegionCode(std::string_view value) {
    if (value.size() == 2) {
        return IsDigit(value[0]) && IsDigit(value[1]) && value != "00";
    }
    return std::find(kThreeDigitRegions.begin(), kThreeDigitRegions.end(), value) !=
           kThreeDigitRegions.end();
}

TEntryFindings CheckValues(const TValueViews& values, int currentYear) {
    TEntryFindings found;
    const std::string plate =
        NormalizeValue(TField::Number, values[static_cast<int>(TField::Number)]);
    // The shape is settled first, so look-alikes gathered before a mismatch give PlateShape and no
    // PlateLatin.
    if (!HasPlateShape(plate, found.latinLetters)) {
        found.findings.push_back(TFinding::PlateShape);
    } else if (!found.latinLetters.empty()) {
        found.findings.push_back(TFinding::PlateLatin);
    }
    if (!IsRegionCode(values[static_cast<int>(TField::Region)])) {
        found.findings.push_back(TFinding::RegionUnknown);
    }
    const std::optional<int> year = YearOf(values[static_cast<int>(TField::Tex)]);
    if (!year) {
        // Both ends are in range: with a current year of 2024, 1950 and 2024 pass while 1949 and
        // 2025 are reported.
        found.findings.push_back(TFinding::YearNotNumber);
    } else if (*year < kFirstYear || *year > currentYear) {
        found.findings.push_back(TFinding::YearOutOfRange);
    }
    return found;
}

std::int32_t FindSamePlate(const Torvel& registry, std::string_view number, std::string_view region,
                           std::int32_t self) {
    const std::string plate = NormalizeValue(TField::Number, number);
    // Entries without a plate are not duplicates of one another.
    if (plate.empty()) {
        return -1;
    }
    // The first match of all: each part stops once an earlier entry has matched.
    constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::max();
    std::atomic<std::int32_t> first{kNone};
    const auto count = static_cast<std::size_t>(registry.Count());
    RunOverParts(count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t at = begin; at < end; ++at) {
            const auto index = static_cast<std::int32_t>(at);
            // A part goes upwards, so nothing further on can beat a match already at or before
            // this position. A stale value read here costs some extra scanning but not the result,
            // which the exchange below decides.
            if (index >= first.load(std::memory_order_relaxed)) {
                return;
            }
            // An entry being checked against its own register would otherwise match itself.
            if (index == self) {
                continue;
            }
            const std::string_view stored = registry.View(index, TField::Number);
            if (stored.size() == plate.size() &&
                findfold::SameFolded(stored, plate, findfold::kPlate) &&
                findfold::SameFolded(registry.View(index, TField::Region), region,
                                     findfold::kText)) {
                // Lowers `first` to this match unless an earlier one is there; a failed exchange
                // reloads `seen` and the comparison is made again. If one part stores 700 and
                // another then finds 40, 40 replaces it; in the other order 700 is dropped.
                std::int32_t seen = first.load();
                while (index < seen && !first.compare_exchange_weak(seen, index)) {
                }
                return;
            }
        }
    });
    return first == kNone ? -1 : first.load();
}

TEntryFindings CheckEntry(const Torvel& registry, const TValueViews& values, int currentYear,
                          std::int32_t self) {
    TEntryFindings found = CheckValues(values, currentYear);
    found.takenBy = FindSamePlate(registry, values[static_cast<int>(TField::Number)],
                                  values[static_cast<int>(TField::Region)], self);
    // Position 0 is a real entry, so the test is against the -1 that means none.
    if (found.takenBy >= 0) {
        found.findings.push_back(TFinding::PlateTaken);
    }
    return found;
}
