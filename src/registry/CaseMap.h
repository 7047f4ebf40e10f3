#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace casemap {

enum class TMapping { Upper, Capitalize };

#if defined(__SSE2__)
// Sixteen bytes at once, unless one of them among `lanes` lies in 0x80..0xBF, the only range
// whose letters are scattered. Everywhere else a letter's two cases differ in bit 5 alone, the
// capital without it: A..Z and a..z, А..Я and а..я (0xC0..0xFF, every byte a letter). False
// when the bytes need the tables.
inline bool MappedSixteen(TMapping mapping, __m128i bytes, unsigned char before, __m128i lanes,
                          __m128i& mapped) {
    const __m128i scattered = _mm_cmplt_epi8(bytes, _mm_set1_epi8(-64));  // 0x80..0xBF
    if (_mm_movemask_epi8(_mm_and_si128(scattered, lanes)) != 0) {
        return false;
    }
    const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
    const __m128i latin = _mm_and_si128(_mm_cmpgt_epi8(folded, _mm_set1_epi8(0x60)),
                                        _mm_cmplt_epi8(folded, _mm_set1_epi8(0x7B)));
    const __m128i cyrillic = _mm_cmplt_epi8(bytes, _mm_setzero_si128());  // 0xC0..0xFF here
    const __m128i caseBit = _mm_and_si128(_mm_or_si128(latin, cyrillic), _mm_set1_epi8(0x20));
    if (mapping == TMapping::Upper) {
        mapped = _mm_andnot_si128(caseBit, bytes);
    } else {
        const __m128i previous = _mm_or_si128(_mm_slli_si128(bytes, 1), _mm_cvtsi32_si128(before));
        const __m128i wordStart = _mm_cmpeq_epi8(previous, _mm_set1_epi8(' '));
        mapped = _mm_xor_si128(_mm_or_si128(bytes, caseBit), _mm_and_si128(wordStart, caseBit));
    }
    return true;
}
#endif

// What MapRoomy's one step leaves: texts of sixteen bytes or more, and shorter ones with a
// byte that needs the tables.
void MapRoomyRest(TMapping mapping, std::string_view text, char* out);

// Inline, as the import maps six values of every line: a text shorter than sixteen bytes in
// one step, where the bytes beyond it are read but not looked at, and those of `out` are
// written back as they were.
inline void MapRoomy(TMapping mapping, std::string_view text, char* out) {
    const std::size_t size = text.size();
    if (size == 0) {  // an empty value may have no address at all
        return;
    }
#if defined(__SSE2__)
    if (size < 16) {
        const __m128i lanes =
            _mm_cmplt_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                           _mm_set1_epi8(static_cast<char>(size)));
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data()));
        __m128i mapped;
        if (MappedSixteen(mapping, bytes, ' ', lanes, mapped)) {
            const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(out),
                _mm_or_si128(_mm_and_si128(lanes, mapped), _mm_andnot_si128(lanes, kept)));
            return;
        }
    }
#endif
    MapRoomyRest(mapping, text, out);
}

}  // namespace casemap

// UpperCaseInto and CapitalizeInto for a text of which sixteen bytes may be read from its start
// whatever its size, into an `out` of which sixteen bytes may be read and written: a short
// text is mapped in one step too, and the bytes of `out` beyond its size stay as they were.
inline void UpperCaseRoomy(std::string_view text, char* out) {
    casemap::MapRoomy(casemap::TMapping::Upper, text, out);
}
inline void CapitalizeRoomy(std::string_view text, char* out) {
    casemap::MapRoomy(casemap::TMapping::Capitalize, text, out);
}
