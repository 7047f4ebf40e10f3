/*
 * Checks one entry, TAuto, and the word capitalising that several of its fields use. A written
 * value is first brought to the normal form of its field and is then read back through View, the
 * property getters or Holds, which should agree. An empty write leaves the old value, while
 * copying or moving an entry replaces all eight. FullEntry and Values serve the later tests as a
 * filled entry and as a way to compare all fields at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/Cp1251Literal.h"
#include "registry/Auto.h"

namespace {

struct CapitalizeCase {
    const char* name;
    std::string input;
    std::string expected;
};

TEST(CapitalizeWords, Table) {
    // Only a blank starts a new word; a hyphen, apostrophe, tab or no-break space does not. Blanks
    // and control characters are stripped at both ends, but runs of blanks inside stay as they
    // are. In the address case the digit 5 takes the word start, and in "3-я" the letter after the
    // hyphen therefore stays small.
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
    // The copy owns its bytes, so a change made in place to the input would show up as a
    // difference.
    const std::string copy = input;
    CapitalizeWords(input);
    EXPECT_EQ(input, copy);
}

TEST(TAuto, NewEntryReadsEmpty) {
    const TAuto entry;
    for (int i = 0; i < kFieldCount; ++i) {
        EXPECT_EQ(entry.View(static_cast<TField>(i)), "") << "field " << i;
    }
    EXPECT_EQ(entry.PModel(), "");
    EXPECT_EQ(entry.PAdress(), "");
    // An entry that has never been written reports no heap memory.
    EXPECT_EQ(entry.HeapBytes(), 0U);
}

struct WriteCase {
    const char* name;
    TField field;
    std::string value;
    std::string stored;
};

// Three rules are covered: model and number are upper-cased with their blanks kept, region and
// year are stored byte for byte, and the other four are stripped and capitalised. A value of
// blanks therefore survives in the model but not in a name.
TEST(TAuto, WriteRules) {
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
    };
    for (const auto& c : cases) {
        TAuto entry;
        entry.Write(c.field, c.value);
        EXPECT_EQ(entry.View(c.field), c.stored) << c.name;
        // The other seven fields must still read empty, which shows that a write does not spill
        // into its neighbours.
        for (int i = 0; i < kFieldCount; ++i) {
            if (static_cast<TField>(i) != c.field) {
                EXPECT_EQ(entry.View(static_cast<TField>(i)), "") << c.name << ", field " << i;
            }
        }
    }
}

// Tried on a capitalised field and on one stored unchanged, because the rule holds whatever the
// normal form is.
TEST(TAuto, EmptyWriteKeepsTheOldValue) {
    TAuto entry;
    entry.SetPName("Иван"_cp1251);
    entry.SetPName("");
    EXPECT_EQ(entry.PName(), "Иван"_cp1251);
    entry.SetPRegion("77");
    entry.SetPRegion("");
    EXPECT_EQ(entry.PRegion(), "77");
}

// Three blanks are not an empty argument, so the write goes ahead; its normal form is empty, and
// that replaces the old name. The surname must not be affected.
TEST(TAuto, BlanksClearACapitalisedValue) {
    TAuto entry;
    entry.SetPName("Иван"_cp1251);
    entry.SetPSurname("Петров"_cp1251);
    entry.SetPName("   ");
    EXPECT_EQ(entry.PName(), "");
    EXPECT_EQ(entry.PSurname(), "Петров"_cp1251);
}

TAuto FullEntry() {
    TAuto entry;
    entry.WriteAll({"ваз"_cp1251, "белый"_cp1251, "а123вс"_cp1251, "77", "2008", "иванов"_cp1251,
                    "иван"_cp1251, "ул. ленина 5"_cp1251});
    return entry;
}

// The values come in TField order, so index 3 is the region and a whole entry can be compared in
// one step.
std::vector<std::string> Values(const TAuto& entry) {
    return {entry.PModel(), entry.PColor(),   entry.PNumber(), entry.PRegion(),
            entry.PTex(),   entry.PSurname(), entry.PName(),   entry.PAdress()};
}

// All eight values differ, so a getter that read the wrong field would be noticed.
TEST(TAuto, PropertiesKeepTheirOwnValues) {
    const std::vector<std::string> expected{
        "ВАЗ"_cp1251, "Белый"_cp1251,  "А123ВС"_cp1251, "77",
        "2008",       "Иванов"_cp1251, "Иван"_cp1251,   "Ул. Ленина 5"_cp1251};
    EXPECT_EQ(Values(FullEntry()), expected);
}

TEST(TAuto, WriteAllEqualsEightWritesInOrder) {
    // Mixes the edge cases: the empty colour must leave "Old" in place, the surname of blanks
    // becomes empty, the model keeps its blanks as " X ", and the name becomes "A b".
    const TValueViews values{" x ", "", "y", " ", "", "  ", "a b", ""};
    TAuto together;
    together.SetPColor("Old");
    together.WriteAll(values);
    TAuto oneByOne;
    oneByOne.SetPColor("Old");
    for (int i = 0; i < kFieldCount; ++i) {
        oneByOne.Write(static_cast<TField>(i), values[i]);
    }
    EXPECT_EQ(Values(together), Values(oneByOne));
    EXPECT_EQ(together.PColor(), "Old");
}

TEST(TAuto, CopiesAreIndependent) {
    const TAuto original = FullEntry();
    TAuto copy(original);
    copy.SetPModel("газ"_cp1251);
    EXPECT_EQ(original.PModel(), "ВАЗ"_cp1251);
    EXPECT_EQ(copy.PModel(), "ГАЗ"_cp1251);
    EXPECT_EQ(copy.PAdress(), original.PAdress());

    TAuto assigned;
    // Gives the target a value of its own, so the assignment has to replace it and not just fill
    // empty fields.
    assigned.SetPTex("1999");
    assigned = original;
    EXPECT_EQ(Values(assigned), Values(original));
    assigned = *&assigned;  // self-assignment keeps the values
    EXPECT_EQ(Values(assigned), Values(original));

    TAuto empty;
    TAuto fromEmpty(empty);
    EXPECT_EQ(fromEmpty.PModel(), "");
    // Assigning an empty entry clears every field, unlike writing empty values, which would keep
    // the old ones.
    assigned = empty;
    EXPECT_EQ(Values(assigned), Values(TAuto{}));
}

TEST(TAuto, MovesCarryTheValues) {
    TAuto source = FullEntry();
    // Taken before the move, since the source reads empty afterwards.
    const auto expected = Values(source);
    TAuto moved(std::move(source));
    EXPECT_EQ(Values(moved), expected);
    TAuto target;
    target.SetPSurname("Петров"_cp1251);
    target = std::move(moved);
    EXPECT_EQ(Values(target), expected);
    // Holds has to follow the value that was moved in and forget the surname that the target held
    // before.
    EXPECT_TRUE(target.Holds(TField::Surname, "Иванов"_cp1251));
    EXPECT_FALSE(target.Holds(TField::Surname, "Петров"_cp1251));
    // What is left behind reads empty, and matches as empty.
    EXPECT_EQ(Values(moved), Values(TAuto{}));
    EXPECT_TRUE(moved.Holds(TField::Surname, ""));
    EXPECT_FALSE(moved.Holds(TField::Surname, "Иванов"_cp1251));
}

TEST(TAuto, HoldsComparesWholeValues) {
    const TAuto entry = FullEntry();
    const TAuto copy(entry);
    // The copy is asked the same questions, because it must compare exactly as its source does.
    for (const TAuto* e : {&entry, &copy}) {
        EXPECT_TRUE(e->Holds(TField::Adress, "Ул. Ленина 5"_cp1251));
        EXPECT_FALSE(e->Holds(TField::Adress, "Ул. Ленина 5 "_cp1251));
        EXPECT_FALSE(e->Holds(TField::Adress, "Ул. Ленина"_cp1251));
        // Same length with only the last byte changed, so comparing lengths or beginnings would
        // not be enough.
        EXPECT_FALSE(e->Holds(TField::Adress, "Ул. Ленина 6"_cp1251));
        EXPECT_FALSE(e->Holds(TField::Surname, "Иван"_cp1251));
        EXPECT_TRUE(e->Holds(TField::Region, "77"));
    }
}

TEST(TAuto, ValuesOfAnyLength) {
    // One byte can hold 255 but not 256, and 70000 is more than 16 bits can hold, so a length kept
    // in too narrow a type would show here.
    for (const std::size_t length : {255U, 256U, 70000U}) {
        const std::string longText(length, 'z');
        TAuto entry = FullEntry();
        entry.SetPRegion(longText);
        EXPECT_EQ(entry.PRegion(), longText) << length;
        // The year and address come after the long region in field order and must still be found
        // at their right place.
        EXPECT_EQ(entry.PTex(), "2008") << length;
        EXPECT_EQ(entry.PAdress(), "Ул. Ленина 5"_cp1251) << length;
        // Back to short values only: the entry must still read correctly.
        entry.SetPRegion("78");
        EXPECT_EQ(Values(entry)[3], "78");
        EXPECT_EQ(entry.PSurname(), "Иванов"_cp1251);
        TAuto copy(entry);
        copy.SetPName(longText);
        // The long text has no blanks and so counts as one word: only its first letter is raised.
        EXPECT_EQ(copy.PName(), "Z" + std::string(length - 1, 'z'));
        EXPECT_EQ(copy.PAdress(), "Ул. Ленина 5"_cp1251);
    }
}

// The string read earlier has its own bytes, so a longer model written later must not change it.
TEST(TAuto, ReadCopiesOutliveLaterWrites) {
    TAuto entry = FullEntry();
    const std::string model = entry.PModel();
    entry.SetPModel("камаз"_cp1251);
    EXPECT_EQ(model, "ВАЗ"_cp1251);
    EXPECT_EQ(entry.PModel(), "КАМАЗ"_cp1251);
}

}  // namespace
