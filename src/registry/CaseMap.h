#pragma once

#include <array>
#include <string>
#include <string_view>

// Case mapping of Windows-1251 text, one byte for each byte. Covers every letter of the
// code page that has a partner of the other case in it; every other byte stays as it is.
namespace casemap {

struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
};

// Pairs of (capital, small letter) of Windows-1251 outside the contiguous ranges.
inline constexpr std::array<std::array<unsigned char, 2>, 15> kScatteredPairs{{
    {0x80, 0x90},  // Ђ ђ
    {0x81, 0x83},  // Ѓ ѓ
    {0x8A, 0x9A},  // Љ љ
    {0x8C, 0x9C},  // Њ њ
    {0x8D, 0x9D},  // Ќ ќ
    {0x8E, 0x9E},  // Ћ ћ
    {0x8F, 0x9F},  // Џ џ
    {0xA1, 0xA2},  // Ў ў
    {0xA3, 0xBC},  // Ј ј
    {0xA5, 0xB4},  // Ґ ґ
    {0xA8, 0xB8},  // Ё ё
    {0xAA, 0xBA},  // Є є
    {0xAF, 0xBF},  // Ї ї
    {0xB2, 0xB3},  // І і
    {0xBD, 0xBE},  // Ѕ ѕ
}};

constexpr CaseTables MakeTables() {
    CaseTables t;
    for (int b = 0; b < 256; ++b) {
        t.upper[b] = t.lower[b] = static_cast<unsigned char>(b);
    }
    auto pair = [&t](int capital, int small) {
        t.upper[small] = static_cast<unsigned char>(capital);
        t.lower[capital] = static_cast<unsigned char>(small);
    };
    for (int i = 0; i < 26; ++i) {
        pair('A' + i, 'a' + i);
    }
    for (int i = 0; i < 32; ++i) {
        pair(0xC0 + i, 0xE0 + i);  // А..Я, а..я
    }
    for (const auto& p : kScatteredPairs) {
        pair(p[0], p[1]);
    }
    return t;
}

inline constexpr CaseTables kTables = MakeTables();

// True when mapping a mapped byte again changes nothing, both ways: what lets a value already
// in its normal form skip its normalisation.
constexpr bool MapsOnce() {
    for (int b = 0; b < 256; ++b) {
        if (kTables.upper[kTables.upper[b]] != kTables.upper[b] ||
            kTables.lower[kTables.lower[b]] != kTables.lower[b]) {
            return false;
        }
    }
    return true;
}

}  // namespace casemap

// Inline: the import and the property writes map every byte of every value through these.
inline char UpperChar(char c) {
    return static_cast<char>(casemap::kTables.upper[static_cast<unsigned char>(c)]);
}
inline char LowerChar(char c) {
    return static_cast<char>(casemap::kTables.lower[static_cast<unsigned char>(c)]);
}

std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

// UpperCase written to `out`, which has room for text.size() bytes.
void UpperCaseInto(std::string_view text, char* out);

// The first byte and every byte after a blank upper-cased, every other byte lower-cased,
// written to `out`, which has room for text.size() bytes.
void CapitalizeInto(std::string_view text, char* out);

// UpperCaseInto and CapitalizeInto for a text of which sixteen bytes may be read from its start
// whatever its size, into an `out` of which sixteen bytes may be read and written: a short
// text is mapped in one step too, and the bytes of `out` beyond its size stay as they were.
void UpperCaseRoomy(std::string_view text, char* out);
void CapitalizeRoomy(std::string_view text, char* out);
