// The dated copies a Save keeps of the "baza.txt" it replaces: their names, what they hold,
// which of them are kept, and a Save that cannot keep one.
#include "files/Backups.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "FilesTestSupport.h"
#include "common/FullShelf.h"
#include "os/FileIdentity.h"
#include "os/Paths.h"
#include "os/SysCalls.h"

namespace {

constexpr std::time_t kDay = 24 * 60 * 60;
// 2026-03-01 09:00:00 UTC.
constexpr std::time_t kFirstMorning = 1772355600;

// A register of `count` entries whose models say which Save wrote it.
std::unique_ptr<Torvel> RegisterOf(int count, int save) {
    auto registry = std::make_unique<Torvel>();
    for (int i = 0; i < count; ++i) {
        registry->Add("VAZ" + std::to_string(save), "White", "A" + std::to_string(i), "77", "2008",
                      "Ivanov", "Ivan", "Lenina 5");
    }
    return registry;
}

// The file's modification time, to the second.
void SetModified(const std::string& path, std::time_t when) {
    const timespec times[2] = {{.tv_sec = when, .tv_nsec = 0}, {.tv_sec = when, .tv_nsec = 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// 2026-03-01 08:00:00 UTC: when the register of the office folder was first written.
constexpr std::time_t kFirstWritten = kFirstMorning - 60 * 60;

// Saves the register of an office folder, not the working one, each Save at a moment the test
// sets: the file it writes is dated then.
class TBackupFolder : public TWorkFolder {
protected:
    void SetUp() override {
        TWorkFolder::SetUp();
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        office_ = (Folder() / "office").string();
        std::filesystem::create_directory(office_);
        base_.name = InFolder(office_, kBaseFileName);
        WriteBytes(base_.name, "");
        SetModified(base_.name, kFirstWritten);
        OpenBaseFiles(base_, types_, registry_);
    }

    // Saves a register of `count` entries at `now`; the copy's problem, empty when kept.
    std::string SaveAt(std::time_t now, int count, int save) {
        const TBackupShelf shelf(base_.name);
        const auto registry = RegisterOf(count, save);
        std::string problem = SaveBaseFiles(base_, types_, *registry, nullptr, &shelf);
        SetModified(base_.name, now);
        base_.seen = IdentityOf(base_.name);
        return problem;
    }

    std::vector<std::string> ShelfNames() const {
        std::vector<std::string> names;
        for (const TBackup& copy : TBackupShelf(base_.name).List()) {
            names.push_back(BaseNameOf(copy.path));
        }
        return names;
    }

    std::string office_;
    TBaseFile base_;
    TTypeFile types_;
    std::unique_ptr<Torvel> registry_;
};

// Each copy is named, and listed, by when its contents were saved: the time of the Save that
// wrote them, not of the one that replaced them.
TEST_F(TBackupFolder, EachSaveKeepsTheFileItReplacesByteForByteUnderItsDateAndCount) {
    ASSERT_EQ(SaveAt(kFirstMorning, 3, 1), "");
    const std::string first = ReadBytes(base_.name);
    ASSERT_EQ(SaveAt(kFirstMorning + 75, 5, 2), "");
    EXPECT_EQ(ShelfNames(), (std::vector<std::string>{"baza-2026-03-01-09-00-00-3.txt",
                                                      "baza-2026-03-01-08-00-00-0.txt"}));
    EXPECT_EQ(ReadBytes(office_ + "/.orvel-backups/baza-2026-03-01-09-00-00-3.txt"), first);
    EXPECT_EQ(ReadBytes(office_ + "/.orvel-backups/baza-2026-03-01-08-00-00-0.txt"), "");
    const std::vector<TBackup> listed = TBackupShelf(base_.name).List();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].date + " " + listed[0].time, "2026-03-01 09:00:00");
    EXPECT_EQ(listed[0].entries, 3);
    EXPECT_EQ(listed[1].date + " " + listed[1].time, "2026-03-01 08:00:00");
    // The files of the register are the new ones, and nothing else is left beside them.
    EXPECT_EQ(FolderEntries(office_),
              (std::set<std::string>{"baza.txt", "typefile", ".orvel-backups"}));
    EXPECT_EQ(FolderEntries(Folder()), (std::set<std::string>{"office"}));
}

TEST_F(TBackupFolder, CopiesWithinOneSecondGetFurtherNames) {
    for (int save = 1; save <= 3; ++save) {
        ASSERT_EQ(SaveAt(kFirstMorning, 1, save), "");
    }
    EXPECT_EQ(ShelfNames(), (std::vector<std::string>{"baza-2026-03-01-09-00-00-1-2.txt",
                                                      "baza-2026-03-01-09-00-00-1.txt",
                                                      "baza-2026-03-01-08-00-00-0.txt"}));
}

// One Save on each of nine days, then 25 on the tenth: the last 20 copies stay, and the newest
// of each of the last seven days with a Save; the three oldest days and the four oldest copies
// of the tenth day go.
TEST_F(TBackupFolder, KeepsTheLastTwentyAndOnePerDayOfTheLastSevenDays) {
    int save = 0;
    for (int day = 0; day < 9; ++day) {
        ASSERT_EQ(SaveAt(kFirstMorning + day * kDay, save, save), "");
        ++save;
    }
    for (int minute = 0; minute < 25; ++minute) {
        ASSERT_EQ(SaveAt(kFirstMorning + 9 * kDay + minute * 60, save, save), "");
        ++save;
    }
    std::vector<std::string> expected;
    for (int minute = 23; minute >= 4; --minute) {  // the files of the Saves before the last
        char name[64];
        std::snprintf(name, sizeof name, "baza-2026-03-10-09-%02d-00-%d.txt", minute, 9 + minute);
        expected.push_back(name);
    }
    for (int day = 9; day >= 4; --day) {  // the file each day's Save wrote
        char name[64];
        std::snprintf(name, sizeof name, "baza-2026-03-%02d-09-00-00-%d.txt", day, day - 1);
        expected.push_back(name);
    }
    EXPECT_EQ(ShelfNames(), expected);
    EXPECT_EQ(ShelfNames().size(), 26u);
}

TEST(KeptCopies, TwentyNewestAndTheNewestOfSevenDays) {
    std::vector<TBackup> copies;
    for (int i = 0; i < 22; ++i) {
        copies.push_back({.path = {},
                          .date = "2026-03-10",
                          .time = "10:00:00",
                          .entries = 0,
                          .sequence = 22 - i});
    }
    for (int day = 9; day >= 1; --day) {
        for (const char* time : {"18:00:00", "08:00:00"}) {
            copies.push_back({.path = {},
                              .date = "2026-03-0" + std::to_string(day),
                              .time = time,
                              .entries = 0,
                              .sequence = 0});
        }
    }
    const std::vector<bool> kept = KeptCopies(copies);
    std::vector<std::string> keptNames;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (kept[i]) {
            keptNames.push_back(copies[i].date + " " + copies[i].time);
        }
    }
    std::vector<std::string> expected(20, "2026-03-10 10:00:00");
    for (int day = 9; day >= 4; --day) {
        expected.push_back("2026-03-0" + std::to_string(day) + " 18:00:00");
    }
    EXPECT_EQ(keptNames, expected);
}

// The disk fills up just as the copy is to be made: the shelf cannot be made, or the copy
// cannot be named in it. The Save goes on: both files new and whole, nothing left behind.
class TBackupOnFullDisk : public TBackupFolder, public testing::WithParamInterface<bool> {};

TEST_P(TBackupOnFullDisk, TheSaveSucceedsAndSaysWhyNoCopyWasKept) {
    const bool shelfExists = GetParam();
    if (shelfExists) {
        std::filesystem::create_directory(office_ + "/.orvel-backups");
    }
    const auto registry = RegisterOf(4, 7);
    TBaseFile expectedBase{(Folder() / "expected.txt").string()};
    TTypeFile expectedTypes{(Folder() / "expected.type").string()};
    SaveBaseFiles(expectedBase, expectedTypes, *registry);

    TFullShelf full;
    std::string problem;
    {
        TSysCallsOverride calls(full);
        problem = SaveAt(kFirstMorning, 4, 7);
    }
    EXPECT_EQ(problem, "Disk full");
    EXPECT_EQ(ReadBytes(base_.name), ReadBytes(expectedBase.name));
    EXPECT_EQ(ReadBytes(office_ + "/typefile"), ReadBytes(expectedTypes.name));
    EXPECT_TRUE(ShelfNames().empty());
    std::set<std::string> expectedFolder{"baza.txt", "typefile"};
    if (shelfExists) {
        expectedFolder.insert(".orvel-backups");
    }
    EXPECT_EQ(FolderEntries(office_), expectedFolder);
    // The next Save, with room again, keeps its copy.
    EXPECT_EQ(SaveAt(kFirstMorning + 60, 4, 8), "");
    EXPECT_EQ(ShelfNames(), std::vector<std::string>{"baza-2026-03-01-09-00-00-4.txt"});
}

INSTANTIATE_TEST_SUITE_P(Shelf, TBackupOnFullDisk, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "ShelfThere" : "ShelfToBeMade";
                         });

// Where the system cannot swap the names, the old file gets its second name before the new
// one takes its place.
class TNoExchange : public TSysCalls {
public:
    int Exchange(const char*, const char*) override {
        errno = EINVAL;
        return -1;
    }
};

TEST_F(TBackupFolder, KeepsTheCopyWhereNamesCannotBeSwapped) {
    ASSERT_EQ(SaveAt(kFirstMorning, 2, 1), "");
    const std::string before = ReadBytes(base_.name);
    TNoExchange calls;
    TSysCallsOverride override(calls);
    ASSERT_EQ(SaveAt(kFirstMorning + 1, 3, 2), "");
    EXPECT_EQ(ReadBytes(office_ + "/.orvel-backups/baza-2026-03-01-09-00-00-2.txt"), before);
    EXPECT_EQ(FolderEntries(office_),
              (std::set<std::string>{"baza.txt", "typefile", ".orvel-backups"}));
}

// The old "baza.txt" cannot be looked at just before its copy is named (the first stat once
// the new files are written fails): that costs the copy, not the Save.
class TStatFailsAfterWriting : public TSysCalls {
public:
    int Fsync(int fd) override {
        written_ = true;
        return TSysCalls::Fsync(fd);
    }
    int Stat(const char* path, struct stat* info) override {
        if (written_ && !failed_ && std::string_view(path).ends_with("/baza.txt")) {
            failed_ = true;
            errno = EIO;
            return -1;
        }
        return TSysCalls::Stat(path, info);
    }

private:
    bool written_ = false;
    bool failed_ = false;
};

TEST_F(TBackupFolder, AFailedLookAtTheOldFileCostsOnlyTheCopy) {
    ASSERT_EQ(SaveAt(kFirstMorning, 2, 1), "");
    std::string problem;
    {
        TStatFailsAfterWriting calls;
        TSysCallsOverride override(calls);
        problem = SaveAt(kFirstMorning + 60, 3, 2);
    }
    EXPECT_EQ(problem, "I/O error 5");
    EXPECT_EQ(ReadBytes(base_.name).substr(0, 4), "VAZ2");
    EXPECT_EQ(ShelfNames(), std::vector<std::string>{"baza-2026-03-01-08-00-00-0.txt"});
    EXPECT_EQ(FolderEntries(office_),
              (std::set<std::string>{"baza.txt", "typefile", ".orvel-backups"}));
}

// A shelf that is a link leads elsewhere: refused, and nothing is written where it leads.
TEST_F(TBackupFolder, AShelfThatIsALinkIsRefused) {
    std::filesystem::create_directory(Folder() / "elsewhere");
    std::filesystem::create_directory_symlink(Folder() / "elsewhere", office_ + "/.orvel-backups");
    EXPECT_EQ(SaveAt(kFirstMorning, 1, 1), "File access denied");
    EXPECT_TRUE(FolderEntries(Folder() / "elsewhere").empty());
    EXPECT_EQ(ReadBytes(base_.name).substr(0, 4), "VAZ1");
}

// Another program changed "baza.txt" since it was read: its copy counts the lines it holds.
TEST_F(TBackupFolder, CountsTheEntriesOfAFileChangedMeanwhile) {
    WriteBytes(base_.name, "a b c d e f g h\r\n\r\nlast line without a break");
    SetModified(base_.name, kFirstMorning);
    ASSERT_EQ(SaveAt(kFirstMorning + 60, 1, 1), "");
    EXPECT_EQ(ShelfNames(), std::vector<std::string>{"baza-2026-03-01-09-00-00-3.txt"});
}

}  // namespace
