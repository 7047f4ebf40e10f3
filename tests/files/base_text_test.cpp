/*
 * Checks the way from the raw bytes of a text file to a stored record, one stage at a time.
 * TBaseTextReader cuts bytes into lines, SplitLine cuts a line into kFieldCount values, and
 * StoreImportedValues changes those values and puts them into a record, which RecordValues reads
 * back. The first two stages are driven by tables of named cases; the split is also compared with
 * a plain search on random lines. Inputs and expected texts in Cyrillic are CP1251, so one letter
 * is one byte and lengths can be counted in letters.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "FilesTestSupport.h"
#include "common/Cp1251Literal.h"
#include "files/BaseText.h"

namespace {

// The result refers to the strings of the array, so the array has to stay alive for as long as the
// views are read.
TValueViews ToViews(const std::array<std::string, kFieldCount>& values) {
    TValueViews views;
    for (int i = 0; i < kFieldCount; ++i) {
        views[i] = values[i];
    }
    return views;
}

// Each line is copied before the next call to Next, because a returned view need not lie in the
// input: "a\rb" comes back as "ab", which is no contiguous piece of it.
std::vector<std::string> Lines(std::string_view bytes) {
    TBaseTextReader reader(bytes);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line)) {
        lines.emplace_back(line);
    }
    return lines;
}

struct ReaderCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

// GoogleTest finds this by the argument's type and shows the name in a failure instead of a dump
// of the struct.
void PrintTo(const ReaderCase& c, std::ostream* out) {
    *out << c.name;
}

class ReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTest, YieldsTheLinesOfTheFile) {
    EXPECT_EQ(Lines(GetParam().bytes), GetParam().lines);
}

// Kept as a string of its own and joined with +, since inside a literal a following hex digit
// would be read as part of the escape: "\x1ac" is not 0x1A and then "c".
const std::string kSub(1, '\x1a');

// The 0x1A cases fix three rules. At the start of a line the byte ends the data; inside a line it
// drops the rest of that line, and the next line is read as usual; a second one met while dropping
// ends the data too. A lone CR yields no text but still counts as a byte of the line, so a 0x1A
// after it is inside the line, not at its start.
INSTANTIATE_TEST_SUITE_P(
    Files, ReaderTest,
    ::testing::Values(
        ReaderCase{"empty_file_has_no_lines", "", {}},
        ReaderCase{"crlf_lines", "a b\r\nc\r\n", {"a b", "c"}},
        ReaderCase{"lf_lines_read_like_crlf", "a b\nc\n", {"a b", "c"}},
        ReaderCase{"mixed_endings", "a\r\nb\nc", {"a", "b", "c"}},
        ReaderCase{"lone_cr_is_dropped", "a\rb\r\nc\r", {"ab", "c"}},
        ReaderCase{"cr_only_file_is_one_line", "a\rb\rc\r", {"abc"}},
        ReaderCase{"last_line_without_break", "a\nlast", {"a", "last"}},
        ReaderCase{"one_break_at_end_adds_nothing", "a\n", {"a"}},
        ReaderCase{"two_breaks_at_end_add_an_empty_line", "a\r\n\r\n", {"a", ""}},
        ReaderCase{"empty_lines_inside", "\n\na\n", {"", "", "a"}},
        ReaderCase{"only_a_break", "\r\n", {""}},
        ReaderCase{"sub_at_start_of_file", kSub + "a\n", {}},
        ReaderCase{"sub_at_start_of_third_line", "a\nb\n" + kSub + "c\nd\n", {"a", "b"}},
        ReaderCase{"sub_inside_line_cuts_it", "ab" + kSub + "cd\nef\n", {"ab", "ef"}},
        ReaderCase{"sub_at_end_of_line_text", "ab" + kSub + "\r\nef", {"ab", "ef"}},
        ReaderCase{
            "second_sub_while_skipping_ends_data", "ab" + kSub + "c" + kSub + "d\nef\n", {"ab"}},
        ReaderCase{"sub_after_lone_cr_is_inside_the_line", "\r" + kSub + "x\ny", {"", "y"}},
        ReaderCase{"sub_in_last_line_without_break", "a\nb" + kSub + "c", {"a", "b"}},
        ReaderCase{"nul_and_high_bytes_are_text",
                   std::string("a\0\xff", 3) + "\n",
                   {std::string("a\0\xff", 3)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Files, ReaderTakesLinesOfAnyLength) {
    const std::string longLine(3'000'000, 'x');
    // The inner parentheses keep the macro from taking the comma between the braces as a separator
    // of its arguments.
    EXPECT_EQ(Lines(longLine + "\r\n" + longLine), (std::vector{longLine, longLine}));
}

// The offset counts input bytes, not the text handed out: "ab" and its two-byte break make 4, and
// the unbroken "cd" brings it to 6.
TEST(Files, ReaderOffsetCountsConsumedBytes) {
    TBaseTextReader reader("ab\r\ncd");
    std::string_view line;
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(reader.Offset(), 4u);
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(reader.Offset(), 6u);
}

struct SplitCase {
    const char* name;
    std::string line;
    TValueViews values;
};

void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << c.name;
}

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, GivesEightValues) {
    EXPECT_EQ(SplitLine(GetParam().line), GetParam().values);
}

// The first seven blanks separate, and whatever follows the last separator used goes into the
// eighth value. With fewer blanks the values between stay empty: "m c w" fills the first, second
// and eighth. A blank at the end counts as well, so "1 2 3 4 5 6 7 " puts 7 into the seventh value
// and leaves the eighth empty.
INSTANTIATE_TEST_SUITE_P(
    Files, SplitTest,
    ::testing::Values(
        SplitCase{"eight_words", "m c n r t s f a", {"m", "c", "n", "r", "t", "s", "f", "a"}},
        SplitCase{"ten_words_rest_into_address",
                  "m c n r t s f a1 a2 a3",
                  {"m", "c", "n", "r", "t", "s", "f", "a1 a2 a3"}},
        SplitCase{"one_word_is_the_address", "w", {"", "", "", "", "", "", "", "w"}},
        SplitCase{"three_words", "m c w", {"m", "c", "", "", "", "", "", "w"}},
        SplitCase{"seven_words", "1 2 3 4 5 6 7", {"1", "2", "3", "4", "5", "6", "", "7"}},
        SplitCase{"empty_line", "", {}},
        SplitCase{"leading_blank_shifts_right",
                  " c n r t s f a1 a2",
                  {"", "c", "n", "r", "t", "s", "f", "a1 a2"}},
        SplitCase{"two_blanks_make_an_empty_value",
                  "m  n r t s f a",
                  {"m", "", "n", "r", "t", "s", "f", "a"}},
        SplitCase{"seven_words_each_with_a_blank",
                  "1 2 3 4 5 6 7 ",
                  {"1", "2", "3", "4", "5", "6", "7", ""}},
        SplitCase{"seven_blanks", "       ", {}},
        SplitCase{"address_keeps_its_own_blanks",
                  "1 2 3 4 5 6 7  a  b ",
                  {"1", "2", "3", "4", "5", "6", "7", " a  b "}},
        SplitCase{"tab_is_no_separator", "a\tb c", {"a\tb", "", "", "", "", "", "", "c"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The split looks at sixteen bytes at a time; it must find every blank, and take no byte that
// differs from a blank in one bit (0xA0, 0x21, 0x00) or borrows from its neighbour for one.
TEST(Files, SplitFindsTheSameBlanksAsAByteByByteSearch) {
    // The model for the split: at most seven cuts, each at the first blank left. When blanks run
    // out early, the values not reached stay empty and the remainder still goes into the last one.
    const auto byteByByte = [](std::string_view line) {
        TValueViews values;
        for (int i = 0; i < kFieldCount - 1; ++i) {
            const std::size_t blank = line.find(' ');
            if (blank == std::string_view::npos) {
                break;
            }
            values[i] = line.substr(0, blank);
            line.remove_prefix(blank + 1);
        }
        values[kFieldCount - 1] = line;
        return values;
    };
    // The length is given because the literal holds a NUL. The two blanks come first, so the eight
    // bytes from index 2 on are the ones that are not blanks; the second loop below relies on that
    // order.
    const std::string alphabet("  a\xA0\x00\x80\xFF\x1F\x21\x60", 10);
    // A fixed seed gives the same lines on each run, so a failure can be repeated.
    std::mt19937 random(10);
    for (int round = 0; round < 20000; ++round) {
        std::string line(random() % 40, ' ');
        for (char& c : line) {
            c = alphabet[random() % alphabet.size()];
        }
        ASSERT_EQ(SplitLine(line), byteByByte(line)) << ::testing::PrintToString(line);
    }
    // Lines past sixty-four bytes, whose seventh blank falls inside the first sixty-four, on
    // their edge or beyond them: the split takes such lines in one step.
    for (int round = 0; round < 20000; ++round) {
        std::string line(60 + random() % 100, 'a');
        for (char& c : line) {
            // The divisor runs from 3 to 22 over the rounds. On average the seventh blank would
            // then come at about byte 21 for the densest lines and about byte 154 for the
            // sparsest, which covers both sides of the edge at 64.
            c = random() % (3 + round % 20) == 0 ? ' ' : alphabet[2 + random() % 8];
        }
        ASSERT_EQ(SplitLine(line), byteByByte(line)) << ::testing::PrintToString(line);
    }
}

TEST(Files, ImportNormalisesByFieldThenCutsToTheRecord) {
    const std::array<std::string, kFieldCount> line{
        "ваз-2107"_cp1251, "белый"_cp1251,  "а123вс"_cp1251,  " 77",
        "2008г"_cp1251,    "иВАНОВ"_cp1251, "  пётр "_cp1251, "ул. ЛЕНИНА, д. 5"_cp1251};
    const std::array<std::string, kFieldCount> expected{
        "ВАЗ-2107"_cp1251, "БЕЛЫЙ"_cp1251,  "А123ВС"_cp1251, " 77",
        "2008г"_cp1251,    "Иванов"_cp1251, "Пётр"_cp1251,   "Ул. Ленина, Д. 5"_cp1251};
    TAutoRecord record{};
    // The first three values are put in upper case, the next two are stored as they are, and the
    // last three get capitalised words without outer blanks.
    StoreImportedValues(record, ToViews(line));
    EXPECT_EQ(RecordValues(record.data()), ToViews(expected));

    // Changed first, cut afterwards: blanks that the cut leaves at the end stay.
    const std::array<std::string, kFieldCount> longLine{
        Repeat("ab", 15), "", "", "", "", "  иВАН"_cp1251 + Repeat(" ПЁТР"_cp1251, 12), "", "x"};
    StoreImportedValues(record, ToViews(longLine));
    EXPECT_EQ(RecordValues(record.data())[0], Repeat("AB", 10));
    // "Иван" and seven times " Пётр" make 39 bytes, and the fortieth is the blank before the next
    // word. Cutting first would count the two leading blanks and end the value in " Пёт".
    EXPECT_EQ(RecordValues(record.data())[5], "Иван"_cp1251 + Repeat(" Пётр"_cp1251, 7) + " ");
}

}  // namespace
