#include "registry/CaseMap.h"

#include <array>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

enum class TMapping { Upper, Capitalize };

void MapBytes(std::string_view text, char* out, const std::array<unsigned char, 256>& table) {
    for (const char c : text) {
        *out++ = static_cast<char>(table[static_cast<unsigned char>(c)]);
    }
}

// A byte after a blank (or the first, when `before` is a blank) takes the capital, any other
// the small letter. The table is chosen by the byte read before, never by the one written,
// so that each byte's lookup waits for no other.
void CapitalizeBytes(const char* in, std::size_t size, char* out, unsigned char before) {
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(in[i]);
        out[i] = static_cast<char>(before == ' ' ? casemap::kTables.upper[byte]
                                                 : casemap::kTables.lower[byte]);
        before = byte;
    }
}

void MapScalar(TMapping mapping, const char* in, std::size_t size, char* out,
               unsigned char before) {
    if (mapping == TMapping::Upper) {
        MapBytes({in, size}, out, casemap::kTables.upper);
    } else {
        CapitalizeBytes(in, size, out, before);
    }
}

#if defined(__SSE2__)
// Sixteen bytes at once, unless one of them among `lanes` lies in 0x80..0xBF, the only range
// whose letters are scattered. Everywhere else a letter's two cases differ in bit 5 alone, the
// capital without it: A..Z and a..z, А..Я and а..я (0xC0..0xFF, every byte a letter). False
// when the bytes need the tables.
bool MappedSixteen(TMapping mapping, __m128i bytes, unsigned char before, __m128i lanes,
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

void MapChunk(TMapping mapping, const char* in, char* out, unsigned char before) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    __m128i mapped;
    if (MappedSixteen(mapping, bytes, before, _mm_set1_epi8(-1), mapped)) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), mapped);
    } else {
        MapScalar(mapping, in, 16, out, before);
    }
}

// Whole chunks of sixteen, then the last sixteen bytes once more for what is left: each byte
// is mapped from the bytes read alone, so the bytes mapped twice come out the same.
void Map(TMapping mapping, std::string_view text, char* out) {
    const char* in = text.data();
    const std::size_t size = text.size();
    if (size < 16) {
        MapScalar(mapping, in, size, out, ' ');
        return;
    }
    unsigned char before = ' ';
    std::size_t at = 0;
    for (; at + 16 <= size; at += 16) {
        MapChunk(mapping, in + at, out + at, before);
        before = static_cast<unsigned char>(in[at + 15]);
    }
    if (at < size) {
        const std::size_t last = size - 16;
        MapChunk(mapping, in + last, out + last, static_cast<unsigned char>(in[last - 1]));
    }
}

// A text shorter than sixteen bytes in one step as well: the bytes beyond it are read but not
// looked at, and those of `out` are written back as they were.
void MapRoomy(TMapping mapping, std::string_view text, char* out) {
    const std::size_t size = text.size();
    if (size >= 16) {
        Map(mapping, text, out);
        return;
    }
    if (size == 0) {  // an empty value may have no address at all
        return;
    }
    const __m128i lanes =
        _mm_cmplt_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                       _mm_set1_epi8(static_cast<char>(size)));
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data()));
    __m128i mapped;
    if (!MappedSixteen(mapping, bytes, ' ', lanes, mapped)) {
        MapScalar(mapping, text.data(), size, out, ' ');
        return;
    }
    const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_or_si128(_mm_and_si128(lanes, mapped), _mm_andnot_si128(lanes, kept)));
}
#else
void Map(TMapping mapping, std::string_view text, char* out) {
    MapScalar(mapping, text.data(), text.size(), out, ' ');
}

void MapRoomy(TMapping mapping, std::string_view text, char* out) {
    Map(mapping, text, out);
}
#endif

}  // namespace

void UpperCaseInto(std::string_view text, char* out) {
    Map(TMapping::Upper, text, out);
}

void CapitalizeInto(std::string_view text, char* out) {
    Map(TMapping::Capitalize, text, out);
}

void UpperCaseRoomy(std::string_view text, char* out) {
    MapRoomy(TMapping::Upper, text, out);
}

void CapitalizeRoomy(std::string_view text, char* out) {
    MapRoomy(TMapping::Capitalize, text, out);
}

std::string UpperCase(std::string_view text) {
    std::string out(text.size(), '\0');
    UpperCaseInto(text, out.data());
    return out;
}

std::string LowerCase(std::string_view text) {
    std::string out(text.size(), '\0');
    MapBytes(text, out.data(), casemap::kTables.lower);
    return out;
}
