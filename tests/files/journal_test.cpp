// The change journal: its bytes, how it is read back after a crash, how it is written, and
// what Open finds under its name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "FilesTestSupport.h"
#include "common/BaseIdentityOnDisk.h"
#include "common/Cp1251Literal.h"
#include "files/InOutError.h"
#include "files/Journal.h"
#include "files/JournalFormat.h"
#include "files/SysCalls.h"
#include "registry/AutoArray.h"
#include "registry/Change.h"

namespace {

namespace fs = std::filesystem;

const TBaseIdentity kFixtureBase{.size = 1234,
                                 .modifiedSeconds = 1700000000,
                                 .modifiedNanoseconds = 123456789,
                                 .hash = 0x0123456789ABCDEFULL};

// The changes the fixture journal.bin holds, in order.
std::vector<TChange> FixtureChanges() {
    return {TChange::Add({Cp1251("зил-130"), "", Cp1251("м222но"), "78", "2011", Cp1251("абрамов"),
                          Cp1251("олег"), Cp1251("ул. садовая, 2")}),
            TChange::Edit(2, {"FORD", Cp1251("чёрный"), Cp1251("В456ОР"), "50", "2010",
                              Cp1251("Петров"), Cp1251("павел"), Cp1251("Ул. Мира 1")}),
            TChange::Delete(1), TChange::Sort(4)};
}

// Where each record of the fixture ends.
std::vector<std::size_t> RecordEnds(const std::vector<TChange>& changes) {
    std::vector<std::size_t> ends;
    std::size_t at = kJournalHeaderSize;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        at += EncodeJournalRecord(changes[i], i).size();
        ends.push_back(at);
    }
    return ends;
}

std::string Journal(const TBaseIdentity& base, const std::vector<TChange>& changes) {
    std::string bytes = EncodeJournalHeader(base);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        bytes += EncodeJournalRecord(changes[i], i);
    }
    return bytes;
}

std::string Entries(const Torvel& base) {
    std::string all;
    for (std::int32_t i = 0; i < base.Count(); ++i) {
        std::string row;
        base.RowText(i, row);
        all += row + "|";
    }
    return all;
}

Torvel ThreeEntries() {
    Torvel base;
    base.Add(Cp1251("ваз"), Cp1251("белый"), Cp1251("а1"), "77", "2008", Cp1251("иванов"),
             Cp1251("иван"), Cp1251("ул. ленина 5"));
    base.Add(Cp1251("газ"), Cp1251("синий"), Cp1251("б2"), "50", "2007", Cp1251("петров"),
             Cp1251("пётр"), Cp1251("ул. мира 1"));
    base.Add(Cp1251("уаз"), Cp1251("хаки"), Cp1251("в3"), "40", "2009", Cp1251("сидоров"),
             Cp1251("олег"), Cp1251("пр. мира 9"));
    return base;
}

}  // namespace

// ---- the bytes

TEST(JournalFormat, WritesTheFixtureByteForByte) {
    EXPECT_EQ(Journal(kFixtureBase, FixtureChanges()), Fixture("journal.bin"));
}

TEST(JournalFormat, ReadsTheFixtureBack) {
    const std::string bytes = Fixture("journal.bin");
    const auto contents = ParseJournal(bytes);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->base, kFixtureBase);
    EXPECT_EQ(contents->changes, FixtureChanges());
    EXPECT_EQ(contents->validBytes, bytes.size());
}

TEST(JournalFormat, TornJournalKeepsTheWholeRecordsBeforeTheTear) {
    const std::string bytes = Fixture("journal.bin");
    const std::vector<TChange> changes = FixtureChanges();
    const std::vector<std::size_t> ends = RecordEnds(changes);
    for (std::size_t cut = kJournalHeaderSize; cut <= bytes.size(); ++cut) {
        const auto contents = ParseJournal(std::string_view(bytes).substr(0, cut));
        ASSERT_TRUE(contents) << "cut at " << cut;
        std::size_t whole = 0;
        while (whole < ends.size() && ends[whole] <= cut) {
            ++whole;
        }
        EXPECT_EQ(contents->changes, std::vector<TChange>(changes.begin(), changes.begin() + whole))
            << "cut at " << cut;
        EXPECT_EQ(contents->validBytes, whole == 0 ? kJournalHeaderSize : ends[whole - 1]);
    }
}

TEST(JournalFormat, AnyChangedByteEndsTheJournalAtItsRecord) {
    const std::string bytes = Fixture("journal.bin");
    const std::vector<TChange> changes = FixtureChanges();
    const std::vector<std::size_t> ends = RecordEnds(changes);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::string spoiled = bytes;
        spoiled[at] = static_cast<char>(spoiled[at] ^ 0x20);
        const auto contents = ParseJournal(spoiled);
        if (at < kJournalHeaderSize) {
            EXPECT_FALSE(contents) << "header byte " << at;
            continue;
        }
        ASSERT_TRUE(contents);
        std::size_t before = 0;
        while (ends[before] <= at) {
            ++before;
        }
        EXPECT_EQ(contents->changes,
                  std::vector<TChange>(changes.begin(), changes.begin() + before))
            << "byte " << at;
    }
}

TEST(JournalFormat, RecordsOutOfTheirPlaceAreNotTaken) {
    const std::vector<TChange> changes = FixtureChanges();
    // The second record written where the first belongs: a leftover of an earlier journal.
    const std::string bytes = EncodeJournalHeader(kFixtureBase) +
                              EncodeJournalRecord(changes[1], 1) +
                              EncodeJournalRecord(changes[0], 0);
    const auto contents = ParseJournal(bytes);
    ASSERT_TRUE(contents);
    EXPECT_TRUE(contents->changes.empty());
    EXPECT_EQ(contents->validBytes, kJournalHeaderSize);
}

TEST(JournalFormat, ARecordThatDoesNotDecodeEndsTheJournal) {
    // Each payload carries the right checksum for its place but cannot be a change.
    const auto raw = [](std::string_view payload, std::uint64_t ordinal) {
        std::string position;
        std::string head;
        for (int i = 0; i < 8; ++i) {
            position += static_cast<char>((ordinal >> (8 * i)) & 0xFF);
        }
        const std::uint32_t crc = Crc32c(payload, Crc32c(position));
        for (const std::uint32_t number : {static_cast<std::uint32_t>(payload.size()), crc}) {
            for (int i = 0; i < 4; ++i) {
                head += static_cast<char>((number >> (8 * i)) & 0xFF);
            }
        }
        return head + std::string(payload);
    };
    const auto journal = [&](std::string_view payload) {
        return EncodeJournalHeader(kFixtureBase) + EncodeJournalRecord(TChange::Sort(1), 0) +
               raw(payload, 1) + EncodeJournalRecord(TChange::Sort(2), 2);
    };
    const auto good = ParseJournal(journal(std::string_view("\x04\x03\0\0\0", 5)));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->changes,
              (std::vector<TChange>{TChange::Sort(1), TChange::Sort(3), TChange::Sort(2)}));

    for (const std::string_view payload : {
             std::string_view("\x09\0\0\0\0", 5),                  // no such kind
             std::string_view("\x00\0\0\0\0", 5),                  // no such kind either
             std::string_view("\x03\0\0", 3),                      // number cut short
             std::string_view("\x03\0\0\0\0\0", 6),                // a byte too many
             std::string_view("\x01\0\0\0\0\xff\xff\xff\x7f", 9),  // value past the end
             std::string_view(),                                   // nothing at all
         }) {
        const auto contents = ParseJournal(journal(payload));
        ASSERT_TRUE(contents);
        EXPECT_EQ(contents->changes, std::vector<TChange>{TChange::Sort(1)});
    }
}

TEST(JournalFormat, ForeignBytesAreNoJournal) {
    const std::string good = Fixture("journal.bin");
    for (const std::string& bytes :
         {std::string(), std::string("ORVELJ1\n"), good.substr(0, kJournalHeaderSize - 1),
          Cp1251("ВАЗ-2107 Белый А123ВС 77 2008 Иванов Иван Ул. Ленина 5\r\n"),
          std::string(4096, '\0')}) {
        EXPECT_FALSE(ParseJournal(bytes)) << bytes.size() << " bytes";
    }
}

// ---- replay

TEST(ApplyChange, MakesEachChangeAsItsCommandDoes) {
    Torvel expected = ThreeEntries();
    Torvel replayed = ThreeEntries();

    expected.Add(Cp1251("зил"), "", Cp1251("м2"), "78", "2011", Cp1251("абрамов"), Cp1251("олег"),
                 Cp1251("ул. садовая"));
    ApplyChange(replayed, TChange::Add({Cp1251("зил"), "", Cp1251("м2"), "78", "2011",
                                        Cp1251("абрамов"), Cp1251("олег"), Cp1251("ул. садовая")}));
    EXPECT_EQ(Entries(replayed), Entries(expected));

    // The Edit window writes all eight values through the property writes.
    expected.SetModel(1, Cp1251("форд"));
    expected.SetColor(1, Cp1251("чёрный"));
    expected.SetName(1, Cp1251("павел"));
    ApplyChange(replayed,
                TChange::Edit(1, {Cp1251("форд"), Cp1251("чёрный"), expected.GetNumber(1),
                                  expected.GetRegion(1), expected.GetTex(1), expected.GetSurname(1),
                                  Cp1251("павел"), expected.GetAdress(1)}));
    EXPECT_EQ(Entries(replayed), Entries(expected));

    expected.Delete(1);
    ApplyChange(replayed, TChange::Delete(1));
    EXPECT_EQ(Entries(replayed), Entries(expected));

    expected.SortBy(4);
    ApplyChange(replayed, TChange::Sort(4));
    EXPECT_EQ(Entries(replayed), Entries(expected));
    EXPECT_EQ(replayed.GetModel(0), Cp1251("ЗИЛ"));
}

TEST(ApplyChange, PositionsOutsideTheRegisterChangeNothing) {
    const std::string before = Entries(ThreeEntries());
    for (const TChange& change :
         {TChange::Edit(3, {"a", "b", "c", "d", "e", "f", "g", "h"}),
          TChange::Edit(-1, {"a", "b", "c", "d", "e", "f", "g", "h"}), TChange::Delete(0),
          TChange::Delete(4), TChange::Delete(-7), TChange::Sort(0), TChange::Sort(99)}) {
        Torvel base = ThreeEntries();
        ApplyChange(base, change);
        EXPECT_EQ(Entries(base), before);
    }
}

// ---- the identity of "baza.txt"

TEST(ContentHash, SameBytesInAnyPiecesGiveTheSameHash) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) {
        bytes += static_cast<char>(i * 7 + i / 13);
    }
    const std::uint64_t whole = TContentHash::Of(bytes);
    for (std::size_t piece : {1U, 5U, 31U, 32U, 33U, 100U}) {
        TContentHash hash;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            hash.Update(std::string_view(bytes).substr(at, piece));
        }
        EXPECT_EQ(hash.Final(), whole) << "pieces of " << piece;
    }
    std::string changed = bytes;
    for (std::size_t at : {0U, 31U, 500U, 999U}) {
        changed[at] = static_cast<char>(changed[at] ^ 1);
        EXPECT_NE(TContentHash::Of(changed), whole) << "byte " << at;
        changed[at] = bytes[at];
    }
    EXPECT_NE(TContentHash::Of(bytes + '\0'), whole);
    EXPECT_NE(TContentHash::Of(""), TContentHash::Of(std::string(1, '\0')));
}

// The identity of "baza.txt" that Open and Save keep comes from the bytes they read or write,
// never from a read of its own: it must be exactly the identity of the file on disk.
class BaseIdentityTest : public TWorkFolder {
protected:
    TBaseIdentity Opened(const std::string& name = kBaseFileName) {
        base_ = TBaseFile{name};
        OpenRegister(base_, types_, registry_);
        return base_.Identity().value();
    }

    TBaseFile base_;
    TTypeFile types_;
    std::unique_ptr<Torvel> registry_;
};

TEST_F(BaseIdentityTest, TellsAChangedFileFromTheOneItWas) {
    WriteBytes("baza.txt", "ABC 1\r\nDEF 2\r\n");
    const TBaseIdentity first = Opened();
    EXPECT_EQ(first.size, 14U);
    EXPECT_EQ(Opened(), first);

    // The same size and the same time, one byte different.
    struct stat info {};
    ASSERT_EQ(::stat("baza.txt", &info), 0);
    WriteBytes("baza.txt", "ABC 1\r\nDEF 3\r\n");
    const timespec times[2] = {info.st_atim, info.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, "baza.txt", times, 0), 0);
    const TBaseIdentity second = Opened();
    EXPECT_EQ(second.modifiedSeconds, first.modifiedSeconds);
    EXPECT_EQ(second.modifiedNanoseconds, first.modifiedNanoseconds);
    EXPECT_NE(second.hash, first.hash);

    // The same bytes written again later.
    const timespec later[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT},
                               {.tv_sec = info.st_mtim.tv_sec + 60, .tv_nsec = 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, "baza.txt", later, 0), 0);
    EXPECT_NE(Opened(), second);
    EXPECT_EQ(Opened().hash, second.hash);

    EXPECT_THROW(Opened("missing.txt"), EInOutError);
}

TEST_F(BaseIdentityTest, OpenKnowsTheFileByEveryByteOfIt) {
    const std::string longLine(600'000, 'A');  // longer than a block of the import
    const struct {
        const char* name;
        std::string bytes;
        std::int32_t entries;
    } cases[] = {
        {"plain", "ABC 1\r\nDEF 2\r\n", 2},
        {"byte 26 ends the data, bytes after it",
         "ABC 1\r\n\x1A"
         "DEF 2\r\nGHI 3",
         1},
        {"byte 26 twice inside a line",
         "ABC 1\x1A\x1A"
         "DEF\r\nGHI 3\r\n",
         1},
        {"byte 26, then blocks of bytes", "ABC 1\r\n\x1A" + Repeat("DEF 2\r\n", 200'000), 1},
        {"no final line break", "ABC 1\r\nDEF 2", 2},
        {"a line longer than a block", longLine + "\r\nDEF 2", 2},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("baza.txt", c.bytes);
        EXPECT_EQ(Opened(), BaseIdentityOnDisk("baza.txt"));
        EXPECT_EQ(registry_->Count(), c.entries);
    }
}

TEST_F(BaseIdentityTest, SaveKnowsTheFileByWhatItWrote) {
    WriteBytes("baza.txt",
               "abc red 1 2 3 ivanov ivan street\r\n\x1A"
               "tail");
    const TBaseIdentity opened = Opened();
    registry_->Add({"def", "blue", "2", "3", "4", "petrov", "petr", "road"});
    SaveBaseFiles(base_, types_, *registry_);
    const TBaseIdentity saved = base_.Identity().value();
    EXPECT_EQ(saved, BaseIdentityOnDisk("baza.txt"));
    EXPECT_NE(saved.hash, opened.hash);

    SaveBaseFiles(base_, types_, Torvel());
    EXPECT_EQ(base_.Identity().value(), BaseIdentityOnDisk("baza.txt"));
    EXPECT_EQ(base_.Identity()->size, 0U);
}

// ---- what Open finds under the journal's name

class FindJournalTest : public TWorkFolder {
protected:
    const std::string path_ = JournalName("baza.txt");
};

TEST(JournalName, StandsBesideTheRegister) {
    EXPECT_EQ(JournalName("baza.txt"), ".baza.txt.journal");
    EXPECT_EQ(JournalName("/data/office/baza.txt"), "/data/office/.baza.txt.journal");
}

TEST_F(FindJournalTest, ClassifiesWhateverLiesThere) {
    using TState = TFoundJournal::TState;
    const std::string journal = Journal(kFixtureBase, FixtureChanges());
    struct Case {
        const char* name;
        std::function<void()> make;
        TState state;
        std::size_t changes;
    };
    const std::vector<Case> cases{
        {"nothing", [] {}, TState::Missing, 0},
        {"empty file", [&] { WriteBytes(path_, ""); }, TState::Empty, 0},
        {"header alone", [&] { WriteBytes(path_, Journal(kFixtureBase, {})); }, TState::Readable,
         0},
        {"journal", [&] { WriteBytes(path_, journal); }, TState::Readable, 4},
        {"torn journal", [&] { WriteBytes(path_, journal.substr(0, journal.size() - 3)); },
         TState::Readable, 3},
        {"torn header", [&] { WriteBytes(path_, journal.substr(0, 20)); }, TState::Unusable, 0},
        {"someone's text", [&] { WriteBytes(path_, "notes\n"); }, TState::Unusable, 0},
        {"folder", [&] { fs::create_directory(path_); }, TState::Unusable, 0},
        {"link to a journal",
         [&] {
             WriteBytes("elsewhere", journal);
             fs::create_symlink("elsewhere", path_);
         },
         TState::Unusable, 0},
        {"dangling link", [&] { fs::create_symlink("nowhere", path_); }, TState::Unusable, 0},
        {"pipe", [&] { ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0); }, TState::Unusable, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(path_);
        c.make();
        const TFoundJournal found = FindJournal(path_);  // a pipe must not block here
        EXPECT_EQ(found.state, c.state);
        EXPECT_EQ(found.contents.changes.size(), c.changes);
        if (c.state == TState::Readable) {
            EXPECT_EQ(found.contents.base, kFixtureBase);
            EXPECT_LE(std::abs(found.changedAt - std::time(nullptr)), 5);
        }
    }
    EXPECT_EQ(ReadBytes("elsewhere"), journal);
}

// A journal the user may not read (root may read any file, so the refusal is staged).
TEST_F(FindJournalTest, AJournalThatMayNotBeReadIsUnusable) {
    struct TDenied : TSysCalls {
        int Open(const char*, int, mode_t) override {
            errno = EACCES;
            return -1;
        }
    } denied;
    WriteBytes(path_, Journal(kFixtureBase, FixtureChanges()));
    TSysCallsOverride use(denied);
    EXPECT_EQ(FindJournal(path_).state, TFoundJournal::TState::Unusable);
}

TEST_F(FindJournalTest, SetAsideUnderADatedNameOfItsOwn) {
    std::tm local{};
    const std::time_t when = 1700000000;
    ASSERT_NE(::localtime_r(&when, &local), nullptr);
    char dated[32];
    std::strftime(dated, sizeof dated, ".%Y%m%d-%H%M%S", &local);

    WriteBytes(path_, "first");
    EXPECT_EQ(SetJournalAside(path_, when), path_ + dated);
    WriteBytes(path_, "second");
    EXPECT_EQ(SetJournalAside(path_, when), path_ + dated + "-2");
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_EQ(ReadBytes(path_ + dated), "first");
    EXPECT_EQ(ReadBytes(path_ + dated + "-2"), "second");

    // A link is moved itself; what it points to stays where it is, untouched.
    WriteBytes("target", "keep");
    fs::create_symlink("target", path_);
    const std::string aside = SetJournalAside(path_, when);
    EXPECT_TRUE(fs::is_symlink(aside));
    EXPECT_EQ(ReadBytes("target"), "keep");
}

// ---- writing

class JournalWriterTest : public TWorkFolder {
protected:
    std::vector<TChange> ReadBack() {
        const TFoundJournal found = FindJournal(path_);
        EXPECT_EQ(found.state, TFoundJournal::TState::Readable);
        EXPECT_EQ(found.contents.validBytes, fs::file_size(path_));
        return found.contents.changes;
    }

    const std::string path_ = JournalName("baza.txt");
};

TEST_F(JournalWriterTest, WritesNothingWhileOff) {
    TJournal journal(path_);
    journal.Append(TChange::Sort(1));
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_TRUE(FolderEntries(Folder()).empty());
}

TEST_F(JournalWriterTest, FirstChangeMakesTheFileAndEachChangeIsThereAtOnce) {
    TJournal journal(path_);
    journal.Begin(kFixtureBase);
    EXPECT_FALSE(fs::exists(path_));
    const std::vector<TChange> changes = FixtureChanges();
    for (std::size_t i = 0; i < changes.size(); ++i) {
        journal.Append(changes[i]);
        EXPECT_EQ(ReadBack(), std::vector<TChange>(changes.begin(), changes.begin() + i + 1));
    }
    EXPECT_EQ(ReadBytes(path_), Fixture("journal.bin"));
    EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(FolderEntries(Folder()), std::set<std::string>{path_});
}

TEST_F(JournalWriterTest, BeginStartsANewJournalWithTheNextChange) {
    TJournal journal(path_);
    journal.Begin(kFixtureBase);
    journal.Append(TChange::Sort(1));
    TBaseIdentity saved = kFixtureBase;
    saved.hash += 1;
    journal.Begin(saved);
    EXPECT_EQ(ReadBack(), std::vector<TChange>{TChange::Sort(1)});  // left as it was
    journal.Append(TChange::Delete(2));
    EXPECT_EQ(ReadBack(), std::vector<TChange>{TChange::Delete(2)});
    EXPECT_EQ(FindJournal(path_).contents.base, saved);
}

TEST_F(JournalWriterTest, ContinuesAFoundJournalAfterItsWholeRecords) {
    const std::string bytes = Fixture("journal.bin");
    WriteBytes(path_, bytes.substr(0, bytes.size() - 2));  // the Sort record torn
    const TFoundJournal found = FindJournal(path_);
    ASSERT_EQ(found.contents.changes.size(), 3U);

    TJournal journal(path_);
    journal.Continue(kFixtureBase, found.contents);
    journal.Append(TChange::Sort(4));
    EXPECT_EQ(ReadBytes(path_), bytes);
}

// Real system calls, except that every call of one kind fails.
class TFailingCalls : public TSysCalls {
public:
    std::string failing;
    ssize_t Write(int fd, const void* b, std::size_t n) override {
        if (failing.starts_with("write")) {
            // Half the record reaches the file before the disk is full.
            TSysCalls::Write(fd, b, n / 2);
            errno = ENOSPC;
            return -1;
        }
        return TSysCalls::Write(fd, b, n);
    }
    int Fdatasync(int fd) override {
        return failing == "fdatasync" ? (errno = EIO, -1) : TSysCalls::Fdatasync(fd);
    }
    int Ftruncate(int fd, off_t length) override {
        return failing == "write+ftruncate" ? (errno = EIO, -1) : TSysCalls::Ftruncate(fd, length);
    }
};

TEST_F(JournalWriterTest, AFailedAppendLeavesTheJournalAsItWas) {
    for (const std::string kind : {"write", "fdatasync"}) {
        SCOPED_TRACE(kind);
        fs::remove(path_);
        TJournal journal(path_);
        journal.Begin(kFixtureBase);
        journal.Append(TChange::Sort(1));
        const std::string before = ReadBytes(path_);

        TFailingCalls calls;
        calls.failing = kind;
        {
            TSysCallsOverride use(calls);
            EXPECT_THROW(journal.Append(TChange::Delete(1)), EInOutError);
        }
        EXPECT_EQ(ReadBytes(path_), before);
        journal.Append(TChange::Sort(2));
        EXPECT_EQ(ReadBack(), (std::vector<TChange>{TChange::Sort(1), TChange::Sort(2)}));
    }
}

TEST_F(JournalWriterTest, AJournalThatCannotBeMendedStopsAtItsSoundPart) {
    TJournal journal(path_);
    journal.Begin(kFixtureBase);
    journal.Append(TChange::Sort(1));
    TFailingCalls calls;
    calls.failing = "write+ftruncate";
    {
        TSysCallsOverride use(calls);
        EXPECT_THROW(journal.Append(TChange::Delete(1)), EInOutError);
    }
    EXPECT_FALSE(journal.On());
    journal.Append(TChange::Sort(3));  // off: written nowhere
    EXPECT_EQ(FindJournal(path_).contents.changes, std::vector<TChange>{TChange::Sort(1)});
}

TEST_F(JournalWriterTest, AJournalThatCannotBeMadeRefusesTheChangeUntilItCan) {
    fs::create_directory(path_ + ".new");  // in the way of the new file
    TJournal journal(path_);
    journal.Begin(kFixtureBase);
    EXPECT_THROW(journal.Append(TChange::Sort(1)), EInOutError);
    EXPECT_FALSE(fs::exists(path_));
    fs::remove(path_ + ".new");
    journal.Append(TChange::Sort(2));
    EXPECT_EQ(ReadBack(), std::vector<TChange>{TChange::Sort(2)});
}
