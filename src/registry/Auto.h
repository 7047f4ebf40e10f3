#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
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

// The part of a written value that its field keeps (the capitalised fields strip both ends);
// the field's rule then maps it byte for byte.
std::string_view KeptPart(TField field, std::string_view value);

// Writes the kept part of a value, normalised by its field's rule, to `out` (kept.size()
// bytes).
void NormalizeInto(TField field, std::string_view kept, char* out);

// The normal form of a prefix of a value that was in its field's normal form. The rules map
// a normal value to itself, so only the capitalised fields have work: they drop what the cut
// left at the end (blanks, control characters). Costs nothing for the others.
std::string_view NormalFormOfPrefix(TField field, std::string_view prefix);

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

// One entry of the register. Writing a property normalises the value; writing the empty
// text changes nothing. All text is Windows-1251 bytes.
//
// The eight values share one heap block (laid out as entryblock says). A one-byte fingerprint
// of each value stays beside the block, so that a comparison rarely has to reach into it.
class TAuto {
public:
    TAuto() = default;
    TAuto(const TAuto& other);
    TAuto& operator=(const TAuto& other);
    TAuto(TAuto&& other) noexcept;
    TAuto& operator=(TAuto&& other) noexcept;
    ~TAuto() = default;

    std::string PModel() const { return std::string(View(TField::Model)); }
    std::string PColor() const { return std::string(View(TField::Color)); }
    std::string PNumber() const { return std::string(View(TField::Number)); }
    std::string PRegion() const { return std::string(View(TField::Region)); }
    std::string PTex() const { return std::string(View(TField::Tex)); }
    std::string PSurname() const { return std::string(View(TField::Surname)); }
    std::string PName() const { return std::string(View(TField::Name)); }
    std::string PAdress() const { return std::string(View(TField::Adress)); }

    void SetPModel(std::string_view value) { Write(TField::Model, value); }
    void SetPColor(std::string_view value) { Write(TField::Color, value); }
    void SetPNumber(std::string_view value) { Write(TField::Number, value); }
    void SetPRegion(std::string_view value) { Write(TField::Region, value); }
    void SetPTex(std::string_view value) { Write(TField::Tex, value); }
    void SetPSurname(std::string_view value) { Write(TField::Surname, value); }
    void SetPName(std::string_view value) { Write(TField::Name, value); }
    void SetPAdress(std::string_view value) { Write(TField::Adress, value); }

    // Property write of one field by its number in the fixed order.
    void Write(TField field, std::string_view value);

    // Writes all eight values as eight property writes in field order would, in one step.
    void WriteAll(const TValueViews& values);

    // The stored text of a field. The view is valid until the next write to this entry.
    std::string_view View(TField field) const;

    // True when the stored text of the field is the value, byte for byte.
    bool Holds(TField field, std::string_view value) const {
        return MayHold(field, value) && View(field) == value;
    }

    // False when the field certainly does not hold the value; decided without reading the
    // entry's text.
    bool MayHold(TField field, std::string_view value) const {
        return fingerprints_[static_cast<int>(field)] == ValueFingerprint(value);
    }

    // Bytes held on the heap for this entry, for memory accounting.
    std::size_t HeapBytes() const;

private:
    void Store(const TValueViews& sources, std::uint8_t normalize);

    // Null while all eight are empty.
    std::unique_ptr<char[]> block_;
    std::array<std::uint8_t, kFieldCount> fingerprints_{};
};
