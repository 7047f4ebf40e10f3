#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// A typed text that is not an integer. The message names the text as typed.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(std::string_view text);
};

// Converts a typed record number the way the classic StrToInt does: leading blanks, an
// optional sign, then decimal digits or hexadecimal digits after "$", "x" or "0x", and
// nothing after the digits. Throws EConvertError for any other text.
std::int32_t StrToInt(std::string_view text);
