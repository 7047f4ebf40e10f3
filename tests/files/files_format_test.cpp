/*
 * Checks the two files byte for byte, and the register that is built from them. OpenBaseFiles
 * takes the text through the whole path: lines become records of 258 bytes in "typefile", and the
 * records become entries of a Torvel; SaveBaseFiles writes both files from a register. Expected
 * bytes come from fixtures or from a simple model kept in this file. The tests work on fixed names
 * in the fixture's folder, so each call of the helper Open replaces the text file left by the one
 * before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <string>

#include "FilesTestSupport.h"
#include "common/Cp1251Literal.h"
#include "files/BaseText.h"
#include "files/Files.h"
#include "files/TypeRecord.h"
#include "os/Progress.h"
#include "registry/CaseMap.h"

namespace {

using TFilesFormat = TWorkFolder;

// Puts the text on disk and runs the full opening, so a test can examine the returned register and
// also the "typefile" that the import has left.
std::unique_ptr<Torvel> Open(const std::string& baza) {
    WriteBytes(kBaseFileName, baza);
    TBaseFile base{kBaseFileName};
    TTypeFile types;
    std::unique_ptr<Torvel> registry;
    OpenBaseFiles(base, types, registry);
    return registry;
}

std::vector<std::string> Values(const Torvel& registry, std::int32_t index) {
    std::vector<std::string> values;
    for (int f = 0; f < kFieldCount; ++f) {
        values.push_back(registry.Get(index, static_cast<TField>(f)));
    }
    return values;
}

TEST_F(TFilesFormat, OpenTypeFileCreatesAnEmptyTypefile) {
    // Old content has to be there first, or the test could not tell emptying the file from merely
    // creating it.
    WriteBytes(kTypeFileName, "old records");
    TTypeFile types;
    OpenTypeFile(types);
    EXPECT_EQ(types.name, "typefile");
    EXPECT_EQ(ReadBytes(kTypeFileName), "");
}

TEST_F(TFilesFormat, ImportWritesTheRecordsOfTheFixtures) {
    for (const std::string fixture : {"import", "byte26", "cr_only"}) {
        SCOPED_TRACE(fixture);
        // The register is ignored here; what counts is the file written on the way to it.
        Open(Fixture(fixture + ".baza.txt"));
        EXPECT_EQ(ReadBytes(kTypeFileName), Fixture(fixture + ".typefile"));
    }
}

TEST_F(TFilesFormat, LoadNormalisesTheImportedValuesAgain) {
    const auto registry = Open(Fixture("import.baza.txt"));
    ASSERT_EQ(registry->Count(), 12);
    EXPECT_EQ(
        Values(*registry, 0),
        (std::vector<std::string>{"ВАЗ-2107"_cp1251, "Белый"_cp1251, "А123ВС"_cp1251, "77", "2008",
                                  "Иванов"_cp1251, "Иван"_cp1251, "Ул. Ленина 5"_cp1251}));
    // An entry without any text still counts as one and keeps its place among the others.
    EXPECT_EQ(Values(*registry, 3), std::vector<std::string>(8));
    EXPECT_EQ(Values(*registry, 9), (std::vector<std::string>{"X", "Y", "", "", "", "", "", "Z"}));
}

TEST_F(TFilesFormat, OpenCutsEveryFieldToItsCapacity) {
    const auto registry = Open(Fixture("import.baza.txt"));
    // Stops the test here if there are too few entries, because entry 8 is read below.
    ASSERT_GE(registry->Count(), 9);
    // The capacities add up to 250 bytes; with one length byte for each of the eight fields that
    // makes the record of 258.
    const std::vector<std::size_t> capacity{20, 20, 10, 10, 10, 40, 40, 100};
    const std::vector<std::string> values = Values(*registry, 8);
    for (int f = 0; f < kFieldCount; ++f) {
        EXPECT_EQ(values[f].size(), capacity[f]) << "field " << f;
    }
    EXPECT_EQ(values[1], "Ц"_cp1251 + Repeat("ц"_cp1251, 19));
}

TEST_F(TFilesFormat, EmptyBazaGivesEmptyTypefileAndRegistry) {
    const auto registry = Open("");
    EXPECT_EQ(registry->Count(), 0);
    EXPECT_EQ(ReadBytes(kTypeFileName), "");
}

TEST_F(TFilesFormat, LoadIgnoresATrailingPartShorterThanARecord) {
    WriteBytes(kTypeFileName, Fixture("partial.typefile"));
    // The name is given directly. OpenTypeFile would set it too, but would also empty the file
    // that the test has just written.
    TTypeFile types{kTypeFileName};
    std::unique_ptr<Torvel> registry;
    LoadTypeFile(types, registry);
    ASSERT_EQ(registry->Count(), 3);
    EXPECT_EQ(Values(*registry, 2), (std::vector<std::string>{"M2", "Red", "N2", "77", "2000",
                                                              "Surname", "Name", "Street 2"}));
}

TEST_F(TFilesFormat, OpenTwiceReadsTheFileFromItsStartEachTime) {
    Open("a\nb\n");
    // A second run that added to the first, or went on from where it stopped, would not give 2.
    EXPECT_EQ(Open("a\nb\n")->Count(), 2);
}

// The first entry has values longer than their fields: 25 bytes for 20, 45 for 40 and 118 for 100.
// The second is empty, and the third has blanks inside a value, which have to survive.
Torvel SavedEntries() {
    Torvel registry;
    registry.Add(Repeat("М"_cp1251, 25), "Синий"_cp1251, "А001АА"_cp1251, "77", "2019",
                 "Ф"_cp1251 + Repeat("ф"_cp1251, 44), "Пётр"_cp1251,
                 "Ул. Мира 1, Кв. 2 X"_cp1251 + std::string(99, 'x'));
    registry.Add("", "", "", "", "", "", "", "");
    registry.Add("GAZ", "Green", "K9", " 50", "2001", "Orlov", "Ivan", "Two  Blanks");
    return registry;
}

// A text line has no field widths, so it takes each value whole, while the record cuts it to the
// capacity. The two files of one save can therefore differ in content.
TEST_F(TFilesFormat, SaveWritesValuesWholeAndRecordsCut) {
    TBaseFile base{kBaseFileName};
    TTypeFile types{kTypeFileName};
    SaveBaseFiles(base, types, SavedEntries());
    EXPECT_EQ(ReadBytes(kBaseFileName), Fixture("saved.baza.txt"));
    EXPECT_EQ(ReadBytes(kTypeFileName), Fixture("saved.typefile"));
    EXPECT_EQ(FolderEntries(Folder()), (std::set<std::string>{"baza.txt", "typefile"}));
}

TEST_F(TFilesFormat, SaveOfAnEmptyRegistryWritesEmptyFiles) {
    WriteBytes(kBaseFileName, "old line\r\n");
    WriteBytes(kTypeFileName, std::string(258, 'r'));
    TBaseFile base{kBaseFileName};
    TTypeFile types{kTypeFileName};
    SaveBaseFiles(base, types, Torvel());
    EXPECT_EQ(ReadBytes(kBaseFileName), "");
    EXPECT_EQ(ReadBytes(kTypeFileName), "");
}

// This holds for values that already follow the register's rules, fit their fields and have no
// blank before the last field, since a blank there would be read back as a separator.
TEST_F(TFilesFormat, SaveThenOpenGivesBackTheSameEntries) {
    Torvel saved;
    saved.Add("ВАЗ-2107"_cp1251, "Белый"_cp1251, "А123ВС"_cp1251, "77", "2008", "Иванов"_cp1251,
              "Иван"_cp1251, "Ул. Ленина 5, Кв. 1"_cp1251);
    saved.Add("", "", "", "", "", "", "", "");
    saved.Add("AUDI", "", "X1", "", "1999", "", "Ёлкин"_cp1251, "");
    // Saved as seven blanks and the text; without those blanks the first word would land in the
    // first field when read back.
    saved.Add("", "", "", "", "", "", "", "Только Адрес"_cp1251);
    TBaseFile base{kBaseFileName};
    TTypeFile types{kTypeFileName};
    SaveBaseFiles(base, types, saved);

    // Writes the same text again and imports it, so the entries come from the text and not from
    // the "typefile" that the save made.
    const auto opened = Open(ReadBytes(kBaseFileName));
    ASSERT_EQ(opened->Count(), saved.Count());
    for (std::int32_t i = 0; i < saved.Count(); ++i) {
        EXPECT_EQ(Values(*opened, i), Values(saved, i)) << "entry " << i;
    }
}

// The filler carries over from record to record within one run, never from one run to the
// next.
TEST_F(TFilesFormat, EveryRunStartsFromAZeroedRecord) {
    // Eight words of 120 bytes each are longer than the largest capacity, 100, so this line fills
    // every field of the record and leaves no zeroed filler.
    const std::string longLine = Repeat(std::string(120, 'q') + " ", 7) + std::string(120, 'q');
    std::string expected(kRecordSize, '\0');
    // The last field starts at 157: a length byte of 2, then "Xy". The other bytes stay zero,
    // because the seven fields before it are empty.
    expected.replace(157, 3, "\x02Xy");

    Open(longLine);
    Open("xy");
    EXPECT_EQ(ReadBytes(kTypeFileName), expected) << "import";

    TBaseFile base{kBaseFileName};
    TTypeFile types{kTypeFileName};
    // The register returned by Open lives until the end of this statement, long enough for the
    // save to read it.
    SaveBaseFiles(base, types, *Open(longLine));
    Torvel shortEntry;
    shortEntry.Add("", "", "", "", "", "", "", "xy");
    SaveBaseFiles(base, types, shortEntry);
    EXPECT_EQ(ReadBytes(kTypeFileName), expected) << "save";
}

// Lines of random words over bytes that matter to the rules (0x00, 0xFF, letters of both
// cases, blanks in runs), some longer than any field; enough of them that "typefile" spans
// several blocks of the writer and of the load.
std::vector<std::string> RandomLines(std::mt19937& random, int count) {
    // The bytes 0x0A, 0x0D and 0x1A are left out because the reader treats them specially; with
    // them a random line would no longer be one line of the file. The length is given because the
    // literal starts with a NUL.
    static const std::string alphabet("\0\x01\tAz\xA8\xB8\xC0\xE0\xFF-.  ", 14);
    std::vector<std::string> lines;
    for (int n = 0; n < count; ++n) {
        std::string line;
        // About one line in eight may reach 399 bytes, enough to overrun fields; the others stay
        // below 60.
        const std::size_t length = random() % 8 == 0 ? random() % 400 : random() % 60;
        for (std::size_t i = 0; i < length; ++i) {
            line += alphabet[random() % alphabet.size()];
        }
        lines.push_back(line);
    }
    return lines;
}

// A record as the rules build it: one buffer, zeroed once, each field given its cut length
// byte and that many bytes, nothing else touched.
void FillRecord(std::string& record, const TValueViews& values) {
    // Each offset is the one before plus its capacity and one length byte, as in 21 = 0 + 20 + 1.
    // Written out as numbers, the model does not follow a change of the program's own tables.
    const std::size_t offsets[] = {0, 21, 42, 53, 64, 75, 116, 157};
    const std::size_t capacities[] = {20, 20, 10, 10, 10, 40, 40, 100};
    for (int f = 0; f < kFieldCount; ++f) {
        const std::size_t length = std::min(values[f].size(), capacities[f]);
        record[offsets[f]] = static_cast<char>(length);
        record.replace(offsets[f] + 1, length, values[f].substr(0, length));
    }
}

TEST_F(TFilesFormat, ImportAndLoadOfALargeRandomFileFollowTheRecordRules) {
    std::mt19937 random(73);
    const std::vector<std::string> lines = RandomLines(random, 9000);
    std::string baza;
    std::string expectedRecords;
    // Declared outside the loop on purpose: bytes of a longer earlier value remain behind a
    // shorter one, and the expected file must contain them.
    std::string record(258, '\0');
    Torvel expected;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        baza += lines[i];
        // The last line gets no break, and the others mix both kinds, so all three endings occur
        // in one file.
        if (i + 1 < lines.size()) {
            baza += i % 3 == 0 ? "\n" : "\r\n";
        }
        std::array<std::string, kFieldCount> imported;
        TValueViews views = SplitLine(lines[i]);
        for (int f = 0; f < kFieldCount; ++f) {
            const std::string value(views[f]);
            imported[f] = f < 3 ? UpperCase(value) : f < 5 ? value : CapitalizeWords(value);
        }
        for (int f = 0; f < kFieldCount; ++f) {
            // From here on the views refer to the changed copies, which live until the end of this
            // round, after the record has been filled.
            views[f] = imported[f];
        }
        FillRecord(record, views);
        expectedRecords += record;
        // The model adds what the record holds after the cut, not the full values, because the
        // load sees nothing else.
        expected.Add(RecordValues(record.data()));
    }

    const auto registry = Open(baza);
    ASSERT_EQ(ReadBytes(kTypeFileName), expectedRecords);
    // A wrong count ends the test before the loop asks for entries that do not exist.
    ASSERT_EQ(registry->Count(), expected.Count());
    for (std::int32_t i = 0; i < expected.Count(); ++i) {
        ASSERT_EQ(Values(*registry, i), Values(expected, i)) << "entry " << i;
    }
}

TEST_F(TFilesFormat, LoadReadsRecordsAcrossItsBlocksAndCutsOverLongLengths) {
    // Record 4096 opens the second block of the load. Length bytes of 255 in every field of
    // the records around that boundary; a part record at the end.
    std::mt19937 random(89);
    const std::size_t count = 2 * 4096 + 3;
    // Two full blocks, three more records and 100 bytes that are too few for a record and must not
    // become an entry.
    std::string bytes(count * kRecordSize + 100, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>('A' + random() % 26);
    }
    for (std::size_t r = 0; r < count; ++r) {
        for (int f = 0; f < kFieldCount; ++f) {
            // The last record of the first block, the first of the second, and the last whole
            // record before the part at the end.
            const bool overLong = r == 4095 || r == 4096 || r == count - 1;
            bytes[r * kRecordSize + kFieldOffset[f]] =
                static_cast<char>(overLong ? 255 : random() % (kFieldCapacity[f] + 1));
        }
    }
    WriteBytes(kTypeFileName, bytes);
    TTypeFile types{kTypeFileName};
    std::unique_ptr<Torvel> registry;
    LoadTypeFile(types, registry);

    ASSERT_EQ(registry->Count(), static_cast<std::int32_t>(count));
    for (std::size_t r = 0; r < count; ++r) {
        for (int f = 0; f < kFieldCount; ++f) {
            const std::size_t at = r * kRecordSize + kFieldOffset[f];
            // Read as unsigned, so 255 stays 255 and is then cut to the capacity: 20 for the first
            // field, 100 for the last.
            const std::size_t length =
                std::min<std::size_t>(static_cast<unsigned char>(bytes[at]), kFieldCapacity[f]);
            const auto field = static_cast<TField>(f);
            ASSERT_EQ(registry->Get(static_cast<std::int32_t>(r), field),
                      NormalizeValue(field, bytes.substr(at + 1, length)))
                << "record " << r << ", field " << f;
        }
    }
}

class TRecordingProgress : public TProgress {
public:
    void Report(std::uint64_t done, std::uint64_t total) override {
        EXPECT_LE(done, total);
        // The amount done may stay the same between two reports but must not fall, so one recorder
        // can serve one piece of work only.
        if (!reports.empty()) {
            EXPECT_GE(done, reports.back().first);
        }
        reports.emplace_back(done, total);
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
};

TEST_F(TFilesFormat, LongWorkReportsProgressUpToItsTotal) {
    std::string baza;
    for (int i = 0; i < 70'000; ++i) {
        baza += "m c n r t s f a\r\n";
    }
    WriteBytes(kBaseFileName, baza);
    TBaseFile base{kBaseFileName};
    TTypeFile types;
    std::unique_ptr<Torvel> registry;
    // Each step counts from its own start, and a shared recorder would take the return to a low
    // number for an error.
    TRecordingProgress import;
    TRecordingProgress load;
    TRecordingProgress save;
    OpenTypeFile(types);
    ImportBaseFile(base, types, &import);
    LoadTypeFile(types, registry, &load);
    SaveBaseFiles(base, types, *registry, &save);

    // The import counts bytes of text, here 70,000 lines of 17 bytes or 1,190,000, while the load
    // and the save count entries.
    const std::pair<std::uint64_t, std::uint64_t> bytesDone{baza.size(), baza.size()};
    const std::pair<std::uint64_t, std::uint64_t> entriesDone{70'000, 70'000};
    // Two reports mean at least one before the final one. The check also protects the call of
    // back(), which needs a vector that is not empty.
    ASSERT_GE(import.reports.size(), 2u);
    EXPECT_EQ(import.reports.back(), bytesDone);
    ASSERT_GE(load.reports.size(), 2u);
    EXPECT_EQ(load.reports.back(), entriesDone);
    ASSERT_GE(save.reports.size(), 2u);
    EXPECT_EQ(save.reports.back(), entriesDone);
}

}  // namespace
