#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FilesTestSupport.h"
#include "files/Files.h"
#include "files/Progress.h"

namespace {

using TFilesFormat = TWorkFolder;

std::unique_ptr<Torvel> Open(const std::string& baza) {
    WriteBytes(kBaseFileName, baza);
    TBaseFile base{kBaseFileName};
    TTypeFile types;
    std::unique_ptr<Torvel> registry;
    OpenTypeFile(types);
    ImportBaseFile(base, types);
    LoadTypeFile(types, registry);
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
    WriteBytes(kTypeFileName, "old records");
    TTypeFile types;
    OpenTypeFile(types);
    EXPECT_EQ(types.name, "typefile");
    EXPECT_EQ(ReadBytes(kTypeFileName), "");
}

TEST_F(TFilesFormat, ImportWritesTheRecordsOfTheFixtures) {
    for (const std::string fixture : {"import", "byte26", "cr_only"}) {
        SCOPED_TRACE(fixture);
        Open(Fixture(fixture + ".baza.txt"));
        EXPECT_EQ(ReadBytes(kTypeFileName), Fixture(fixture + ".typefile"));
    }
}

TEST_F(TFilesFormat, LoadNormalisesTheImportedValuesAgain) {
    const auto registry = Open(Fixture("import.baza.txt"));
    ASSERT_EQ(registry->Count(), 12);
    EXPECT_EQ(Values(*registry, 0),
              (std::vector<std::string>{Cp("ВАЗ-2107"), Cp("Белый"), Cp("А123ВС"), "77", "2008",
                                        Cp("Иванов"), Cp("Иван"), Cp("Ул. Ленина 5")}));
    EXPECT_EQ(Values(*registry, 3), std::vector<std::string>(8));
    EXPECT_EQ(Values(*registry, 9), (std::vector<std::string>{"X", "Y", "", "", "", "", "", "Z"}));
}

TEST_F(TFilesFormat, OpenCutsEveryFieldToItsCapacity) {
    const auto registry = Open(Fixture("import.baza.txt"));
    ASSERT_GE(registry->Count(), 9);
    const std::vector<std::size_t> capacity{20, 20, 10, 10, 10, 40, 40, 100};
    const std::vector<std::string> values = Values(*registry, 8);
    for (int f = 0; f < kFieldCount; ++f) {
        EXPECT_EQ(values[f].size(), capacity[f]) << "field " << f;
    }
    EXPECT_EQ(values[1], Cp("Ц") + Repeat(Cp("ц"), 19));
}

TEST_F(TFilesFormat, EmptyBazaGivesEmptyTypefileAndRegistry) {
    const auto registry = Open("");
    EXPECT_EQ(registry->Count(), 0);
    EXPECT_EQ(ReadBytes(kTypeFileName), "");
}

TEST_F(TFilesFormat, LoadIgnoresATrailingPartShorterThanARecord) {
    WriteBytes(kTypeFileName, Fixture("partial.typefile"));
    TTypeFile types{kTypeFileName};
    std::unique_ptr<Torvel> registry;
    LoadTypeFile(types, registry);
    ASSERT_EQ(registry->Count(), 3);
    EXPECT_EQ(Values(*registry, 2), (std::vector<std::string>{"M2", "Red", "N2", "77", "2000",
                                                              "Surname", "Name", "Street 2"}));
}

TEST_F(TFilesFormat, OpenTwiceReadsTheFileFromItsStartEachTime) {
    Open("a\nb\n");
    EXPECT_EQ(Open("a\nb\n")->Count(), 2);
}

Torvel SavedEntries() {
    Torvel registry;
    registry.Add(Repeat(Cp("М"), 25), Cp("Синий"), Cp("А001АА"), "77", "2019",
                 Cp("Ф") + Repeat(Cp("ф"), 44), Cp("Пётр"),
                 Cp("Ул. Мира 1, Кв. 2 X") + std::string(99, 'x'));
    registry.Add("", "", "", "", "", "", "", "");
    registry.Add("GAZ", "Green", "K9", " 50", "2001", "Orlov", "Ivan", "Two  Blanks");
    return registry;
}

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

TEST_F(TFilesFormat, SaveThenOpenGivesBackTheSameEntries) {
    Torvel saved;
    saved.Add(Cp("ВАЗ-2107"), Cp("Белый"), Cp("А123ВС"), "77", "2008", Cp("Иванов"), Cp("Иван"),
              Cp("Ул. Ленина 5, Кв. 1"));
    saved.Add("", "", "", "", "", "", "", "");
    saved.Add("AUDI", "", "X1", "", "1999", "", Cp("Ёлкин"), "");
    saved.Add("", "", "", "", "", "", "", Cp("Только Адрес"));
    TBaseFile base{kBaseFileName};
    TTypeFile types{kTypeFileName};
    SaveBaseFiles(base, types, saved);

    const auto opened = Open(ReadBytes(kBaseFileName));
    ASSERT_EQ(opened->Count(), saved.Count());
    for (std::int32_t i = 0; i < saved.Count(); ++i) {
        EXPECT_EQ(Values(*opened, i), Values(saved, i)) << "entry " << i;
    }
}

class TRecordingProgress : public TProgress {
public:
    void Report(std::uint64_t done, std::uint64_t total) override {
        EXPECT_LE(done, total);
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
    TRecordingProgress import;
    TRecordingProgress load;
    TRecordingProgress save;
    OpenTypeFile(types);
    ImportBaseFile(base, types, &import);
    LoadTypeFile(types, registry, &load);
    SaveBaseFiles(base, types, *registry, &save);

    const std::pair<std::uint64_t, std::uint64_t> bytesDone{baza.size(), baza.size()};
    const std::pair<std::uint64_t, std::uint64_t> entriesDone{70'000, 70'000};
    ASSERT_GE(import.reports.size(), 2u);
    EXPECT_EQ(import.reports.back(), bytesDone);
    ASSERT_GE(load.reports.size(), 2u);
    EXPECT_EQ(load.reports.back(), entriesDone);
    ASSERT_GE(save.reports.size(), 2u);
    EXPECT_EQ(save.reports.back(), entriesDone);
}

}  // namespace
