/*
 * Holds StrToInt to two tables: texts it must turn into a 32-bit value, and texts it must refuse
 * with an EConvertError that quotes them unchanged. A wrong case is reported with its text and the
 * loop goes on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/Cp1251Literal.h"
#include "registry/IntConvert.h"

namespace {

struct Converts {
    std::string text;
    std::int32_t value;
};

TEST(StrToInt, ConvertsIntegers) {
    // Eight hex digits fill all 32 bits, so $80000000 is INT32_MIN and $FFFFFFFF is -1; a minus
    // sign negates that, giving 1.
    const std::vector<Converts> cases{
        {"0", 0},
        {"7", 7},
        {"0012", 12},
        {"+5", 5},
        {"-5", -5},
        {"   42", 42},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$10", 16},
        {"$ff", 255},
        {"$FF", 255},
        {"x1F", 31},
        {"X1f", 31},
        {"0x1f", 31},
        {"0X1F", 31},
        {"-$10", -16},
        {"+0x10", 16},
        {" -x1", -1},
        {"$7FFFFFFF", INT32_MAX},
        {"$80000000", INT32_MIN},
        {"$FFFFFFFF", -1},
        {"-$FFFFFFFF", 1},
        {"$00000001", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrToInt(c.text), c.value) << "'" << c.text << "'";
    }
}

TEST(StrToInt, RejectsWithTheTypedText) {
    // Nine hex digits are refused even for a small value: $000000001 fails, while $00000001
    // converts.
    const std::vector<std::string> cases{
        "",     " ",          "12 ", "1 2",        "\t12",        "1.0",
        "1e3",  "--1",        "+-1", "- 1",        "+",           "-",
        "$",    "0x",         "x",   "x1f ",       "$FFFFFFFFF",  "$000000001",
        "$G",   "0x-1",       "$+1", "2147483648", "-2147483649", "99999999999999999999",
        "abc",  "сто"_cp1251,
        "１２",  // full-width digits are no digits
    };
    for (const auto& text : cases) {
        try {
            const std::int32_t value = StrToInt(text);
            ADD_FAILURE() << "'" << text << "' converted to " << value;
        } catch (const EConvertError& error) {
            EXPECT_EQ(std::string(error.what()), "'" + text + "' is not a valid integer value");
        }
    }
    // Kept out of the table because what() reads as ending at the zero byte, so the whole message
    // could not be compared.
    EXPECT_THROW(StrToInt(std::string("1\0", 2)), EConvertError);
}

}  // namespace
