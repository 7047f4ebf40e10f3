#pragma once

// Test data in Windows-1251, written readably: "иванов"_cp1251 is the six bytes the register
// holds for that text. Source files are UTF-8; a character that has no byte in the code page
// is a mistake in the test and throws.

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cp1251_literal {

// Unicode code points of bytes 0x80..0xBF; 0 marks the one byte without a character (0x98).
inline constexpr std::array<char32_t, 64> kHighHalf{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

inline unsigned char ByteOf(char32_t code) {
    if (code < 0x80) {
        return static_cast<unsigned char>(code);
    }
    if (code >= 0x0410 && code <= 0x044F) {  // А..я
        return static_cast<unsigned char>(0xC0 + (code - 0x0410));
    }
    for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
        if (kHighHalf[i] != 0 && kHighHalf[i] == code) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    throw std::invalid_argument("character without a Windows-1251 byte in test data");
}

// Decodes one UTF-8 sequence starting at `at` and advances past it.
inline char32_t NextCode(std::string_view utf8, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(utf8[at++]);
    int extra = 0;
    char32_t code = lead;
    if (lead >= 0xF0) {
        extra = 3;
        code = lead & 0x07;
    } else if (lead >= 0xE0) {
        extra = 2;
        code = lead & 0x0F;
    } else if (lead >= 0xC0) {
        extra = 1;
        code = lead & 0x1F;
    } else if (lead >= 0x80) {
        throw std::invalid_argument("broken UTF-8 in test data");
    }
    for (; extra > 0; --extra) {
        if (at >= utf8.size()) {
            throw std::invalid_argument("broken UTF-8 in test data");
        }
        code = (code << 6) | (static_cast<unsigned char>(utf8[at++]) & 0x3F);
    }
    return code;
}

}  // namespace cp1251_literal

// The Windows-1251 bytes of a UTF-8 text.
inline std::string Cp1251(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        bytes += static_cast<char>(cp1251_literal::ByteOf(cp1251_literal::NextCode(utf8, at)));
    }
    return bytes;
}

inline std::string operator""_cp1251(const char* utf8, std::size_t size) {
    return Cp1251(std::string_view(utf8, size));
}
