/*
 * Puts typed values and small registers through the entry checks and compares the findings. A
 * table of single entries goes through CheckValues, which is given no register and so judges the
 * values alone. FindSamePlate and CheckEntry are then asked about registers in which plates
 * repeat, with one position passed over when an entry must not clash with itself. The last tests
 * count findings over a whole register or over a chosen list of its entries, and there too a plate
 * is looked for in the whole register.
 */
#include "registry/EntryChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Cp1251Literal.h"
#include "registry/AutoArray.h"
#include "registry/FindingCounts.h"

namespace {

// The checks are given the present year, so the results do not change with the clock: 2027 still
// passes and 2028 is out of range.
constexpr int kThisYear = 2027;

// The findings are compared in order. The last member holds the Latin letters as they stand in the
// plate, "ABC" for "A123BC", and a row without any can leave it out.
struct TTyped {
    const char* name;
    std::string number;
    std::string region;
    std::string year;
    std::vector<TFinding> findings;
    std::string latin = {};
};

// The fields that are not under test get one plain word. That string is static and the others
// belong to the caller's row, so nothing returned rests on a local of this function.
TValueViews Entry(const TTyped& typed) {
    static const std::string model = "ВАЗ"_cp1251;
    return {model, model, typed.number, typed.region, typed.year, model, model, model};
}

class ValueChecks : public testing::TestWithParam<TTyped> {};

TEST_P(ValueChecks, NameWhatLooksWrong) {
    const TTyped& typed = GetParam();
    const TEntryFindings found = CheckValues(Entry(typed), kThisYear);
    EXPECT_EQ(found.findings, typed.findings);
    EXPECT_EQ(found.latinLetters, typed.latin);
}

// A plate is a letter, three digits and two letters. Latin letters that look like plate letters
// give PlateLatin alone, but "А123ВD" gives PlateShape, as D resembles none of them. Years 1950 to
// 2027 pass, both ends included, and a year that cannot be read is reported as no number without
// being called out of range as well. A region must be a known code in full: "01" passes, "7" does
// not.
const TTyped kTyped[] = {
    {"nominal_plate", "А123ВС"_cp1251, "77", "2008", {}},
    {"nominal_small_letters_stored_as_capitals", "а123вс"_cp1251, "177", "1950", {}},
    {"nominal_every_plate_letter", "Х999УТ"_cp1251, "01", "2027", {}},
    {"plate_a_word", "красны"_cp1251, "77", "2008", {TFinding::PlateShape}},
    {"plate_letter_not_on_plates", "Б123ВС"_cp1251, "77", "2008", {TFinding::PlateShape}},
    {"plate_too_short", "А12ВС"_cp1251, "77", "2008", {TFinding::PlateShape}},
    {"plate_digits_misplaced", "1А23ВС"_cp1251, "77", "2008", {TFinding::PlateShape}},
    {"plate_latin_look_alikes", "A123BC", "77", "2008", {TFinding::PlateLatin}, "ABC"},
    {"plate_one_latin_letter", "А123ВC"_cp1251, "77", "2008", {TFinding::PlateLatin}, "C"},
    {"plate_latin_not_a_look_alike", "А123ВD"_cp1251, "77", "2008", {TFinding::PlateShape}},
    {"region_zero", "А123ВС"_cp1251, "00", "2008", {TFinding::RegionUnknown}},
    {"region_three_digits_unknown", "А123ВС"_cp1251, "778", "2008", {TFinding::RegionUnknown}},
    {"region_one_digit", "А123ВС"_cp1251, "7", "2008", {TFinding::RegionUnknown}},
    {"region_letters", "А123ВС"_cp1251, "мск"_cp1251, "2008", {TFinding::RegionUnknown}},
    {"year_before_1950", "А123ВС"_cp1251, "77", "1949", {TFinding::YearOutOfRange}},
    {"year_after_this_one", "А123ВС"_cp1251, "77", "2028", {TFinding::YearOutOfRange}},
    {"year_with_letter", "А123ВС"_cp1251, "77", "2008г"_cp1251, {TFinding::YearNotNumber}},
    {"year_blanks_around_count_as_number", "А123ВС"_cp1251, "77", " 2008", {}},
    {"everything_wrong",
     "красны"_cp1251,
     "1000",
     "abcd",
     {TFinding::PlateShape, TFinding::RegionUnknown, TFinding::YearNotNumber}},
};

INSTANTIATE_TEST_SUITE_P(EntryChecks, ValueChecks, testing::ValuesIn(kTyped),
                         [](const auto& info) { return std::string(info.param.name); });

// Leading zeros are read as digits, so " 0199 " gives 199. A blank inside, a sign or no digit at
// all gives no year, which differs from a year 0.
TEST(EntryChecks, YearOfTakesDigitsBetweenBlanksOnly) {
    EXPECT_EQ(YearOf("2008"), 2008);
    EXPECT_EQ(YearOf(" 0199 "), 199);
    EXPECT_EQ(YearOf(""), std::nullopt);
    EXPECT_EQ(YearOf("   "), std::nullopt);
    EXPECT_EQ(YearOf("20 08"), std::nullopt);
    EXPECT_EQ(YearOf("-2008"), std::nullopt);
    EXPECT_EQ(YearOf("1234567890"), std::nullopt);  // more digits than a year ever has
}

Torvel RegisterOf(const std::vector<std::pair<std::string, std::string>>& plates) {
    Torvel registry;
    for (const auto& [number, region] : plates) {
        registry.Add("ВАЗ"_cp1251, "белый"_cp1251, number, region, "2008", "Иванов"_cp1251,
                     "Иван"_cp1251, "ул. Мира"_cp1251);
    }
    return registry;
}

TEST(EntryChecks, PlateTakenNamesTheFirstEntryWithPlateAndRegion) {
    const Torvel registry = RegisterOf({{"А123ВС"_cp1251, "77"},
                                        {"В456ОР"_cp1251, "50"},
                                        {"А123ВС"_cp1251, "50"},
                                        {"В456ОР"_cp1251, "50"}});
    // Entry 0 has the same number but region 77, so the answer is 2. The last argument is a
    // position to pass over, -1 for none, and a result of -1 means that no other entry has the
    // plate.
    EXPECT_EQ(FindSamePlate(registry, "А123ВС"_cp1251, "50", -1), 2);
    EXPECT_EQ(FindSamePlate(registry, "а123вс"_cp1251, "77", -1), 0);  // typed small
    EXPECT_EQ(FindSamePlate(registry, "A123BC", "77", -1), 0);         // Latin look-alikes
    EXPECT_EQ(FindSamePlate(registry, "А123ВС"_cp1251, "99", -1), -1);
    EXPECT_EQ(FindSamePlate(registry, "А123ВС"_cp1251, "77", 0), -1);  // the entry itself
    EXPECT_EQ(FindSamePlate(registry, "В456ОР"_cp1251, "50", 1), 3);

    const std::string model = "ВАЗ"_cp1251;
    const std::string plate = "В456ОР"_cp1251;
    const TValueViews typed{model, "x", plate, "50", "2008", "x", "x", "x"};
    // Region and year are sound, so the taken plate is the only finding; entries 1 and 3 both hold
    // it and takenBy names the first.
    const TEntryFindings found = CheckEntry(registry, typed, kThisYear, -1);
    EXPECT_EQ(found.findings, std::vector<TFinding>{TFinding::PlateTaken});
    EXPECT_EQ(found.takenBy, 1);
}

// Both halves of a large register are looked through, and the first match wins.
TEST(EntryChecks, PlateTakenInALargeRegisterIsTheFirst) {
    Torvel registry;
    constexpr int kCount = 100'000;
    for (int i = 0; i < kCount; ++i) {
        // Both rare plates lie in the second half, and the other entries all share one plate.
        // Asked for that one with entry 0 passed over, the search must answer 1 though matches
        // fill both halves.
        const std::string number = i == 70'000 || i == 90'000 ? "Е001КХ"_cp1251 : "Е002КХ"_cp1251;
        registry.Add("ВАЗ"_cp1251, "x", number, "77", "2008", "x", "x", "x");
    }
    EXPECT_EQ(FindSamePlate(registry, "Е001КХ"_cp1251, "77", -1), 70'000);
    EXPECT_EQ(FindSamePlate(registry, "Е001КХ"_cp1251, "77", 70'000), 90'000);
    EXPECT_EQ(FindSamePlate(registry, "Е002КХ"_cp1251, "77", 0), 1);
}

}  // namespace

namespace {

// Entries 0 and 3 share a plate; 1 has a word for a plate and a year that is no number; 2 a
// Latin plate and an unknown region; 4 is sound.
Torvel RegisterWithFindings() {
    Torvel registry;
    registry.Add("ВАЗ"_cp1251, "x", "А123ВС"_cp1251, "77", "2008", "x", "x", "x");
    registry.Add("ВАЗ"_cp1251, "x", "красны"_cp1251, "77", "20г"_cp1251, "x", "x", "x");
    registry.Add("ВАЗ"_cp1251, "x", "B456OP", "00", "2008", "x", "x", "x");
    registry.Add("ВАЗ"_cp1251, "x", "а123вс"_cp1251, "77", "2010", "x", "x", "x");
    registry.Add("ВАЗ"_cp1251, "x", "Е789КМ"_cp1251, "50", "2010", "x", "x", "x");
    return registry;
}

TEST(FindingCounts, CountEachKindAndAny) {
    const Torvel registry = RegisterWithFindings();
    // Here true means the whole register, so the list can be empty. The member any counts entries,
    // not findings: the kinds add up to 6, but entries 1 and 2 have two each, which makes 4.
    // PlateTaken counts both sharers, each seen from the other.
    const TFindingCounts counts = CountFindings(registry, true, {}, kThisYear);
    EXPECT_EQ(counts.entries, 5);
    EXPECT_EQ(counts.any, 4);
    const auto count = [&counts](TFinding f) { return counts.counts[static_cast<std::size_t>(f)]; };
    EXPECT_EQ(count(TFinding::PlateShape), 1);
    EXPECT_EQ(count(TFinding::PlateLatin), 1);
    EXPECT_EQ(count(TFinding::RegionUnknown), 1);
    EXPECT_EQ(count(TFinding::YearNotNumber), 1);
    EXPECT_EQ(count(TFinding::YearOutOfRange), 0);
    EXPECT_EQ(count(TFinding::PlateTaken), 2);
    EXPECT_EQ(EntriesWithFinding(registry, true, {}, kThisYear, std::nullopt),
              (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(EntriesWithFinding(registry, true, {}, kThisYear, TFinding::PlateTaken),
              (std::vector<std::int32_t>{0, 3}));
}

// Of the entries shown, a plate is still taken by an entry that is not shown.
TEST(FindingCounts, OfTheShownEntriesAgainstTheWholeRegister) {
    const Torvel registry = RegisterWithFindings();
    const std::vector<std::int32_t> shown{4, 3};
    // Entry 4 is sound, and entry 3 has its plate taken by entry 0, which is not in the list, so
    // one finding remains of the pair.
    const TFindingCounts counts = CountFindings(registry, false, shown, kThisYear);
    EXPECT_EQ(counts.entries, 2);
    EXPECT_EQ(counts.any, 1);
    EXPECT_EQ(counts.counts[static_cast<std::size_t>(TFinding::PlateTaken)], 1);
    EXPECT_EQ(EntriesWithFinding(registry, false, shown, kThisYear, TFinding::PlateTaken),
              (std::vector<std::int32_t>{3}));
}

}  // namespace
