/*
 * Pins down the form in which each field's value is stored, using tables of inputs and expected
 * bytes. CapitalizeWords is checked alone first. NormalizeValue then runs on a table of fields,
 * and the same rows go through KeptPart and NormalizeInto, which must agree with it byte for byte.
 * The last test gives shortened values to NormalFormOfPrefix and requires results that
 * NormalizeValue leaves as they are.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Cp1251Literal.h"
#include "registry/FieldRules.h"

namespace {

// One row of the table; name is printed when the row fails. Rows without the _cp1251 suffix hold
// plain ASCII, whose bytes are the same in that code page.
struct CapitalizeCase {
    const char* name;
    std::string input;
    std::string expected;
};

TEST(CapitalizeWords, Table) {
    const std::vector<CapitalizeCase> cases{
        {"runs of blanks are kept", "иВАН  петров"_cp1251, "Иван  Петров"_cp1251},
        {"one word", "ИВАНОВ"_cp1251, "Иванов"_cp1251},
        {"ends stripped, inner run kept", "  красный  металлик "_cp1251,
         "Красный  Металлик"_cp1251},
        {"hyphen does not start a word", "ПЕТРОВ-ВОДКИН"_cp1251, "Петров-водкин"_cp1251},
        {"compound colour", "СЕРЕБРИСТО-ГОЛУБОЙ"_cp1251, "Серебристо-голубой"_cp1251},
        {"punctuation inside an address", "ул. ЛЕНИНА, д. 5, кв. 12"_cp1251,
         "Ул. Ленина, Д. 5, Кв. 12"_cp1251},
        {"a digit starts a word", "3-я улица"_cp1251, "3-я Улица"_cp1251},
        {"apostrophe", "о'коннор"_cp1251, "О'коннор"_cp1251},
        {"yo", "ёлкин"_cp1251, "Ёлкин"_cp1251},
        {"one Latin letter", "x", "X"},
        {"empty", "", ""},
        {"blanks only", "   ", ""},
        {"tab is no word break", "a\tB", "A\tb"},
        {"controls stripped at both ends", "\t\n\r\x01 петров\x1f "_cp1251, "Петров"_cp1251},
        {"no-break spaces are neither stripped nor word breaks", "\u00A0ПЕТРОВ\u00A0"_cp1251,
         "\u00A0петров\u00A0"_cp1251},
        {"Ukrainian and Belarusian letters", "ЇЖАК ґанок ўсход"_cp1251, "Їжак Ґанок Ўсход"_cp1251},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CapitalizeWords(c.input), c.expected) << c.name;
    }
}

TEST(CapitalizeWords, LeavesItsArgumentAlone) {
    const std::string input = "иВАН"_cp1251;
    const std::string copy = input;
    // The result is dropped because only the argument matters here; copy has its own storage, so a
    // write into input would show.
    CapitalizeWords(input);
    EXPECT_EQ(input, copy);
}

// Serves two tests: value is raw input in the first and a cut normal value in the second.
struct WriteCase {
    const char* name;
    TField field;
    std::string value;
    std::string stored;
};

TEST(NormalizeValue, EachFieldByItsRule) {
    // Shared by two rows to set the rules apart: Model keeps all three blanks, while Name strips
    // them and stores an empty value.
    const std::string blanks = "   ";
    const std::vector<WriteCase> cases{
        {"model upper-cased", TField::Model, "ваз-2107"_cp1251, "ВАЗ-2107"_cp1251},
        {"number upper-cased", TField::Number, "а123вс"_cp1251, "А123ВС"_cp1251},
        {"upper-casing keeps blanks", TField::Model, " ваз "_cp1251, " ВАЗ "_cp1251},
        {"model of blanks kept", TField::Model, blanks, blanks},
        {"region byte for byte", TField::Region, " 77 ", " 77 "},
        {"year byte for byte", TField::Tex, "2008г"_cp1251, "2008г"_cp1251},
        {"colour capitalised", TField::Color, "  СЕРЕБРИСТО-ГОЛУБОЙ "_cp1251,
         "Серебристо-голубой"_cp1251},
        {"surname capitalised", TField::Surname, "ИВАНОВ"_cp1251, "Иванов"_cp1251},
        {"name capitalised", TField::Name, "пётр"_cp1251, "Пётр"_cp1251},
        {"address capitalised", TField::Adress, "ул. ленина 5"_cp1251, "Ул. Ленина 5"_cp1251},
        {"blanks clear a capitalised value", TField::Name, blanks, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizeValue(c.field, c.value), c.stored) << c.name;
        // KeptPart must come first, since its length is the exact size of the result: the colour
        // row has 21 characters, loses two blanks in front and one behind, and needs a buffer of
        // 18.
        const std::string_view kept = KeptPart(c.field, c.value);
        // NormalizeInto gets a bare pointer and cannot grow the buffer. A byte it failed to write
        // would stay '?' and break the comparison.
        std::string into(kept.size(), '?');
        NormalizeInto(c.field, kept, into.data());
        EXPECT_EQ(into, c.stored) << c.name;
    }
}

// A normal value cut short (as a record's capacity cuts it) is in normal form again once the
// capitalised fields drop what the cut left at the end.
TEST(NormalFormOfPrefix, DropsOnlyWhatACapitalisedFieldWouldStrip) {
    const std::vector<WriteCase> cases{
        {"capitalised, cut after a blank", TField::Adress, "Ул. "_cp1251, "Ул."_cp1251},
        {"capitalised, cut inside a word", TField::Surname, "Ива"_cp1251, "Ива"_cp1251},
        {"upper-cased keeps its blank", TField::Model, "ВАЗ "_cp1251, "ВАЗ "_cp1251},
        {"byte for byte keeps its blank", TField::Region, "77 ", "77 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormalFormOfPrefix(c.field, c.value), c.stored) << c.name;
        // Normal form has to be stable: normalising the stored text again changes nothing.
        EXPECT_EQ(NormalizeValue(c.field, c.stored), c.stored) << c.name;
    }
}

}  // namespace
