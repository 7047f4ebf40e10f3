/*
 * Writes small registers out as CSV and as workbooks and checks what a reader gets back. The
 * fixture fills a fresh temporary folder and four awkward entries for each test. A test picks rows
 * from them, runs a writer, then compares exact bytes or passes the file to a Python script, which
 * prints the cells as hex. Expected renders the same table in that same form, so the two texts can
 * be compared directly. Other tests stop or fail the writer midway and look at which files remain
 * in the folder.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "export/CsvWriter.h"
#include "export/ShownRows.h"
#include "export/XlsxWriter.h"
#include "os/InOutError.h"
#include "os/Progress.h"
#include "os/SysCalls.h"
#include "registry/AutoArray.h"

namespace {

namespace fs = std::filesystem;

class TQuietProgress : public TProgress {
public:
    void Report(std::uint64_t, std::uint64_t) override {}
};

// Stops the work at its first report, as the user's "Отмена" does.
class TStoppingProgress : public TProgress {
public:
    // The exception leaves through the writer, so the tests see how it cleans up when it is
    // stopped midway. They rely on at least one report being made even for a table of four
    // entries.
    void Report(std::uint64_t, std::uint64_t) override { throw ECancelled(); }
};

// Writes fail as on a full disk.
class TFullDisk : public TSysCalls {
public:
    ssize_t Write(int, const void*, std::size_t) override {
        // The errno is set before the -1 is returned, as the real write does, because the reason
        // of the failure is taken from there.
        errno = ENOSPC;
        return -1;
    }
};

// Two lowercase digits a byte, so line breaks, quotes and bytes outside ASCII can be compared and
// printed on one line: "77" becomes 3737.
std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        // Where char is signed, a byte such as 0xC8 is negative, and shifting it would give an
        // index before the start of digits. As unsigned it gives 12 and 8, hence "c8".
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string ReadBytes(const fs::path& path) {
    // Binary mode keeps CR LF pairs as they are. A file that cannot be opened reads as an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the command through the shell and returns what it printed. An exit status other than 0
// fails the test and shows that output.
std::string ReadBack(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    char buffer[4096];
    // Appends by the count read, not up to a terminator, so zero bytes would survive. The loop
    // ends when fread returns 0.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out.append(buffer, got);
    }
    EXPECT_EQ(::pclose(pipe), 0) << command << "\n" << out;
    return out;
}

// Every byte from the blank to 0xFF, the code page's whole printable range, spread over
// the eight fields up to their capacities.
std::vector<std::string> WholeRange() {
    std::string all;
    // The counter is an int because a char could never pass 0xFF, and the loop would not end.
    for (int b = 0x20; b <= 0xFF; ++b) {
        all += static_cast<char>(b);
    }
    // The sizes add up to 224, the number of bytes from 0x20 to 0xFF, so each byte lands in
    // exactly one value. The year gets ten bytes here and so counts as text.
    const std::size_t sizes[] = {20, 20, 10, 10, 10, 40, 40, 74};
    std::vector<std::string> values;
    std::size_t at = 0;
    for (std::size_t size : sizes) {
        values.push_back(all.substr(at, size));
        at += size;
    }
    return values;
}

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X letters, so this has to be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/orvel-export-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
        // Separators, quotes, line breaks and a tab; a plate with a leading zero; a year.
        Add({"A;B", "C,D", "0123", "\"77\"", "2005", "\xC8\xE2\xE0\xED\xEE\xE2", "a\r\nb\tc",
             "\"\xF3\xEB. \xCB\xE5\xED\xE8\xED\xE0\", \xE4. 1; \xEA\xE2. 2"});
        Add(WholeRange());
        // The longest values, of the widest letter; a year with a leading zero stays text.
        Add({std::string(20, '\xD8'), std::string(20, '\xD9'), std::string(10, '0'),
             std::string(10, '9'), "0099", std::string(40, '\xC6'), std::string(40, '\xDE'),
             std::string(100, '\xDF')});
        // Entry 3 needs no quoting at all. The tests refer to the entries by index, 0 to 3, in the
        // order they are added here.
        Add({"Vaz", "Red", "A001AA", "77", "1999", "Smith", "John", "Street"});
    }
    void TearDown() override { fs::remove_all(folder_); }

    void Add(const std::vector<std::string>& values) {
        // The views refer to the caller's strings, which stay alive until AddNormal has returned.
        TValueViews views;
        for (int i = 0; i < kFieldCount; ++i) {
            views[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(i)];
        }
        base_.AddNormal(views);
    }

    // The titles are in Windows-1251 like the values; 0xB9 is the numero sign, which a UTF-8
    // export turns into E2 84 96.
    TExportTable Table(const TShownRows& shown) const {
        return {
            base_,
            shown,
            {"\xB9", "Model", "Color", "Number", "Region", "Year", "Surname", "Name", "Address"}};
    }

    // What a reader must find: the title row, then the entries shown, each cell as the hex of
    // its bytes, marked as text or (in a workbook) as a number.
    static std::string Expected(const TExportTable& table, bool typed) {
        std::ostringstream out;
        auto line = [&out, typed](const TRowCells& cells, bool titles) {
            for (std::size_t column = 0; column < cells.size(); ++column) {
                // Column 0 is the row's number and column 5 the year. With typed set, "2005" is
                // marked n, while "0099" is marked s because a number would lose its zeros. Titles
                // are text in either case.
                const bool number =
                    typed && !titles &&
                    (column == 0 || (column == 5 && cells[5].size() == 4 && cells[5][0] != '0'));
                out << (column ? " " : "") << (number ? "n:" : "s:") << Hex(cells[column]);
            }
            out << '\n';
        };
        line(table.Titles(), true);
        // One buffer serves for the number of each row, as a row is printed before the next is
        // fetched.
        std::array<char, 16> number;
        for (std::int64_t row = 0; row < table.Count(); ++row) {
            line(table.Row(row, number), false);
        }
        return out.str();
    }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    fs::path folder_;
    Torvel base_;
    TQuietProgress quiet_;
};

TEST_F(ExportTest, CsvIsByteForByteWithBomQuotesAndCrlf) {
    const TShownRows shown = TShownRows::Entries({0}, "");
    const std::string path = Path("one.csv");
    // The default options stand for UTF-8 with a byte order mark and the semicolon, as the
    // expected bytes show. A quote inside a value is doubled and the whole value enclosed, so "77"
    // with its quotes takes three quotes on either side. The line break inside a value is kept,
    // and 0123 keeps its zero without quotes.
    WriteCsv(Table(shown), path, {}, quiet_);
    EXPECT_EQ(
        ReadBytes(path),
        "\xEF\xBB\xBF\xE2\x84\x96;Model;Color;Number;Region;Year;Surname;Name;Address\r\n"
        "1;\"A;B\";\"C,D\";0123;\"\"\"77\"\"\";2005;"
        "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2;"
        "\"a\r\nb\tc\";\"\"\"\xD1\x83\xD0\xBB. \xD0\x9B\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xBD\xD0\xB0"
        "\"\", \xD0\xB4. 1; \xD0\xBA\xD0\xB2. 2\"\r\n");
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The encoding is the name Python knows it by, passed on to the reader script.
struct TCsvCase {
    const char* name;
    TCsvOptions options;
    const char* encoding;
};

class CsvReadBack : public ExportTest, public ::testing::WithParamInterface<TCsvCase> {};

TEST_P(CsvReadBack, PythonsCsvReadsTheShownRowsInTheirOrder) {
    const TCsvCase& c = GetParam();
    // Each entry appears once, in an order unlike the stored one, so a writer that ignored the
    // chosen order would fail.
    const TShownRows shown = TShownRows::Entries({2, 0, 3, 1}, "");
    const std::string path = Path("rows.csv");
    WriteCsv(Table(shown), path, c.options, quiet_);
    // The separator stands in single quotes because the shell would take a bare semicolon as the
    // end of the command.
    EXPECT_EQ(ReadBack(std::string("/usr/bin/python3 ") + ORVEL_READER + " csv " + path + " " +
                       c.encoding + " '" + c.options.separator + "'"),
              Expected(Table(shown), false));
}

// Calc's import as it comes splits at both separators: the other one is quoted as well.
TEST_P(CsvReadBack, AReaderSplittingAtBothSeparatorsFindsTheSameCells) {
    const TCsvCase& c = GetParam();
    const TShownRows shown = TShownRows::Entries({2, 0, 3, 1}, "");
    const std::string path = Path("rows.csv");
    WriteCsv(Table(shown), path, c.options, quiet_);
    // In a semicolon file the value C,D must be quoted too, or this reader would find an extra
    // cell in its row. The same holds for A;B in a comma file.
    EXPECT_EQ(ReadBack(std::string("/usr/bin/python3 ") + ORVEL_READER + " csv " + path + " " +
                       c.encoding + " both"),
              Expected(Table(shown), false));
}

// Both encodings with both separators: four cases, each run through the two tests above.
INSTANTIATE_TEST_SUITE_P(
    Options, CsvReadBack,
    ::testing::Values(TCsvCase{"Utf8Semicolon", {TByteEncoding::Utf8WithBom, ';'}, "utf-8"},
                      TCsvCase{"Utf8Comma", {TByteEncoding::Utf8WithBom, ','}, "utf-8"},
                      TCsvCase{"Cp1251Semicolon", {TByteEncoding::Windows1251, ';'}, "cp1251"},
                      TCsvCase{"Cp1251Comma", {TByteEncoding::Windows1251, ','}, "cp1251"}),
    [](const auto& info) { return std::string(info.param.name); });

// LibreOffice Calc's import as it comes: comma and semicolon both separate, quotes enclose.
TEST_F(ExportTest, CalcImportsNineColumnsWithEitherSeparatorTicked) {
    const char* const soffice = "/usr/bin/soffice";
    // A machine without LibreOffice skips this test instead of failing it.
    if (::access(soffice, X_OK) != 0) {
        GTEST_SKIP() << soffice << " is not installed: LibreOffice's reading is not checked";
    }
    const TShownRows shown = TShownRows::Entries({0, 3}, "");
    WriteCsv(Table(shown), Path("rows.csv"), {}, quiet_);
    // The profile lies in the test's folder, so the run does not touch the user's own and is
    // removed afterwards. In the import filter 44/59 are the codes of comma and semicolon and 34
    // that of the quote. Calc writes what it understood as a CSV separated by tabs, code 9, into a
    // folder of its own, because the result has the same name as the source.
    ReadBack(std::string(soffice) + " -env:UserInstallation=file://" + Path("profile") +
             " --headless --infilter=CSV:44/59,34,76,1"
             " --convert-to 'csv:Text - txt - csv (StarCalc):9,34,76' --outdir " +
             Path("calc") + " " + Path("rows.csv") + " 2>&1");
    // Model, colour, region and address: the cells that hold separators and quotes.
    std::string expected;
    std::array<char, 16> number;
    const TExportTable table = Table(shown);
    // Both rows are given the same number buffer, which does no harm since column 0 is not
    // compared. The leading 9 is the count of columns: an unquoted separator would raise it.
    for (const TRowCells& cells : {table.Titles(), table.Row(0, number), table.Row(1, number)}) {
        expected += "9 " + Hex(cells[1]) + " " + Hex(cells[2]) + " " + Hex(cells[4]) + " " +
                    Hex(cells[8]) + "\n";
    }
    EXPECT_EQ(ReadBack(std::string("/usr/bin/python3 ") + ORVEL_READER + " cells " +
                       Path("calc/rows.csv") + " 1 2 4 8"),
              expected);
}

TEST_F(ExportTest, OpenpyxlReadsNumbersAsNumbersAndTheRestAsText) {
    const TShownRows shown = TShownRows::AllEntries("");
    const std::string path = Path("rows.xlsx");
    WriteXlsx(Table(shown), path, quiet_);
    // The line breaks inside a value come back as they went in.
    EXPECT_EQ(ReadBack(std::string("/usr/bin/python3 ") + ORVEL_READER + " xlsx " + path),
              "sheet " + Hex("Записи") + "\n" + Expected(Table(shown), true) +
                  "frozen A2 bold True False\n");
}

TEST_F(ExportTest, SheetsAreNamedAndSplitAtTheRowLimit) {
    // Each sheet spends one of its kSheetRows rows on the titles, so it holds kSheetRows - 1
    // entries. One entry more opens another sheet, and an empty table still gets one. Three full
    // sheets and one entry make four.
    EXPECT_EQ(XlsxSheetCount(0), 1);
    EXPECT_EQ(XlsxSheetCount(kSheetRows - 1), 1);
    EXPECT_EQ(XlsxSheetCount(kSheetRows), 2);
    EXPECT_EQ(XlsxSheetCount(3 * (kSheetRows - 1) + 1), 4);
    // A sheet that stands alone has the plain name; the second of three has its number added.
    EXPECT_EQ(XlsxSheetName(1, 1), "Записи");
    EXPECT_EQ(XlsxSheetName(2, 3), "Записи 2");
}

TEST_F(ExportTest, CancelLeavesNoNewFileAndTheOldOneAsItWas) {
    const TShownRows shown = TShownRows::AllEntries("");
    TStoppingProgress stop;
    EXPECT_THROW(WriteCsv(Table(shown), Path("new.csv"), {}, stop), ECancelled);
    EXPECT_THROW(WriteXlsx(Table(shown), Path("new.xlsx"), stop), ECancelled);
    // The temporary stream is closed at the end of this statement, so "old" is on disk before the
    // export starts.
    std::ofstream(Path("old.csv")) << "old";
    EXPECT_THROW(WriteCsv(Table(shown), Path("old.csv"), {}, stop), ECancelled);
    EXPECT_EQ(ReadBytes(Path("old.csv")), "old");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder_)) {
        left.push_back(entry.path().filename().string());
    }
    // The whole listing is compared, so a leftover temporary file would fail the test just as a
    // new.csv would.
    EXPECT_EQ(left, std::vector<std::string>{"old.csv"});
}

// What a killed export left goes at the next export into that folder, to whatever name; the
// file of an export still being written (locked) and files of other kinds stay.
TEST_F(ExportTest, TheNextExportRemovesWhatAKilledOneLeft) {
    const TShownRows shown = TShownRows::AllEntries("");
    std::ofstream(Path(".killed.csv.exporting")) << "half";
    std::ofstream(Path(".busy.xlsx.exporting")) << "being written";
    std::ofstream(Path(".baza.txt.saving")) << "a Save's";
    // flock ties the lock to this opening of the file, so the writer's own attempt is refused even
    // though it runs in the same process. The descriptor has to stay open until the export is
    // done.
    const int busy = ::open(Path(".busy.xlsx.exporting").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(busy, LOCK_EX | LOCK_NB), 0);
    // The name rows.csv matches neither leftover, so the cleaning cannot depend on the name being
    // exported.
    WriteCsv(Table(shown), Path("rows.csv"), {}, quiet_);
    ::close(busy);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder_)) {
        left.insert(entry.path().filename().string());
    }
    // Only the unlocked .exporting file is gone. The .saving file stays although nobody holds a
    // lock on it.
    EXPECT_EQ(left,
              (std::set<std::string>{".busy.xlsx.exporting", ".baza.txt.saving", "rows.csv"}));
}

TEST_F(ExportTest, FailuresCarryTheSystemsReasonAndLeaveNoFile) {
    const TShownRows shown = TShownRows::AllEntries("");
    {
        // The block limits the full disk to this first part; the missing folder below has to be
        // met through the real system calls.
        TFullDisk full;
        TSysCallsOverride use(full);
        try {
            WriteCsv(Table(shown), Path("full.csv"), {}, quiet_);
            // Reached only when the writer returns normally, which would mean the failed write
            // went unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.Code(), EInOutError::kDiskFull);
            EXPECT_STREQ(error.what(), "Disk full");
        }
    }
    for (const char* name : {"missing/rows.csv", "missing/rows.xlsx"}) {
        try {
            if (std::string(name).ends_with(".csv")) {
                WriteCsv(Table(shown), Path(name), {}, quiet_);
            } else {
                WriteXlsx(Table(shown), Path(name), quiet_);
            }
            ADD_FAILURE() << "no error for " << name;
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.Code(), EInOutError::kInvalidFilename) << name;
        }
    }
    // Covers both parts: neither the full disk nor the missing folder may leave anything behind,
    // under a final or a temporary name.
    EXPECT_TRUE(fs::is_empty(folder_));
}

// Rows of any named columns, held as texts: a summary's value, count and share.
class TTextRows : public TExportRows {
public:
    TTextRows(std::vector<std::string> titles, std::vector<std::vector<std::string>> rows)
        : titles_(std::move(titles)), rows_(std::move(rows)) {}

    int Columns() const override { return static_cast<int>(titles_.size()); }
    std::int64_t Count() const override { return static_cast<std::int64_t>(rows_.size()); }
    void Titles(TRowBuffer& into) const override {
        // assign replaces what the buffer held, so one buffer can be reused from row to row.
        into.cells.assign(titles_.begin(), titles_.end());
    }
    void Row(std::int64_t row, TRowBuffer& into) const override {
        const auto& cells = rows_[static_cast<std::size_t>(row)];
        into.cells.assign(cells.begin(), cells.end());
    }
    // This only allows numbers in the column; the content still decides for each cell, as "4" and
    // "012" show below.
    bool NumberColumn(int column) const override { return column == 1; }
    double TypicalWidth(int) const override { return 1; }
    std::string SheetName() const override { return "Сводка"; }

private:
    std::vector<std::string> titles_;
    std::vector<std::vector<std::string>> rows_;
};

TEST(ExportOfNamedColumns, CsvAndWorkbookHoldTheColumnsGivenAndTheirNumbers) {
    char name[] = "/tmp/orvel-export-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    const fs::path folder = name;
    // "Value", "Count", "Share" and a value of the register's own bytes; a share with a comma.
    const TTextRows rows({"\xC7\xED\xE0\xF7\xE5\xED\xE8\xE5", "Count", "Share"},
                         {{"\xC2\xC0\xC7", "4", "57,1 %"}, {"0123", "012", "1 %"}});
    TQuietProgress quiet;
    WriteCsv(rows, (folder / "rows.csv").string(), {TByteEncoding::Windows1251, ';'}, quiet);
    // Windows-1251 output has no byte order mark, and the register's bytes pass through unchanged.
    // The share 57,1 % is quoted for its comma although the separator is a semicolon.
    EXPECT_EQ(ReadBytes(folder / "rows.csv"),
              "\xC7\xED\xE0\xF7\xE5\xED\xE8\xE5;Count;Share\r\n"
              "\xC2\xC0\xC7;4;\"57,1 %\"\r\n0123;012;1 %\r\n");
    WriteXlsx(rows, (folder / "rows.xlsx").string(), quiet);
    // The count is a number where it reads back the same; a value of digits stays text.
    EXPECT_EQ(ReadBack(std::string("/usr/bin/python3 ") + ORVEL_READER + " xlsx " +
                       (folder / "rows.xlsx").string()),
              "sheet " + Hex("Сводка") + "\n" + "s:" + Hex("\xC7\xED\xE0\xF7\xE5\xED\xE8\xE5") +
                  " s:" + Hex("Count") + " s:" + Hex("Share") + "\n" + "s:" + Hex("\xC2\xC0\xC7") +
                  " n:" + Hex("4") + " s:" + Hex("57,1 %") + "\n" + "s:" + Hex("0123") +
                  " s:" + Hex("012") + " s:" + Hex("1 %") + "\n" + "frozen A2 bold True False\n");
    fs::remove_all(folder);
}

}  // namespace
