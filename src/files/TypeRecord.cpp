/*
 * Converts between eight text views and one fixed 258-byte record, holding each length to its
 * field's capacity in both directions.
 */
#include "files/TypeRecord.h"

#include <algorithm>
#include <cstring>

#include "registry/ShortCopy.h"

// The last field must end exactly where the record does: 157 + 1 + 100 = 258.
static_assert(kFieldOffset[kFieldCount - 1] + 1 + kFieldCapacity[kFieldCount - 1] == kRecordSize);

void StoreValues(TAutoRecord& record, const TValueViews& values) {
    for (int i = 0; i < kFieldCount; ++i) {
        const std::size_t length = std::min(values[i].size(), kFieldCapacity[i]);
        char* field = record.data() + kFieldOffset[i];
        field[0] = static_cast<char>(length);
        CopyShort(field + 1, values[i].data(), length);
    }
}

// The views point into `record`, so they last only as long as its bytes stay in place.
TValueViews RecordValues(const char* record) {
    TValueViews values;
    for (int i = 0; i < kFieldCount; ++i) {
        const char* field = record + kFieldOffset[i];
        // A length byte of 200 in a 20-byte field reads as 20, which keeps the view inside its
        // field.
        const std::size_t length =
            std::min<std::size_t>(static_cast<unsigned char>(field[0]), kFieldCapacity[i]);
        values[i] = std::string_view(field + 1, length);
    }
    return values;
}
