// Any bytes as "typefile": every value read stays inside its field, survives a rewrite, and
// goes into the registry without trouble.
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "files/TypeRecord.h"
#include "registry/AutoArray.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto* bytes = reinterpret_cast<const char*>(data);
    Torvel registry;
    TAutoRecord rewritten{};
    for (std::size_t i = 0; i < RecordCount(size); ++i) {
        const char* record = bytes + i * kRecordSize;
        const TValueViews values = RecordValues(record);
        for (int f = 0; f < kFieldCount; ++f) {
            Check(values[f].data() == record + kFieldOffset[f] + 1);
            Check(values[f].size() <= kFieldCapacity[f]);
        }
        StoreValues(rewritten, values);
        for (int f = 0; f < kFieldCount; ++f) {
            Check(RecordValues(rewritten.data())[f] == values[f]);
        }
        registry.Add(values);
        // The entry holds each value as the property writes normalise it; an empty one stays
        // empty.
        for (int f = 0; f < kFieldCount; ++f) {
            const auto field = static_cast<TField>(f);
            Check(registry.View(registry.Count() - 1, field) == NormalizeValue(field, values[f]));
        }
    }
    Check(registry.Count() == static_cast<std::int32_t>(RecordCount(size)));
    return 0;
}
