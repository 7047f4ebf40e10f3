#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The eight values of a vehicle entry, in the order they take everywhere: operations,
// row texts, files, windows and table columns.
enum class TField : int { Model, Color, Number, Region, Tex, Surname, Name, Adress };
inline constexpr int kFieldCount = 8;

using TValueViews = std::array<std::string_view, kFieldCount>;

// Strips characters 0..32 from both ends, then capitalises the first character of the text
// and every character that follows a blank; every other character is lower-cased.
std::string CapitalizeWords(std::string_view input);

// The same into `out`, whose memory is reused: for loops over millions of values.
void CapitalizeWordsInto(std::string_view input, std::string& out);

// The normalised form of a value written to the given field.
std::string NormalizeValue(TField field, std::string_view value);

// What keeps a value, as its field stores it (NormalizeValue), from coming back unchanged out
// of the data files: a control character (0x98 reads as one), or a blank inside one of the
// values before the address, since "baza.txt" separates them by blanks.
enum class TValueFault { None, ControlCharacter, InnerBlank };
TValueFault StoredValueFault(TField field, std::string_view stored);

namespace fieldrules {

inline bool IsStripped(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

inline std::string_view StrippedEnd(std::string_view input) {
    while (!input.empty() && IsStripped(input.back())) {
        input.remove_suffix(1);
    }
    return input;
}

inline std::string_view Stripped(std::string_view input) {
    while (!input.empty() && IsStripped(input.front())) {
        input.remove_prefix(1);
    }
    return StrippedEnd(input);
}

inline bool IsCapitalized(TField field) {
    return field == TField::Color || field == TField::Surname || field == TField::Name ||
           field == TField::Adress;
}

}  // namespace fieldrules

// The part of a written value that its field keeps (the capitalised fields strip both ends);
// the field's rule then maps it byte for byte. Inline, as are NormalFormOfPrefix and the
// fingerprint: the import takes them of every value of every line.
inline std::string_view KeptPart(TField field, std::string_view value) {
    return fieldrules::IsCapitalized(field) ? fieldrules::Stripped(value) : value;
}

// Writes the kept part of a value, normalised by its field's rule, to `out` (kept.size()
// bytes).
void NormalizeInto(TField field, std::string_view kept, char* out);

// NormalizeInto for a kept part followed by sixteen bytes that may be read, into an `out` of
// which sixteen bytes past kept.size() may be read and written: those bytes may change.
void NormalizeRoomyInto(TField field, std::string_view kept, char* out);

// The normal form of a prefix of a value that was in its field's normal form. The rules map
// a normal value to itself, so only the capitalised fields have work: they drop what the cut
// left at the end (blanks, control characters). Costs nothing for the others.
inline std::string_view NormalFormOfPrefix(TField field, std::string_view prefix) {
    return fieldrules::IsCapitalized(field) ? fieldrules::StrippedEnd(prefix) : prefix;
}

// Length and three bytes of a value in one byte: cheap enough to take of every search
// criterion for every entry, and changed by any change of one of the four. Odd factors keep
// each part from cancelling out modulo 256. The empty value's fingerprint is 0.
inline std::uint8_t ValueFingerprint(std::string_view value) {
    if (value.empty()) {
        return 0;
    }
    const auto byte = [value](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(value[at]));
    };
    const std::size_t last = value.size() - 1;
    return static_cast<std::uint8_t>(static_cast<unsigned>(value.size()) * 0x9DU + byte(0) * 0x3BU +
                                     byte(last / 2) * 0x71U + byte(last) * 0xC5U);
}
