/*
 * Holds the entry finder to a slow second implementation of the same search and to tables of
 * expected positions. ReferenceFind folds and compares character by character; it and TEntryFinder
 * both answer the table of queries, and then random queries over a generated register are compared
 * between the two. A TEntryFinder keeps its last result and may search only among those entries,
 * so some tests use one finder for many queries and others take a new one. Further tests cover
 * years, scans split over threads, an abandoned search and the rule for when one query narrows
 * another.
 */
#include <gtest/gtest.h>
#include <locale.h>
#include <wctype.h>

#include <atomic>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/Cp1251Literal.h"
#include "registry/AutoArray.h"
#include "registry/CaseMap.h"
#include "registry/EntryFinder.h"
#include "registry/FindQuery.h"
#include "tools/BazaGenerator.h"

namespace {

// The rules of the find bar, written the plain way: each byte decoded to its character, the
// character lower-cased by the C library's Unicode tables, "ё" taken as "е", and in the
// registration number the twelve plate letters taken as their Latin look-alikes; then a
// plain substring search, field by field.
class ReferenceFind {
public:
    // Only the character-type part of the locale is made, and towlower_l takes it as an argument,
    // so the locale of the test program stays as it is.
    ReferenceFind()
        : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {}
    ~ReferenceFind() { freelocale(locale_); }
    // The destructor frees the locale, so a copy would free it a second time.
    ReferenceFind(const ReferenceFind&) = delete;
    ReferenceFind& operator=(const ReferenceFind&) = delete;

    // An entry is found when each word is met by at least one permitted field, not all by the same
    // one: "иванов 77" finds an entry with Иванов as surname and 77 in the address. With no words,
    // all stays true and the whole register is found. Positions come out in ascending order.
    std::vector<std::int32_t> Find(const Torvel& registry, const std::string& typed,
                                   std::optional<TField> field, TFindHow how) const {
        const std::vector<std::string> words = Words(typed, how);
        std::vector<std::int32_t> found;
        for (std::int32_t i = 0; i < registry.Count(); ++i) {
            bool all = true;
            for (const std::string& word : words) {
                bool any = false;
                for (int f = 0; f < kFieldCount; ++f) {
                    const auto which = static_cast<TField>(f);
                    if (!field || *field == which) {
                        any = any || Meets(registry.View(i, which), word, which, how);
                    }
                }
                all = all && any;
            }
            if (all) {
                found.push_back(i);
            }
        }
        return found;
    }

private:
    // The cast matters where char is signed: Cyrillic bytes, 0x80 and above, would be negative
    // there and pass for blanks. Tabs and other control characters count as blanks too.
    static bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

    // Only Contains splits the text at blanks; the other ways keep it whole, so "ул. ленина 5" is
    // compared with its inner blanks. Blanks at the ends go in either case, and a text of blanks
    // alone gives no words.
    static std::vector<std::string> Words(const std::string& typed, TFindHow how) {
        std::size_t begin = 0;
        std::size_t end = typed.size();
        while (begin < end && IsBlank(typed[begin])) {
            ++begin;
        }
        while (end > begin && IsBlank(typed[end - 1])) {
            --end;
        }
        const std::string trimmed = typed.substr(begin, end - begin);
        if (trimmed.empty()) {
            return {};
        }
        if (how != TFindHow::Contains) {
            return {trimmed};
        }
        std::vector<std::string> words;
        std::string word;
        // The blank added at the end closes the last word, which would otherwise not be pushed.
        for (const char c : trimmed + ' ') {
            if (IsBlank(c)) {
                if (!word.empty()) {
                    words.push_back(word);
                }
                word.clear();
            } else {
                word += c;
            }
        }
        return words;
    }

    // Windows-1251 keeps ASCII below 0x80 and puts А to я at 0xC0 to 0xFF in Unicode order: 0xE0
    // becomes 0x0410 + 0x20 = 0x0430, "а". The 64 bytes between follow no such order and are
    // looked up in a table.
    static char32_t CharOf(unsigned char byte) {
        if (byte < 0x80) {
            return byte;
        }
        if (byte >= 0xC0) {
            return 0x0410 + (byte - 0xC0);
        }
        return cp1251_literal::kHighHalf[byte - 0x80];
    }

    // Lower-casing comes first because the later steps know small letters only: "Ё" becomes "ё",
    // then "е", and in a registration number the Latin "e". The two plate strings pair up by
    // index, "в" with "b" and "н" with "h", so they must keep the same length and order.
    std::u32string Looked(std::string_view text, TField field) const {
        static const std::u32string kPlateCyrillic = U"авекмнорстух";
        static const std::u32string kPlateLatin = U"abekmhopctyx";
        std::u32string result;
        for (const char c : text) {
            char32_t ch = static_cast<char32_t>(
                towlower_l(static_cast<wint_t>(CharOf(static_cast<unsigned char>(c))), locale_));
            if (ch == U'ё') {
                ch = U'е';
            }
            if (field == TField::Number && kPlateCyrillic.find(ch) != std::u32string::npos) {
                ch = kPlateLatin[kPlateCyrillic.find(ch)];
            }
            result += ch;
        }
        return result;
    }

    bool Meets(std::string_view value, const std::string& word, TField field, TFindHow how) const {
        const std::u32string v = Looked(value, field);
        // The word is folded for the field at hand, since it reads differently in a registration
        // number: "а123вс" becomes Latin there and stays Cyrillic in an address.
        const std::u32string w = Looked(word, field);
        switch (how) {
            case TFindHow::Contains:
                return v.find(w) != std::u32string::npos;
            case TFindHow::StartsWith:
                return v.starts_with(w);
            case TFindHow::Equals:
                return v == w;
            case TFindHow::Before:
            case TFindHow::NotAfter:
                break;  // years, not texts: a test of their own
        }
        return false;
    }

    locale_t locale_;
};

// Every letter that misleads: Ё/ё beside Е/е, plates in Cyrillic and in Latin letters, "Ъ",
// and letters of 0x80..0xBF (Ђ ђ, І і, Ґ ґ, Ї ї) beside the Russian ones they resemble.
Torvel TrickyRegister() {
    // The table of queries expects these entries by position, 0 to 5, so their order must stand.
    // Entries 0 and 1 form a pair that differs in "ё" and in the alphabet of the plate; 77 occurs
    // in regions, in a plate and in an address.
    Torvel registry;
    registry.Add("Ваз"_cp1251, "Белый"_cp1251, "А123ВС"_cp1251, "77", "2020", "Ёлкин"_cp1251,
                 "Пётр"_cp1251, "Ул. Ленина 5"_cp1251);
    registry.Add("Audi", "Черный"_cp1251, "A123BC", "50", "2019", "Елкин"_cp1251, "Петр"_cp1251,
                 "Ул. Советская 1"_cp1251);
    registry.Add("Лада"_cp1251, "Серый"_cp1251, "Х777ОР"_cp1251, "99", "2021", "Иванов"_cp1251,
                 "Иван"_cp1251, "Пр. Мира 77"_cp1251);
    registry.Add("Ford", "Синий"_cp1251, "K001MH", "77", "2018", "Объездов"_cp1251, "Ђорђе"_cp1251,
                 "Ул. Ђурђа 3"_cp1251);
    registry.Add("Газ"_cp1251, "Зелёный"_cp1251, "Е999ЕЕ"_cp1251, "23", "2017", "Іванов"_cp1251,
                 "Їжак"_cp1251, "Вул. Ґанку 2"_cp1251);
    registry.Add("Bmw", "Красный"_cp1251, "M555TT", "78", "2022", "Ivanov", "Ivan", "Street 1");
    return registry;
}

struct FindCase {
    const char* name;
    const char* typed;  // UTF-8, turned into Windows-1251
    std::optional<TField> field;
    TFindHow how;
    std::vector<std::int32_t> expected;
};

std::vector<std::int32_t> FindIn(const Torvel& registry, const std::string& typed,
                                 std::optional<TField> field, TFindHow how, TEntryFinder& finder) {
    // The flag says that the find was given up: false lets it run to its end. Should no result
    // come back, value() throws and the test fails.
    const std::atomic<bool> wanted{false};
    return finder.Find(registry, TFindQuery(typed, field, how), wanted).value();
}

constexpr auto kAll = std::nullopt;
constexpr auto kContains = TFindHow::Contains;
constexpr auto kStarts = TFindHow::StartsWith;
constexpr auto kEquals = TFindHow::Equals;

// Some rows keep fields apart: "иванов 77" finds nothing when only surnames are searched, and
// "772020" must not be found though entry 0 has region 77 followed by year 2020. The plate rule
// stops at the registration number: a Latin "a" in the model finds Audi, not Ваз.
const FindCase kCases[] = {
    {"yo_is_ye_small", "ёлкин", kAll, kContains, {0, 1}},
    {"capitals_fold", "ЕЛКИН", kAll, kContains, {0, 1}},
    {"yo_in_name_field", "пётр", TField::Name, kContains, {0, 1}},
    {"yo_in_colour", "зеленый", TField::Color, kContains, {4}},
    {"plate_typed_cyrillic", "а123вс", TField::Number, kContains, {0, 1}},
    {"plate_typed_latin", "A123BC", TField::Number, kContains, {0, 1}},
    {"plate_rule_in_all_fields", "а123вс", kAll, kContains, {0, 1}},
    {"plate_letter_alone", "в", TField::Number, kContains, {0, 1}},
    {"plate_latin_e_finds_cyrillic_e", "e999", TField::Number, kContains, {4}},
    {"latin_stays_latin_outside_plate", "ivanov", TField::Surname, kContains, {5}},
    {"cyrillic_a_is_not_latin_a_in_model", "a", TField::Model, kContains, {1}},
    {"russian_i_is_not_ukrainian_i", "иванов", kAll, kContains, {2}},
    {"ukrainian_i_case", "ІВАНОВ", kAll, kContains, {4}},
    {"letters_0x80_0xBF_fold", "ЂУРЂА", kAll, kContains, {3}},
    {"ghe_with_upturn", "ґанку", TField::Adress, kContains, {4}},
    {"yi_case", "їжак", TField::Name, kContains, {4}},
    {"hard_sign", "ОБЪЕЗД", TField::Surname, kContains, {3}},
    {"words_in_any_fields", "иванов 77", kAll, kContains, {2}},
    {"words_in_one_field_only", "иванов 77", TField::Surname, kContains, {}},
    {"blanks_at_both_ends", "  иванов \t", kAll, kContains, {2}},
    {"nothing_typed_finds_all", "   ", kAll, kContains, {0, 1, 2, 3, 4, 5}},
    {"equals_region", "77", TField::Region, kEquals, {0, 3}},
    {"equals_needs_whole_value", "7", TField::Region, kEquals, {}},
    {"equals_address_with_blanks", "ул. ленина 5", TField::Adress, kEquals, {0}},
    {"starts_with_plate_latin_x", "x7", TField::Number, kStarts, {2}},
    {"starts_with_plate_cyrillic_x", "х7", kAll, kStarts, {2}},
    {"starts_with_not_inside", "77", TField::Number, kStarts, {}},
    {"starts_with_address", "УЛ. Л", TField::Adress, kStarts, {0}},
    {"word_longer_than_any_value", "объездовобъездов", kAll, kContains, {}},
    {"word_across_two_fields_is_no_match", "772020", kAll, kContains, {}},
};

class FindTable : public testing::TestWithParam<FindCase> {};

// The reference has to answer the same table, so it is checked itself before the random test leans
// on it.
TEST_P(FindTable, FindsWhatTheRulesSay) {
    const FindCase& c = GetParam();
    const Torvel registry = TrickyRegister();
    const std::string typed = Cp1251(c.typed);
    TEntryFinder finder;
    const std::vector<std::int32_t> found = FindIn(registry, typed, c.field, c.how, finder);
    EXPECT_EQ(found, c.expected);
    EXPECT_EQ(ReferenceFind().Find(registry, typed, c.field, c.how), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Queries, FindTable, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// "Before" and "not after" read the year of inspection as a number; the typed field does not
// matter, and a value or a typed text that is no number finds nothing.
TEST(EntryFinder, ComparesYearsOfInspection) {
    // The colour is "2000" in each entry, so a search that read the given field would show: "not
    // after 2001" in Color must find only entry 4, inspected in 1999. Read as numbers, " 2023" and
    // "02025" are years, while "2008г" is none.
    Torvel registry;
    for (const char* year : {"2008", " 2023", "2024", "2008г", "1999", "abc", "02025", "2024 "}) {
        registry.Add("ВАЗ"_cp1251, "2000", "А123ВС"_cp1251, "77", Cp1251(year), "x", "x", "x");
    }
    TEntryFinder finder;
    using Found = std::vector<std::int32_t>;
    EXPECT_EQ(FindIn(registry, "2024", TField::Tex, TFindHow::Before, finder), (Found{0, 1, 4}));
    EXPECT_EQ(FindIn(registry, " 2024 ", kAll, TFindHow::NotAfter, finder), (Found{0, 1, 2, 4, 7}));
    EXPECT_EQ(FindIn(registry, "2001", TField::Color, TFindHow::NotAfter, finder), (Found{4}));
    EXPECT_EQ(FindIn(registry, "1999", TField::Tex, TFindHow::Before, finder), Found{});
    EXPECT_EQ(FindIn(registry, "2026", TField::Tex, TFindHow::Before, finder),
              (Found{0, 1, 2, 4, 6, 7}));
    EXPECT_EQ(FindIn(registry, "20г"_cp1251, TField::Tex, TFindHow::Before, finder), Found{});
    // After a year that found few, a later year finds more, not a part of those.
    EXPECT_EQ(FindIn(registry, "2000", TField::Tex, TFindHow::NotAfter, finder), (Found{4}));
    EXPECT_EQ(FindIn(registry, "2009", TField::Tex, TFindHow::NotAfter, finder), (Found{0, 4}));
}

TEST(EntryFinder, LeavesTheRegisterAsItWas) {
    Torvel registry = TrickyRegister();
    // Folding for the comparison must not reach the stored values, so each entry is compared with
    // a copy taken before the search.
    const Torvel before = registry;
    TEntryFinder finder;
    FindIn(registry, "ёлкин"_cp1251, kAll, kContains, finder);
    for (std::int32_t i = 0; i < registry.Count(); ++i) {
        EXPECT_EQ(registry.Views(i), before.Views(i));
    }
}

// Random pieces of a generated register's values, typed in random case, in every place and
// way, each against the reference; each query follows the one before, so the narrowing is
// tested on the way.
TEST(EntryFinder, AgreesWithTheReferenceOnAGeneratedRegister) {
    Torvel registry;
    for (std::uint64_t i = 0; i < 3000; ++i) {
        const auto v = bazagen::EntryValues(7, i);
        registry.Add(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    }
    // A fixed seed and plain remainders, not the library's distributions, whose results differ
    // between implementations, let a failing round be repeated.
    std::mt19937 random(11);
    const ReferenceFind reference;
    TEntryFinder finder;
    int narrowed = 0;
    for (int round = 0; round < 120; ++round) {
        const auto entry = static_cast<std::int32_t>(random() % 3000);
        const auto field = static_cast<TField>(random() % kFieldCount);
        const std::string value(registry.View(entry, field));
        // The piece starts in the first half of the value and is then cut to at most 6 bytes. The
        // + 1 keeps the divisor from being zero for an empty value, whose empty piece skips the
        // loop over lengths.
        std::string typed = value.substr(random() % (value.size() / 2 + 1));
        typed = typed.substr(0, 1 + random() % 6);
        for (char& c : typed) {
            if (random() % 2) {
                c = static_cast<char>(casemap::kTables.lower[static_cast<unsigned char>(c)]);
            }
        }
        const std::optional<TField> where =
            random() % 2 ? std::optional<TField>(field) : std::nullopt;
        const auto how = static_cast<TFindHow>(random() % 3);
        // The text grows by one byte at a time, as when typed, against one finder, so a longer
        // piece can be sought among the entries that the shorter one found.
        for (std::size_t length = 1; length <= typed.size(); ++length) {
            const std::string part = typed.substr(0, length);
            ASSERT_EQ(FindIn(registry, part, where, how, finder),
                      reference.Find(registry, part, where, how))
                << "round " << round << " typed " << part;
            narrowed += finder.LastNarrowed() ? 1 : 0;
        }
    }
    // Without this, a finder that scanned everything anew each time would pass too, and narrowing
    // would go untested.
    EXPECT_GT(narrowed, 40);
}

// A register large enough to be scanned in parts: the parts' results joined in the register's
// order are those of one scan on one thread, common and rare queries alike.
TEST(EntryFinder, ThePartsOfAScanGiveTheResultOfOne) {
    Torvel registry;
    constexpr std::uint64_t kEntries = 120'000;
    for (std::uint64_t i = 0; i < kEntries; ++i) {
        const auto v = bazagen::EntryValues(5, i);
        registry.Add(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    }
    const std::string common = "\xEE\xE2";  // "ов"
    const std::string rare(registry.View(77'777, TField::Surname));
    for (const std::string& typed : {common, rare}) {
        TEntryFinder alone(1);
        const std::vector<std::int32_t> expected = FindIn(registry, typed, kAll, kContains, alone);
        // Two empty lists would agree and prove nothing.
        ASSERT_FALSE(expected.empty());
        for (const std::size_t threads : {2, 3, 7}) {
            // A new finder for each number of threads has no earlier result to narrow. As 120,000
            // is not a multiple of 7, the seven parts cannot all be of one size.
            TEntryFinder inParts(threads);
            EXPECT_EQ(FindIn(registry, typed, kAll, kContains, inParts), expected)
                << threads << " threads, " << expected.size() << " found";
        }
    }
}

TEST(EntryFinder, AbandonedFindGivesNoResult) {
    const Torvel registry = TrickyRegister();
    const std::atomic<bool> abandoned{true};
    TEntryFinder finder;
    // What comes back is no result, not an empty list: the letter occurs in the register, so a
    // search that ran to its end would have found entries.
    EXPECT_FALSE(finder.Find(registry, TFindQuery("а"_cp1251, kAll, kContains), abandoned));
}

// One query narrows another when its matches are sure to be among the other's. "иван" contains
// "ван", so Contains allows it; a value that begins with "иван" does not begin with "ва", so
// StartsWith does not. A value equal to "иван" cannot equal "ива". A change of field or of the way
// to compare is refused here as well.
TEST(FindQuery, NarrowsOnlyAQueryItExtends) {
    const auto q = [](const char* typed, TFindHow how = kContains,
                      std::optional<TField> field = std::nullopt) {
        return TFindQuery(Cp1251(typed), field, how);
    };
    EXPECT_TRUE(q("иван").Narrows(q("ива")));
    EXPECT_TRUE(q("ИВАН").Narrows(q("ван")));
    EXPECT_TRUE(q("иван 7").Narrows(q("иван")));
    EXPECT_TRUE(q("абв").Narrows(q("")));
    EXPECT_FALSE(q("ива").Narrows(q("иван")));
    EXPECT_FALSE(q("иван").Narrows(q("ива", kStarts)));
    EXPECT_FALSE(q("иван", kContains, TField::Name).Narrows(q("ива")));
    EXPECT_TRUE(q("иван", kStarts).Narrows(q("ив", kStarts)));
    EXPECT_FALSE(q("иван", kStarts).Narrows(q("ва", kStarts)));
    EXPECT_FALSE(q("иван", kEquals).Narrows(q("ива", kEquals)));
}

}  // namespace
