#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Copies `size` bytes that do not overlap the destination. The values of an entry are a few
// to a hundred bytes long, and millions of them are copied in a row: a few fixed-size word
// copies, the last of them overlapping the one before, cost less than a call to memcpy.
inline void CopyShort(char* out, const char* in, std::size_t size) {
    const auto copy = [out, in](std::size_t at, auto word) {
        std::memcpy(&word, in + at, sizeof word);
        std::memcpy(out + at, &word, sizeof word);
    };
    if (size >= 16) {
        struct TSixteen {
            std::uint64_t low;
            std::uint64_t high;
        };
        for (std::size_t at = 0; at + 16 < size; at += 16) {
            copy(at, TSixteen{});
        }
        copy(size - 16, TSixteen{});
    } else if (size >= 8) {
        copy(0, std::uint64_t{});
        copy(size - 8, std::uint64_t{});
    } else if (size >= 4) {
        copy(0, std::uint32_t{});
        copy(size - 4, std::uint32_t{});
    } else {
        for (std::size_t i = 0; i < size; ++i) {
            out[i] = in[i];
        }
    }
}

// Copies `size` bytes sixteen at a time, reading and writing up to fifteen bytes past them:
// for a source followed by sixteen bytes that may be read, into room that the next writes go
// over. One or two steps for a usual value, with no choice of width to mispredict.
inline void CopyRoomy(char* out, const char* in, std::size_t size) {
    struct TSixteen {
        std::uint64_t low;
        std::uint64_t high;
    };
    for (std::size_t at = 0; at < size; at += sizeof(TSixteen)) {
        TSixteen word;
        std::memcpy(&word, in + at, sizeof word);
        std::memcpy(out + at, &word, sizeof word);
    }
}

// Six bytes as the low ones of a uint64 (the bytes in memory order on a little-endian
// machine), read as four and two and joined in a register: a copy into a uint64 in memory is
// read back before its two narrow stores can be forwarded, a stall of its own on every call.
inline std::uint64_t ReadSixBytes(const char* in) {
    std::uint32_t low = 0;
    std::uint16_t high = 0;
    std::memcpy(&low, in, sizeof low);
    std::memcpy(&high, in + sizeof low, sizeof high);
    return low | (std::uint64_t{high} << 32);
}
