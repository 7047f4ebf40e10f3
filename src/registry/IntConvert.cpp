/*
 * Turns typed text into a 32-bit integer or throws. StrToInt strips blanks, sign and base prefix
 * in that order, and ParseDigits must then accept everything that remains. Failure travels up as
 * an empty optional, so that the exception can quote the whole text and not just its digits.
 */
#include "registry/IntConvert.h"

#include <cstdint>
#include <optional>

namespace {

std::optional<int> DigitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    // Also rejects letters in decimal text, as their values start at 10.
    if (value < 0 || value >= base) {
        return std::nullopt;
    }
    return value;
}

// Hexadecimal takes up to eight digits and wraps to 32 bits; decimal must fit the signed
// range once the sign is applied.
std::optional<std::int32_t> ParseDigits(std::string_view digits, int base, bool negative) {
    if (digits.empty() || (base == 16 && digits.size() > 8)) {
        return std::nullopt;
    }
    // The negative range reaches one further, so -2147483648 is accepted and 2147483648 is not.
    const std::uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
    std::uint64_t value = 0;
    for (char c : digits) {
        const auto d = DigitValue(c, base);
        if (!d) {
            return std::nullopt;
        }
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(*d);
        // Checked after each digit, so a long decimal text stops before the 64-bit value can
        // overflow.
        if (base == 10 && value > limit) {
            return std::nullopt;
        }
    }
    auto bits = static_cast<std::uint32_t>(value);
    if (negative) {
        // Unsigned negation is defined for every value: $FFFFFFFF yields -1, and -$FFFFFFFF yields
        // 1.
        bits = 0U - bits;
    }
    return static_cast<std::int32_t>(bits);
}

std::string Message(std::string_view text) {
    std::string message = "'";
    message.append(text);
    message.append("' is not a valid integer value");
    return message;
}

}  // namespace

EConvertError::EConvertError(std::string_view text) : std::runtime_error(Message(text)) {}

std::int32_t StrToInt(std::string_view text) {
    std::string_view rest = text;
    while (!rest.empty() && rest.front() == ' ') {
        rest.remove_prefix(1);
    }
    bool negative = false;
    // Takes one sign only; in "+-5" the minus is left over and fails as a digit.
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    int base = 10;
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
        base = 16;
        rest.remove_prefix(1);
    } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
        base = 16;
        rest.remove_prefix(2);
    }
    // A prefix alone, such as "$", leaves no digits and is refused.
    const auto value = ParseDigits(rest, base, negative);
    if (!value) {
        throw EConvertError(text);
    }
    return *value;
}
