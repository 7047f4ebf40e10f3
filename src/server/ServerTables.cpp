/*
 * Turns lists of ids into packed bytes and back, and one field of a range of entries into a bytea
 * array literal.
 */
#include "server/ServerTables.h"

#include "registry/AutoArray.h"
#include "server/PgConnection.h"

std::string PackedIds(const std::vector<std::int64_t>& ids) {
    std::string bytes(ids.size() * 8, '\0');
    char* at = bytes.data();
    for (const std::int64_t id : ids) {
        // Highest byte first: 258 becomes six zero bytes, then 1 and 2.
        for (int shift = 56; shift >= 0; shift -= 8) {
            *at++ = static_cast<char>((static_cast<std::uint64_t>(id) >> shift) & 0xFF);
        }
    }
    return bytes;
}

std::vector<std::int64_t> UnpackedIds(std::string_view bytes) {
    // A tail shorter than eight bytes is dropped.
    std::vector<std::int64_t> ids(bytes.size() / 8);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ids[i] = BinaryInteger(bytes.substr(i * 8, 8));
    }
    return ids;
}

std::string ByteaArray(const Torvel& source, int field, std::int32_t first, std::int32_t end) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text = "{";
    for (std::int32_t i = first; i < end; ++i) {
        // The array parser strips one of the two backslashes, leaving the \x that marks hex input;
        // bytes 4F 0A follow it as 4f0a.
        text += i > first ? ",\"\\\\x" : "\"\\\\x";
        const std::string_view value = source.Views(i)[static_cast<std::size_t>(field)];
        for (const char c : value) {
            const auto byte = static_cast<unsigned char>(c);
            text += kHex[byte >> 4];
            text += kHex[byte & 0xF];
        }
        text += '"';
    }
    return text + "}";
}
