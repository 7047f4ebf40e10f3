#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "registry/CaseMap.h"

// How the find bar looks at a byte of Windows-1251 text: every letter of the code page in its
// small form, and "ё" as "е", so that neither case nor the dots decide a match. The register is
// never changed by it; both the typed text and the stored text are looked at through it.
namespace findfold {

using TFoldTable = std::array<unsigned char, 256>;

inline constexpr unsigned char kSmallYo = 0xB8;  // ё
inline constexpr unsigned char kSmallYe = 0xE5;  // е

// The twelve Cyrillic letters that registration plates use, in their small form, with the
// small Latin letter that looks the same: а в е к м н о р с т у х and a b e k m h o p c t y x.
inline constexpr std::array<std::array<unsigned char, 2>, 12> kPlateLookAlikes{{
    {0xE0, 'a'},
    {0xE2, 'b'},
    {0xE5, 'e'},
    {0xEA, 'k'},
    {0xEC, 'm'},
    {0xED, 'h'},
    {0xEE, 'o'},
    {0xF0, 'p'},
    {0xF1, 'c'},
    {0xF2, 't'},
    {0xF3, 'y'},
    {0xF5, 'x'},
}};

constexpr TFoldTable MakeTextFold() {
    TFoldTable fold{};
    for (int b = 0; b < 256; ++b) {
        fold[b] = casemap::kTables.lower[b];
        if (fold[b] == kSmallYo) {
            fold[b] = kSmallYe;
        }
    }
    return fold;
}

// The registration number: a keyboard left in the Latin layout types a plate's letters as
// their Latin look-alikes, so both fold to the Latin letter.
constexpr TFoldTable MakePlateFold() {
    TFoldTable fold = MakeTextFold();
    for (unsigned char& folded : fold) {
        for (const auto& [cyrillic, latin] : kPlateLookAlikes) {
            if (folded == cyrillic) {
                folded = latin;
            }
        }
    }
    return fold;
}

inline constexpr TFoldTable kText = MakeTextFold();
inline constexpr TFoldTable kPlate = MakePlateFold();

// Whether two texts are the same when looked at through the fold.
inline bool SameFolded(std::string_view a, std::string_view b, const TFoldTable& fold) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold[static_cast<unsigned char>(a[i])] != fold[static_cast<unsigned char>(b[i])]) {
            return false;
        }
    }
    return true;
}

}  // namespace findfold
