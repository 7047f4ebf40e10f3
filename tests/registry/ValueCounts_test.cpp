/*
 * Checks the counting of equal values in one column, as stored and folded, against counts made by
 * a separate Python script. The script gets the column through a temporary file and answers with
 * keys in hex, and OurCounts brings the result of CountValues into the same form. EntriesWithValue
 * is then held to those counts. The remaining tests fix exact numbers for the fixture, for a given
 * list of entries and for a large register.
 */
#include "registry/ValueCounts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>

#include "common/Cp1251Literal.h"
#include "registry/AutoArray.h"

namespace {

// The fixture's lines, each cut as the data file is (seven words, then the address), added
// as Add stores them.
Torvel FixtureRegister() {
    std::ifstream file(std::string(ORVEL_REGISTRY_FIXTURES) + "/summary/baza.txt",
                       std::ios::binary);
    Torvel registry;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // A new array for each line, so words missing from a short line stay empty and do not
        // carry over from the line before.
        std::array<std::string, kFieldCount> values;
        std::istringstream words(line);
        for (int f = 0; f < kFieldCount - 1; ++f) {
            words >> values[static_cast<std::size_t>(f)];
        }
        // The last field takes the rest of the line with its inner blanks; std::ws first drops the
        // blanks before it, which getline would keep.
        std::getline(words >> std::ws, values[kFieldCount - 1]);
        registry.Add(values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                     values[7]);
    }
    return registry;
}

std::string Hex(std::string_view bytes) {
    std::string hex;
    char digits[3];
    for (const char c : bytes) {
        // Where char is signed, a byte such as E0 would without the cast widen to ffffffe0, and
        // the three-byte buffer would keep only ff.
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
        hex += digits;
    }
    return hex;
}

// Python's counts of the stored values of one column: key (hex) to count.
std::map<std::string, std::int64_t> PythonCounts(const Torvel& registry, TField field,
                                                 TValueFold fold) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("values-" + std::to_string(::getpid()) + ".txt");
    {
        // The inner block closes the file, and so writes it out, before the script is started to
        // read it.
        std::ofstream out(path, std::ios::binary);
        for (std::int32_t i = 0; i < registry.Count(); ++i) {
            out << registry.View(i, field) << '\n';
        }
    }
    const char* kind = field == TField::Tex ? "year" : field == TField::Number ? "plate" : "text";
    const std::string command = std::string("/usr/bin/python3 ") + ORVEL_COUNT_VALUES + " " +
                                path.string() + " " + kind + " " +
                                (fold == TValueFold::AsFind ? "find" : "stored");
    FILE* pipe = ::popen(command.c_str(), "r");
    std::map<std::string, std::int64_t> counts;
    char line[4096];
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        const std::size_t tab = text.find('\t');
        // A line is a count, a tab, a hex key and a newline. With count 3 and key abcd it has 7
        // characters and the tab at 1, so 7 - 1 - 2 = 4 characters are taken, without the newline.
        counts[text.substr(tab + 1, text.size() - tab - 2)] = std::stoll(text.substr(0, tab));
    }
    // pclose waits for the script to end, so the file is removed only after that. A status other
    // than 0 fails the test, as does a pipe that did not open.
    EXPECT_EQ(pipe ? ::pclose(pipe) : -1, 0) << command;
    std::filesystem::remove(path);
    return counts;
}

std::map<std::string, std::int64_t> OurCounts(const Torvel& registry, TField field, TValueFold fold,
                                              const TValueCounts& counts) {
    std::map<std::string, std::int64_t> ours;
    for (const TValueCount& value : counts.values) {
        // The values that are no numbers share the key "-", which cannot collide with a hex key.
        ours[value.notNumber ? "-" : Hex(ValueKey(registry, field, fold, value))] = value.count;
    }
    return ours;
}

class CountsOfEveryColumn : public testing::TestWithParam<std::tuple<int, TValueFold>> {};

// Every column, both ways, against Python; the largest count first; and the entries of each
// value are exactly as many as it counts and together every entry.
TEST_P(CountsOfEveryColumn, AgreeWithAPlainCount) {
    const auto field = static_cast<TField>(std::get<0>(GetParam()));
    const TValueFold fold = std::get<1>(GetParam());
    const Torvel registry = FixtureRegister();
    const TValueCounts counts = CountValues(registry, field, fold, true, {});
    EXPECT_EQ(counts.entries, registry.Count());
    EXPECT_EQ(OurCounts(registry, field, fold, counts), PythonCounts(registry, field, fold));
    std::int64_t seen = 0;
    for (std::size_t i = 0; i < counts.values.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(counts.values[i - 1].count, counts.values[i].count);
        }
        // The counted value serves as the query, so both functions have to fold alike or the sizes
        // will differ.
        const auto entries = EntriesWithValue(registry, field, fold, true, {}, counts.values[i]);
        EXPECT_EQ(static_cast<std::int64_t>(entries.size()), counts.values[i].count);
        seen += static_cast<std::int64_t>(entries.size());
    }
    EXPECT_EQ(seen, registry.Count());
}

// Range leaves out its end, so the field indices run from 0 to kFieldCount - 1, each with both
// folds.
INSTANTIATE_TEST_SUITE_P(ValueCounts, CountsOfEveryColumn,
                         testing::Combine(testing::Range(0, kFieldCount),
                                          testing::Values(TValueFold::Stored, TValueFold::AsFind)));

TEST(ValueCounts, CaseAndYoCountApartOnlyAsStored) {
    const Torvel registry = FixtureRegister();
    const auto count = [&registry](TField field, TValueFold fold, const std::string& key) {
        for (const TValueCount& value : CountValues(registry, field, fold, true, {}).values) {
            if (!value.notNumber && ValueKey(registry, field, fold, value) == key) {
                return value.count;
            }
        }
        // A key that no value has counts as 0. The type is spelled out because both returns of the
        // lambda must deduce the same one.
        return std::int32_t{0};
    };
    EXPECT_EQ(count(TField::Surname, TValueFold::Stored, "Ёлкин"_cp1251), 2);
    EXPECT_EQ(count(TField::Surname, TValueFold::Stored, "Елкин"_cp1251), 1);
    // The fold joins the 2 and the 1 counted apart above.
    EXPECT_EQ(count(TField::Surname, TValueFold::AsFind, "елкин"_cp1251), 3);
    EXPECT_EQ(count(TField::Number, TValueFold::Stored, "А123ВС"_cp1251), 2);
    EXPECT_EQ(count(TField::Number, TValueFold::AsFind, "a123bc"), 3);  // Latin A123BC too
}

// The year of inspection counts years as numbers and puts the rest apart.
TEST(ValueCounts, YearsAreNumbersAndTheRestIsApart) {
    const Torvel registry = FixtureRegister();
    const TValueCounts counts = CountValues(registry, TField::Tex, TValueFold::Stored, true, {});
    ASSERT_EQ(counts.values.size(), 4U);
    const auto key = [&registry](const TValueCount& value) {
        return ValueKey(registry, TField::Tex, TValueFold::Stored, value);
    };
    EXPECT_EQ(key(counts.values[0]), "2008");
    EXPECT_EQ(counts.values[0].count, 4);
    EXPECT_EQ(key(counts.values[1]), "2007");  // "02007" is 2007
    EXPECT_EQ(counts.values[1].count, 3);
    // The group of non-numbers takes its place by count like any year, here 2 between 3 and 1.
    EXPECT_TRUE(counts.values[2].notNumber);  // "2008г", "абвг"
    EXPECT_EQ(counts.values[2].count, 2);
    EXPECT_EQ(key(counts.values[3]), "1999");
    EXPECT_EQ(
        EntriesWithValue(registry, TField::Tex, TValueFold::Stored, true, {}, counts.values[2]),
        (std::vector<std::int32_t>{4, 7}));
}

TEST(ValueCounts, OfTheShownEntriesOnly) {
    const Torvel registry = FixtureRegister();
    // The list is not in register order, and the results follow the list: entry 9 comes before
    // entry 0, both as firstEntry and among the entries returned.
    const std::vector<std::int32_t> shown{9, 0, 3};
    const TValueCounts counts =
        CountValues(registry, TField::Region, TValueFold::Stored, false, shown);
    EXPECT_EQ(counts.entries, 3);
    ASSERT_EQ(counts.values.size(), 2U);
    EXPECT_EQ(registry.View(counts.values[0].firstEntry, TField::Region), "77");
    EXPECT_EQ(counts.values[0].firstEntry, 9);  // the first of those given
    EXPECT_EQ(counts.values[0].count, 2);
    EXPECT_EQ(EntriesWithValue(registry, TField::Region, TValueFold::Stored, false, shown,
                               counts.values[0]),
              (std::vector<std::int32_t>{9, 0}));
}

// Two threads count as one pass; the first entry's spelling stands for the value.
TEST(ValueCounts, ALargeRegisterCountsAsASmallOne) {
    Torvel registry;
    constexpr int kCount = 100'000;
    for (int i = 0; i < kCount; ++i) {
        // Every third entry, from 0 on, is spelled with ё. A second half starting at entry 50,000
        // would begin with the other spelling, as 50,000 leaves 2 when divided by 3, so taking
        // firstEntry from that half would show.
        registry.Add("x", i % 3 == 0 ? "Зелёный"_cp1251 : "Зеленый"_cp1251, "x", "x", "x", "x", "x",
                     "x");
    }
    const TValueCounts counts = CountValues(registry, TField::Color, TValueFold::AsFind, true, {});
    ASSERT_EQ(counts.values.size(), 1U);
    EXPECT_EQ(counts.values[0].count, kCount);
    EXPECT_EQ(registry.View(counts.values[0].firstEntry, TField::Color), "Зелёный"_cp1251);
}

}  // namespace
