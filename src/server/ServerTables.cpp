#include "server/ServerTables.h"

#include "server/PgConnection.h"

const char* SortColumn(std::int32_t key) {
    switch (key) {
        case 1:
            return "model";
        case 2:
            return "number";
        case 3:
            return "tex";
        case 4:
            return "surname";
        default:
            return nullptr;
    }
}

std::string PackedIds(const std::vector<std::int64_t>& ids) {
    std::string bytes(ids.size() * 8, '\0');
    char* at = bytes.data();
    for (const std::int64_t id : ids) {
        for (int shift = 56; shift >= 0; shift -= 8) {
            *at++ = static_cast<char>((static_cast<std::uint64_t>(id) >> shift) & 0xFF);
        }
    }
    return bytes;
}

std::vector<std::int64_t> UnpackedIds(std::string_view bytes) {
    std::vector<std::int64_t> ids(bytes.size() / 8);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ids[i] = BinaryInteger(bytes.substr(i * 8, 8));
    }
    return ids;
}
