#include "registry/CaseMap.h"

#include <array>
#include <cstdint>

namespace {

struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
};

// Pairs of (capital, small letter) of Windows-1251 outside the contiguous ranges.
constexpr std::array<std::array<unsigned char, 2>, 15> kScatteredPairs{{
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

constexpr CaseTables kTables = MakeTables();

void MapBytes(std::string_view text, char* out, const std::array<unsigned char, 256>& table) {
    for (const char c : text) {
        *out++ = static_cast<char>(table[static_cast<unsigned char>(c)]);
    }
}

}  // namespace

char UpperChar(char c) {
    return static_cast<char>(kTables.upper[static_cast<unsigned char>(c)]);
}

char LowerChar(char c) {
    return static_cast<char>(kTables.lower[static_cast<unsigned char>(c)]);
}

void UpperCaseInto(std::string_view text, char* out) {
    MapBytes(text, out, kTables.upper);
}

void LowerCaseInto(std::string_view text, char* out) {
    MapBytes(text, out, kTables.lower);
}

std::string UpperCase(std::string_view text) {
    std::string out(text.size(), '\0');
    UpperCaseInto(text, out.data());
    return out;
}

std::string LowerCase(std::string_view text) {
    std::string out(text.size(), '\0');
    LowerCaseInto(text, out.data());
    return out;
}
