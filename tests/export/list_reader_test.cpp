/*
 * Checks reading a table file into rows ready for the register: ReadListFile or ReadCsvList turns
 * bytes into numbered lines, GuessShape tells which column holds which field, and TakeList sorts
 * the lines into entries, refused lines and repeats of a given register. Expected values are
 * written in UTF-8 and turned into Windows-1251 by Cp1251 on the way in, while Rows turns results
 * back for comparison. The fixture gives a test its own temporary folder for files written on the
 * spot; others come from a folder named at build time. Later tests cover large input, unreadable
 * files and cancelling.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/Cp1251Literal.h"
#include "export/ByteEncoding.h"
#include "export/CsvWriter.h"
#include "export/ListEntries.h"
#include "export/ListReader.h"
#include "export/ShownRows.h"
#include "export/XlsxWriter.h"
#include "os/InOutError.h"
#include "os/Progress.h"
#include "registry/AutoArray.h"

namespace {

namespace fs = std::filesystem;

using TRow = std::vector<std::string>;  // the eight values, UTF-8

class TQuietProgress : public TProgress {
public:
    void Report(std::uint64_t, std::uint64_t) override {}
};

// The order here is the order of fields everywhere in these tests: an index into this array is
// also the index into a shape's columns and the field number in a refused line. Thus 2 stands for
// "Номер" and 7 for "Адрес".
std::array<std::string, kFieldCount> Captions() {
    return {Cp1251("Модель"),    Cp1251("Цвет"),    Cp1251("Номер"), Cp1251("Регион"),
            Cp1251("Дата т.о."), Cp1251("Фамилия"), Cp1251("Имя"),   Cp1251("Адрес")};
}

std::array<std::string, kExportColumns> ExportTitles() {
    std::array<std::string, kExportColumns> titles;
    titles[0] = Cp1251("№");
    const auto captions = Captions();
    // The captions start one place to the right because the number sign holds column 0, so an
    // exported list has field 0 in column 1 and field 7 in column 8.
    std::copy(captions.begin(), captions.end(), titles.begin() + 1);
    return titles;
}

// Turns the stored bytes back into UTF-8, so that results compare directly with the literals of
// the tests and a failed comparison prints readable text.
std::vector<TRow> Rows(const TEntryRows& rows) {
    std::vector<TRow> out;
    for (std::size_t entry = 0; entry < rows.Count(); ++entry) {
        TRow row;
        for (const std::string_view value : rows.Views(entry)) {
            row.push_back(Utf8Of(value));
        }
        out.push_back(row);
    }
    return out;
}

Torvel RegisterOf(const std::vector<TRow>& rows) {
    Torvel base;
    for (const TRow& row : rows) {
        // The views point into these strings, so the array has to live until Add has returned; it
        // is never resized, and each string is set before its view is taken.
        std::array<std::string, kFieldCount> bytes;
        TValueViews views;
        for (int i = 0; i < kFieldCount; ++i) {
            bytes[i] = Cp1251(row[static_cast<std::size_t>(i)]);
            views[i] = bytes[i];
        }
        base.Add(views);
    }
    return base;
}

class ListReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two runs at the same time apart, and the test name keeps the tests
        // of one run apart. A parameterized test has a slash in its name, as in
        // "TakesWhatCalcWrote/0", so the path may need more than one new level, which
        // create_directories makes.
        folder_ = fs::temp_directory_path() /
                  ("orvel-list-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Write(const std::string& name, std::string_view bytes) const {
        const fs::path path = folder_ / name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // file before the path is handed out. Binary mode keeps the line breaks exactly as the
        // test wrote them.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    static std::string Fixture(const std::string& name) {
        return std::string(ORVEL_LIST_FIXTURES) + "/" + name;
    }

    // Runs the whole path from file to entries with the guessed shape. Without a second argument
    // the register is empty, so no line can repeat one of its entries.
    static TListEntries Take(const std::string& path, const Torvel& base = {}) {
        const TListFile list = ReadListFile(path);
        return TakeList(list, GuessShape(list, Captions()), base);
    }

    fs::path folder_;
};

// As the register stores them, so that Add leaves them as they are.
const std::vector<TRow> kEntries = {
    {"ВАЗ-2107", "Белый", "А123ВС", "77", "2008", "Иванов", "Иван", "Ул. Ленина, Д. 5"},
    {"FORD", "Синий", "B456EK", "750", "2019", "Smith", "John", "Пр. \"мира\"; 1"},
    {"", "", "", "", "", "", "", "Ёжик №7"},
};

TEST_F(ListReaderTest, OwnExportsComeBackValueForValue) {
    const Torvel base = RegisterOf(kEntries);
    const TShownRows shown = TShownRows::AllEntries("");
    const TExportTable table{base, shown, ExportTitles()};
    TQuietProgress quiet;
    const std::vector<std::string> files = {"utf8.csv", "cp1251.csv", "list.xlsx"};
    WriteCsv(table, (folder_ / files[0]).string(), {}, quiet);
    WriteCsv(table, (folder_ / files[1]).string(),
             {.encoding = TByteEncoding::Windows1251, .separator = ','}, quiet);
    WriteXlsx(table, (folder_ / files[2]).string(), quiet);
    // Each position is a field and each value its column in the list. Column 0, the row number of
    // the export, belongs to no field and is left out.
    TListShape expected{.titleRow = true, .columns = {1, 2, 3, 4, 5, 6, 7, 8}};
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const TListFile list = ReadListFile((folder_ / name).string());
        EXPECT_EQ(GuessShape(list, Captions()), expected);
        const TListEntries entries = TakeList(list, expected, Torvel());
        // The entries hold commas, a semicolon and double quotes, so both separators have to
        // survive inside a value. The third has nothing but an address, and must still come back
        // as an entry.
        EXPECT_EQ(Rows(entries.rows), kEntries);
        EXPECT_TRUE(entries.refused.empty());
    }
}

TEST_F(ListReaderTest, AnotherFoldersBaseTextSplitsAsOpenDoes) {
    const std::string path =
        Write("baza.txt", Cp1251("ВАЗ белый А123ВС 77 2008 Иванов Иван ул. Ленина, 5\r\n"
                                 "\r\n"
                                 "ГАЗ черный Е789КМ 77\n"
                                 "Лада\tсерый Х777ХХ 99 2024 Петров Иван Казань\n"));
    const TListFile list = ReadListFile(path);
    EXPECT_EQ(list.format, TListFormat::Base);
    // As Open reads it: the address takes what is left when the blanks run out.
    const TListEntries entries = TakeList(list, GuessShape(list, Captions()), Torvel());
    EXPECT_EQ(Rows(entries.rows),
              (std::vector<TRow>{
                  {"ВАЗ", "белый", "А123ВС", "77", "2008", "Иванов", "Иван", "ул. Ленина, 5"},
                  {"ГАЗ", "черный", "Е789КМ", "", "", "", "", "77"}}));
    // The empty second line yields neither an entry nor a refusal, but it is counted: the line
    // with the tab is number 4, not 3.
    EXPECT_EQ(entries.refused, (std::vector<TRefusedLine>{{4, TLineFault::ControlCharacter, 0}}));
}

struct TCalcCase {
    const char* file;
    std::vector<TRow> rows;
    std::vector<TRefusedLine> refused;
};

const TRow kVaz = {"ВАЗ-2107", "белый",  "а123вс", "77",
                   "2023",     "иванов", "пётр",   "Москва, ул. Ленина, 5"};
const TRow kFord = {"Ford", "синий", "B456EK", "50", "2019", "Smith", "John", "Тверь"};
const TRow kGaz = {"Газ", "?мега", "К001МР", "16", "2020", "Сидоров", "Олег", "Уфа"};
const TRow kKia = {"Kia",  "красный", "М555ОР", "116",
                   "2022", "Ким",     "Анна",   "Самара, пр. \"Мира\" 1"};
const TRefusedLine kLadaBlank{3 + 1, TLineFault::InnerBlank, 0};
// The -1 means that the fault is laid to the line as a whole and not to one field.
const TRefusedLine kOmega{5, TLineFault::OutsideCp1251, -1};

class CalcListTest : public ListReaderTest, public ::testing::WithParamInterface<TCalcCase> {};

TEST_P(CalcListTest, TakesWhatCalcWrote) {
    const TListEntries entries = Take(Fixture(GetParam().file));
    EXPECT_EQ(Rows(entries.rows), GetParam().rows);
    EXPECT_EQ(entries.refused, GetParam().refused);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CalcListTest,
    ::testing::Values(
        TCalcCase{"calc-utf8-semicolon.csv", {kVaz, kFord, kKia}, {kLadaBlank, kOmega}},
        TCalcCase{"calc-cp1251-comma.csv", {kVaz, kFord, kGaz, kKia}, {kLadaBlank}},
        TCalcCase{"calc-list.xlsx", {kVaz, kFord, kKia}, {kLadaBlank, kOmega}}));

TEST_F(ListReaderTest, RepeatsAreFoldedAsTheFindFolds) {
    const Torvel base =
        RegisterOf({{"ВАЗ", "Белый", "А123ВС", "77", "2008", "Иванов", "Иван", "Тула"},
                    {"ГАЗ", "Черный", "Е789КМ", "77", "2007", "Сидоров", "Олег", ""}});
    const TListEntries entries = Take(Fixture("calc-cp1251-comma.csv"), base);
    // "а123вс" in small letters is the register's "А123ВС"; region 77 in both.
    EXPECT_EQ(entries.repeatOf, (std::vector<std::int32_t>{0, -1, -1, -1}));
    EXPECT_EQ(entries.Repeats(), 1u);
    EXPECT_EQ(entries.Fresh(), 3u);
    // With false the repeats are dropped, which leaves the three fresh rows; with true all four
    // are given, in the order of the list.
    EXPECT_EQ(Rows(RowsToAppend(entries, false)), (std::vector<TRow>{kFord, kGaz, kKia}));
    EXPECT_EQ(Rows(RowsToAppend(entries, true)), (std::vector<TRow>{kVaz, kFord, kGaz, kKia}));

    const std::string latin = Write("latin.csv", "Model;a;A123BC;77\r\nModel;a;A123BC;78\r\n");
    // Latin "A123BC" matches the register's Cyrillic "А123ВС", as the letters look alike. The
    // region has to agree too: 77 repeats entry 0, 78 is fresh.
    EXPECT_EQ(Take(latin, base).repeatOf, (std::vector<std::int32_t>{0, -1}));
}

TEST_F(ListReaderTest, BadLinesAreNamedWithTheirNumbers) {
    const std::string path = Write("bad.csv",
                                   "m;c;n;r\r\n"
                                   "m;c;n n;r\r\n"
                                   "m;\"c\tc\";n;r\r\n" +
                                       std::string(300, 'x') +
                                       ";c;n;r\r\n"
                                       "m;\"c\r\nstill c\";n;r\r\n"
                                       "m;c;n;\"r\r\n");
    const TListEntries entries = Take(path);
    EXPECT_EQ(entries.rows.Count(), 1u);
    EXPECT_EQ(entries.refused, (std::vector<TRefusedLine>{{2, TLineFault::InnerBlank, 2},
                                                          {3, TLineFault::ControlCharacter, 1},
                                                          {4, TLineFault::TooLong, 0},
                                                          {5, TLineFault::ControlCharacter, 1},
                                                          {7, TLineFault::UnclosedQuote, -1}}));
}

TEST_F(ListReaderTest, AListWithoutTitlesMapsColumnForColumn) {
    const TListFile plain = ReadCsvList("a,b,c,d,e,f,g,h\r\n");
    EXPECT_EQ(GuessShape(plain, Captions()),
              (TListShape{.titleRow = false, .columns = {0, 1, 2, 3, 4, 5, 6, 7}}));
    const TListFile numbered = ReadCsvList("12;a;b;c;d;e;f;g;h\r\n");
    // Nine cells beginning with a number are taken as a numbered list without titles, so the
    // fields start at column 1.
    EXPECT_EQ(GuessShape(numbered, Captions()),
              (TListShape{.titleRow = false, .columns = {1, 2, 3, 4, 5, 6, 7, 8}}));
    const TListFile narrow = ReadCsvList("a;b;c\r\n");
    // A field that the list has no column for gets -1.
    EXPECT_EQ(GuessShape(narrow, Captions()),
              (TListShape{.titleRow = false, .columns = {0, 1, 2, -1, -1, -1, -1, -1}}));
    const TListFile shuffled = ReadCsvList(Cp1251("имя;НОМЕР;x\r\n"));
    // Titles match whatever their case and order: "имя" in column 0 is field 6, "НОМЕР" in column
    // 1 is field 2. The unknown "x" is passed over and does not keep the line from being a title
    // row.
    EXPECT_EQ(GuessShape(shuffled, Captions()),
              (TListShape{.titleRow = true, .columns = {-1, -1, 1, -1, -1, -1, 0, -1}}));
}

// Every line read, with its number and cells, across the parts.
std::vector<std::pair<std::int64_t, TRow>> LinesOf(const TListFile& list) {
    std::vector<std::pair<std::int64_t, TRow>> lines;
    for (const TListLines& part : list.parts) {
        for (std::size_t line = 0; line < part.Count(); ++line) {
            lines.emplace_back(part.Number(line), part.CellsOf(line));
        }
    }
    return lines;
}

// A list of megabytes is cut in parts on several threads: what comes out must be what one
// pass from the start gives, even where a quoted cell runs over many lines across the place
// a part was to start, a line in a later part holds a character Windows-1251 has not, or the
// text turns out not to be UTF-8 after its first lines.
TEST_F(ListReaderTest, AListCutInPartsIsTheListReadInOnePass) {
    std::string utf8;
    std::string cp1251;
    std::vector<std::pair<std::int64_t, TRow>> expected;
    std::vector<TRefusedLine> refused;
    std::int64_t physical = 1;
    // Builds the same list in both encodings at once, so one set of expected lines serves for
    // both; the cells are expected in Windows-1251 either way. The line is recorded under its
    // starting number before the count moves on by `breaks`, which must equal the line breaks in
    // `text`.
    const auto add = [&](const std::string& text, const TRow& cells, int breaks) {
        utf8 += text;
        cp1251 += Cp1251(text);
        expected.emplace_back(physical, cells);
        physical += breaks;
    };
    for (int line = 1; line <= 120'000; ++line) {
        const std::string n = std::to_string(line);
        if (line == 60'000) {  // a cell of three megabytes of lines, where a part would start
            std::string big;
            for (int i = 0; i < 1'500'000; ++i) {
                big += "x\n";
            }
            add("big;\"" + big + "\";n;77\r\n", {"big", Cp1251(big), "n", "77"}, 1'500'001);
        } else if (line % 1000 == 0 && line < 119'000) {  // none in the last thousand
            // One break inside the second cell and one at the end make two. The doubled quote
            // stands for a single one. Records from 119,000 on have no quotes, because the last
            // check below needs an opening quote with no other after it.
            add("m" + n + ";\"c\r\nc\";\"н\"\"" + n + "\";77\r\n",
                {"m" + n, "c\r\nc", Cp1251("н\"" + n), "77"}, 2);
        } else {
            add("Модель " + n + ";цвет;n" + n + ";77\r\n",
                {Cp1251("Модель " + n), Cp1251("цвет"), "n" + n, "77"}, 1);
        }
    }
    // Beyond the first lines: a character with no byte in Windows-1251.
    utf8 += "m;\u2713;n;77\r\n";
    // The number is taken before the count moves on. The Windows-1251 text has an ordinary line in
    // the same place, which is therefore expected as a line there and not as a refusal.
    refused.push_back({.number = physical, .fault = TLineFault::OutsideCp1251});
    cp1251 += "m;x;n;77\r\n";
    const std::int64_t lastWhole = physical++;
    {
        SCOPED_TRACE("UTF-8");
        const TListFile list = ReadCsvList(utf8);
        EXPECT_EQ(LinesOf(list), expected);
        EXPECT_EQ(list.refused, refused);
        EXPECT_EQ(list.columns, 4u);
    }
    {
        SCOPED_TRACE("Windows-1251");
        const TListFile list = ReadCsvList(cp1251);
        auto withLast = expected;
        withLast.emplace_back(lastWhole, TRow{"m", "x", "n", "77"});
        EXPECT_EQ(LinesOf(list), withLast);
        EXPECT_TRUE(list.refused.empty());
    }
    {
        SCOPED_TRACE("Windows-1251 only after the first lines");
        std::string late;
        for (int line = 0; line < 10'000; ++line) {
            late += "a;b;c;d\r\n";
        }
        // The lines before are plain ASCII and read the same in both encodings, so this is the
        // first one to show that the text is not UTF-8.
        late += Cp1251("ВАЗ;белый;\"А123ВС\";77\r\n");
        const auto lines = LinesOf(ReadCsvList(late));
        ASSERT_EQ(lines.size(), 10'001u);
        EXPECT_EQ(lines.back(),
                  (std::pair<std::int64_t, TRow>{
                      10'001, {Cp1251("ВАЗ"), Cp1251("белый"), Cp1251("А123ВС"), "77"}}));
    }
    {
        SCOPED_TRACE("a quote that no other follows ends the list there");
        const std::size_t open = utf8.find("Модель 119500;");
        // The quote opens right before record 119,500 and swallows the rest of the text, the line
        // with the foreign character included. So 119,499 records remain, and the single refusal
        // bears the number at which record 119,500 began.
        const TListFile list = ReadCsvList(utf8.substr(0, open) + "m;\"" + utf8.substr(open));
        const auto lines = LinesOf(list);
        ASSERT_EQ(lines.size(), 119'499u);
        EXPECT_EQ(lines.back(), expected[119'498]);
        EXPECT_EQ(list.refused, (std::vector<TRefusedLine>{{.number = expected[119'499].first,
                                                            .fault = TLineFault::UnclosedQuote}}));
    }
}

TEST_F(ListReaderTest, AFileThatCannotBeReadSaysWhy) {
    // Gives the error's code, or 0 when the reading succeeds. An exception of another type is not
    // caught and fails the test.
    const auto code = [](const std::string& path) {
        try {
            ReadListFile(path);
        } catch (const EInOutError& error) {
            return error.Code();
        }
        return 0;
    };
    EXPECT_EQ(code((folder_ / "missing.csv").string()), EInOutError::kFileNotFound);
    EXPECT_EQ(code(folder_.string()), EInOutError::kAccessDenied);
    // These four bytes are the signature a zip file starts with, but no archive follows them.
    EXPECT_EQ(code(Write("broken.xlsx", "PK\x03\x04 not really a zip")),
              EInOutError::kUnknownFormat);
    // A whole zip, but with no sheet in it.
    const std::string noSheet = (folder_ / "nosheet.xlsx").string();
    // Needs python3 on the machine. The assertion stops the test if the script fails, so that the
    // code checked next is about an archive that was really made.
    ASSERT_EQ(std::system(("python3 -c \"import zipfile; zipfile.ZipFile('" + noSheet +
                           "', 'w').writestr('xl/workbook.xml', '<workbook/>')\"")
                              .c_str()),
              0);
    EXPECT_EQ(code(noSheet), EInOutError::kUnknownFormat);
}

}  // namespace

namespace {

// Stops the work at its first report, as the user's "Отмена" does.
class TStoppingProgress : public TProgress {
public:
    void Report(std::uint64_t, std::uint64_t) override { throw ECancelled(); }
};

TEST_F(ListReaderTest, TheUsersStopEndsTheReadingAndTheCount) {
    std::string text;
    // The list has to be long enough for both the reading and the taking to report at least once,
    // as the stop can only come out of a report.
    for (int line = 0; line < 40'000; ++line) {
        text += "m;c;n" + std::to_string(line) + ";77\r\n";
    }
    TStoppingProgress stop;
    const std::string path = Write("long.csv", text);
    EXPECT_THROW(ReadListFile(path, &stop), ECancelled);
    // Read again without a progress, since the stopped reading returned no list and TakeList needs
    // a whole one to be stopped in its turn.
    const TListFile list = ReadListFile(path);
    EXPECT_EQ(list.Lines(), 40'000u);
    EXPECT_THROW(TakeList(list, GuessShape(list, Captions()), Torvel(), &stop), ECancelled);
}

}  // namespace
