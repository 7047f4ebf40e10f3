/*
 * Converts Windows-1251 bytes to UTF-8 through a table built at compile time, or copies them
 * unchanged. AppendEncoded never writes the byte-order mark; a caller that wants it puts Preamble
 * first, once per file.
 */
#include "export/ByteEncoding.h"

#include <array>
#include <cstdint>

#include "export/Cp1251Table.h"

namespace {

// The UTF-8 of every byte, worked out once: a million entries convert in one table look-up
// per byte.
struct TUtf8Of {
    std::array<std::array<char, 3>, 256> bytes{};
    std::array<std::uint8_t, 256> length{};

    constexpr TUtf8Of() {
        for (int b = 0; b < 256; ++b) {
            // ASCII keeps its value; the table starts at the upper half, so byte 0x80 takes its
            // entry 0.
            const char16_t u = b < 0x80 ? static_cast<char16_t>(b) : kCp1251HighHalf[b - 0x80];
            auto& out = bytes[static_cast<std::size_t>(b)];
            auto& n = length[static_cast<std::size_t>(b)];
            if (u < 0x80) {
                out[0] = static_cast<char>(u);
                n = 1;
            } else if (u < 0x800) {
                // For u = 0x410 the upper bits give 0xC0 | 0x10 = 0xD0 and the low six 0x80 | 0x10
                // = 0x90.
                out[0] = static_cast<char>(0xC0 | (u >> 6));
                out[1] = static_cast<char>(0x80 | (u & 0x3F));
                n = 2;
            } else {
                out[0] = static_cast<char>(0xE0 | (u >> 12));
                out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                out[2] = static_cast<char>(0x80 | (u & 0x3F));
                n = 3;
            }
        }
    }
};

constexpr TUtf8Of kUtf8;

}  // namespace

std::string_view Preamble(TByteEncoding encoding) {
    return encoding == TByteEncoding::Utf8WithBom ? std::string_view("\xEF\xBB\xBF") : "";
}

void AppendEncoded(std::string& out, std::string_view cp1251, TByteEncoding encoding) {
    if (encoding == TByteEncoding::Windows1251) {
        out.append(cp1251);
        return;
    }
    for (char c : cp1251) {
        // char may be signed; without the cast a byte from 0x80 up could become a negative index.
        const auto b = static_cast<unsigned char>(c);
        out.append(kUtf8.bytes[b].data(), kUtf8.length[b]);
    }
}

std::string Utf8Of(std::string_view cp1251) {
    std::string out;
    out.reserve(cp1251.size() * 2);
    // The value only selects the table branch; no mark is added.
    AppendEncoded(out, cp1251, TByteEncoding::Utf8WithBom);
    return out;
}
