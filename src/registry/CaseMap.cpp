#include "registry/CaseMap.h"

#include <array>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using casemap::TMapping;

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
using casemap::MappedSixteen;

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

#else
void Map(TMapping mapping, std::string_view text, char* out) {
    MapScalar(mapping, text.data(), text.size(), out, ' ');
}
#endif

}  // namespace

void casemap::MapRoomyRest(TMapping mapping, std::string_view text, char* out) {
    Map(mapping, text, out);
}

void UpperCaseInto(std::string_view text, char* out) {
    Map(TMapping::Upper, text, out);
}

void CapitalizeInto(std::string_view text, char* out) {
    Map(TMapping::Capitalize, text, out);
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
