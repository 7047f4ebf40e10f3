/*
 * Checks how texts are stored in and read from a fixed record of 258 bytes, in which a field is a
 * length byte followed by room for its text. Reading must not trust a length beyond the field's
 * capacity, and storing must cut long texts and leave unused bytes alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "files/TypeRecord.h"

namespace {

// Each field's length byte set to 255, and its bytes to the field's number, so that reading
// beyond a field would pick up a neighbour's bytes.
TAutoRecord OverLongRecord() {
    TAutoRecord record{};
    for (int i = 0; i < kFieldCount; ++i) {
        record[kFieldOffset[i]] = static_cast<char>(255);
        // Starts at 1 because byte 0 of a field is its length; field 2, for example, is filled
        // with '2'.
        for (std::size_t k = 1; k <= kFieldCapacity[i]; ++k) {
            record[kFieldOffset[i] + k] = static_cast<char>('0' + i);
        }
    }
    return record;
}

TEST(Files, OverLongLengthByteReadsTheWholeFieldAndNoMore) {
    const TAutoRecord record = OverLongRecord();
    const TValueViews values = RecordValues(record.data());
    for (int i = 0; i < kFieldCount; ++i) {
        EXPECT_EQ(values[i], std::string(kFieldCapacity[i], static_cast<char>('0' + i)))
            << "field " << i;
    }
}

TEST(Files, LengthByteAtCapacityAndBelow) {
    TAutoRecord record = OverLongRecord();
    record[kFieldOffset[2]] = 10;  // number: exactly its capacity
    record[kFieldOffset[7]] = 3;   // address: shorter
    record[kFieldOffset[0]] = 0;   // model: empty
    const TValueViews values = RecordValues(record.data());
    EXPECT_EQ(values[2], std::string(10, '2'));
    EXPECT_EQ(values[7], "777");
    EXPECT_EQ(values[0], "");
}

TEST(Files, StoreCutsToCapacityAndLeavesTheFillerOfEarlierValues) {
    TAutoRecord record{};
    // The 25 letters are cut to 20, ending at T, and the 12 digits to 10.
    StoreValues(record, {"ABCDEFGHIJKLMNOPQRSTUVWXY", "", "0123456789AB", "", "", "", "", "z"});
    EXPECT_EQ(record[0], 20);
    EXPECT_EQ(std::string(&record[1], 20), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(record[42], 10);
    EXPECT_EQ(std::string(&record[43], 10), "0123456789");

    StoreValues(record, {"xy", "", "", "", "", "", "", ""});
    EXPECT_EQ(record[0], 2);
    // Only two bytes are overwritten; the other 18 keep the earlier letters.
    EXPECT_EQ(std::string(&record[1], 20), "xyCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(record[42], 0);
    EXPECT_EQ(std::string(&record[43], 10), "0123456789");
    EXPECT_EQ(record[157], 0);
    // The address is empty by its length byte alone, and the old 'z' remains behind it.
    EXPECT_EQ(record[158], 'z');
}

TEST(Files, RecordCountIgnoresATrailingPart) {
    EXPECT_EQ(RecordCount(0), 0u);
    EXPECT_EQ(RecordCount(257), 0u);
    EXPECT_EQ(RecordCount(258), 1u);
    // 874 bytes hold three records, and the last 100 bytes are not counted.
    EXPECT_EQ(RecordCount(3 * 258 + 100), 3u);
}

}  // namespace
