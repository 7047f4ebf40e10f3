// The change journal: its bytes, how it is read back after a crash, how it is written, and
// what Open finds under its name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
#include "files/Journal.h"
#include "files/JournalFormat.h"
#include "files/JournalOnDisk.h"
#include "os/InOutError.h"
#include "os/SysCalls.h"
#include "registry/AutoArray.h"
#include "registry/Change.h"

namespace {

namespace fs = std::filesystem;

// Encodes changes to a car register as journal bytes, parses them back whole and damaged, replays
// them, and drives the writer through staged failures. The format tests build journals with the
// helpers below and compare them with the stored fixture, so reader and writer are both pinned to
// fixed bytes. The later tests run inside a work folder, where a journal lies beside "baza.txt"
// and carries the identity of that file in its header. Order matters to the writer: Begin or
// Continue comes first, and Append then adds one record at a time.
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
            TChange::Delete(1), TChange::Sort(TSortKey::Surname)};
}

// The changes the fixture journal_undo.bin holds: those that take the commands' back.
std::vector<TChange> FixtureUndoChanges() {
    return {TChange::Insert(1, {Cp1251("ЗИЛ-130"), "", Cp1251("М222НО"), "78", "2011",
                                Cp1251("Абрамов"), Cp1251("Олег"), ""}),
            TChange::Put(0, {"FORD", "", "", " 50", "", "", "", ""}), TChange::Reorder({2, 0, 1}),
            TChange::Reorder({})};
}

// Where each record of the fixture ends.
std::vector<std::size_t> RecordEnds(const std::vector<TChange>& changes) {
    // Offsets are counted from the start of the file, so the first end is the header size plus the
    // first record, and the last one is the size of the whole journal.
    std::vector<std::size_t> ends;
    std::size_t at = kJournalHeaderSize;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // The ordinal goes into the record's checksum, so each record is encoded with its own
        // index even where just its size is wanted.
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

}  // namespace

// ---- the bytes

TEST(JournalFormat, WritesTheFixtureByteForByte) {
    // A round trip alone would still pass if encoder and parser changed together; comparing with
    // stored bytes catches a change of format that would make existing journals unreadable.
    EXPECT_EQ(Journal(kFixtureBase, FixtureChanges()), Fixture("journal.bin"));
}

TEST(JournalFormat, ReadsTheFixtureBack) {
    const std::string bytes = Fixture("journal.bin");
    const auto contents = ParseJournal(bytes);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->base, kFixtureBase);
    EXPECT_EQ(contents->changes, FixtureChanges());
    // validBytes is the length up to the end of the last whole record; for an undamaged journal
    // that is every byte.
    EXPECT_EQ(contents->validBytes, bytes.size());
}

TEST(JournalFormat, TheChangesThatTakeOthersBackByteForByte) {
    const std::string bytes = Fixture("journal_undo.bin");
    EXPECT_EQ(Journal(kFixtureBase, FixtureUndoChanges()), bytes);
    const auto contents = ParseJournal(bytes);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->changes, FixtureUndoChanges());
    EXPECT_FALSE(contents->Damaged());
}

// After a restore from a kept copy the journal's first record names the copy: its file name
// on the shelf and what tells its bytes; the changes follow it from ordinal 1 on.
TEST(JournalFormat, TheRestoreOfAKeptCopyByteForByte) {
    const TRestoredCopy copy{.name = "baza-2026-03-01-09-00-00-4.txt",
                             .size = 0x0102030405060708ULL,
                             .hash = 0x1122334455667788ULL};
    const std::string payload = std::string("\x80\0\0\0\0\x1e\0\0\0", 9) + copy.name +
                                "\x08\x07\x06\x05\x04\x03\x02\x01" +
                                "\x88\x77\x66\x55\x44\x33\x22\x11";
    const std::uint32_t crc = Crc32c(payload, Crc32c(std::string(8, '\0')));
    std::string record = std::string("\x37\0\0\0", 4);  // 55 bytes of payload
    for (int i = 0; i < 4; ++i) {
        record += static_cast<char>((crc >> (8 * i)) & 0xFF);
    }
    record += payload;
    EXPECT_EQ(EncodeJournalRestore(copy), record);

    const std::vector<TChange> changes{TChange::Delete(2), TChange::Sort(TSortKey::Model)};
    const std::string bytes = EncodeJournal(kFixtureBase, copy, changes);
    EXPECT_EQ(bytes, EncodeJournalHeader(kFixtureBase) + record +
                         EncodeJournalRecord(changes[0], 1) + EncodeJournalRecord(changes[1], 2));
    const auto contents = ParseJournal(bytes);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->restored, copy);
    EXPECT_EQ(contents->changes, changes);
    EXPECT_FALSE(contents->Damaged());

    // Damage after the restore keeps the restore and the changes before it.
    std::string spoilt = bytes;
    spoilt[bytes.size() - 2] ^= 0x01;
    const auto damaged = ParseJournal(spoilt);
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->restored, copy);
    EXPECT_EQ(damaged->changes, std::vector<TChange>{TChange::Delete(2)});
    EXPECT_EQ(damaged->unreadableRecords, 1u);
    // A restore anywhere but first is no change: the journal ends before it.
    const auto misplaced =
        ParseJournal(EncodeJournalHeader(kFixtureBase) + EncodeJournalRecord(changes[0], 0) +
                     EncodeJournalRestore(copy));
    ASSERT_TRUE(misplaced);
    EXPECT_FALSE(misplaced->restored);
    EXPECT_EQ(misplaced->changes, std::vector<TChange>{TChange::Delete(2)});
    EXPECT_TRUE(misplaced->Damaged());
}

// A Reorder is as long as the register: a damaged record before one of a million entries
// still leaves it found and counted.
TEST(JournalFormat, ALongReorderAfterTheDamageIsCounted) {
    std::vector<std::uint32_t> order(1'000'000);
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<std::uint32_t>(order.size() - 1 - i);
    }
    const std::vector<TChange> changes{TChange::Sort(TSortKey::Model), TChange::Delete(3),
                                       TChange::Reorder(order)};
    std::string bytes = Journal(kFixtureBase, changes);
    bytes[RecordEnds(changes)[0] + 9] ^= 0x20;  // the Delete's number
    const auto contents = ParseJournal(bytes);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->changes, std::vector<TChange>{TChange::Sort(TSortKey::Model)});
    EXPECT_EQ(contents->unreadableRecords, 2U);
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
        EXPECT_EQ(contents->unreadableRecords, contents->validBytes < cut ? 1U : 0U);
    }
}

TEST(JournalFormat, AnyChangedByteEndsTheJournalAtItsRecordAndCountsTheRest) {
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
        // The records after the spoilt one still read, and tell how many there were.
        EXPECT_EQ(contents->unreadableRecords, changes.size() - before) << "byte " << at;
    }
}

TEST(JournalFormat, RecordsOutOfTheirPlaceAreNotTaken) {
    const std::vector<TChange> changes = FixtureChanges();
    // The second record written where the first belongs: a leftover of an earlier journal.
    const std::string bytes = EncodeJournalHeader(kFixtureBase) +
                              EncodeJournalRecord(changes[1], 1) +
                              EncodeJournalRecord(changes[0], 0);
    // The record for ordinal 1 lies at place 0, so its checksum does not match there and parsing
    // stops at once; the record after it is never considered.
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
        return EncodeJournalHeader(kFixtureBase) +
               EncodeJournalRecord(TChange::Sort(TSortKey::Model), 0) + raw(payload, 1) +
               EncodeJournalRecord(TChange::Sort(TSortKey::Number), 2);
    };
    const auto good = ParseJournal(journal(std::string_view("\x04\x03\0\0\0", 5)));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->changes, (std::vector<TChange>{TChange::Sort(TSortKey::Model),
                                                   TChange::Sort(TSortKey::InspectionYear),
                                                   TChange::Sort(TSortKey::Number)}));

    for (const std::string_view payload : {
             std::string_view("\x0b\0\0\0\0", 5),                  // no such kind
             std::string_view("\x00\0\0\0\0", 5),                  // no such kind either
             std::string_view("\x03\0\0", 3),                      // number cut short
             std::string_view("\x03\0\0\0\0\0", 6),                // a byte too many
             std::string_view("\x01\0\0\0\0\xff\xff\xff\x7f", 9),  // value past the end
             std::string_view("\x07\x02\0\0\0\0\0\0\0", 9),        // order cut short
             std::string_view("\x07\xff\xff\xff\xff", 5),          // order of -1 entries
             std::string_view("\x08\x01\0\0\0", 5),                // an entry without values
             std::string_view("\x0a\xff\xff\xff\xff", 5),          // -1 entries put back
             std::string_view(),                                   // nothing at all
         }) {
        const auto contents = ParseJournal(journal(payload));
        ASSERT_TRUE(contents);
        EXPECT_EQ(contents->changes, std::vector<TChange>{TChange::Sort(TSortKey::Model)});
    }
}

TEST(JournalFormat, ForeignBytesAreNoJournal) {
    const std::string good = Fixture("journal.bin");
    // The third input is a good header without its last byte, the longest beginning of a journal
    // that must still be refused; the last two are longer texts of another kind.
    for (const std::string& bytes :
         {std::string(), std::string("ORVELJ1\n"), good.substr(0, kJournalHeaderSize - 1),
          Cp1251("ВАЗ-2107 Белый А123ВС 77 2008 Иванов Иван Ул. Ленина 5\r\n"),
          std::string(4096, '\0')}) {
        EXPECT_FALSE(ParseJournal(bytes)) << bytes.size() << " bytes";
    }
}

// ---- the identity of "baza.txt"

TEST(ContentHash, SameBytesInAnyPiecesGiveTheSameHash) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) {
        bytes += static_cast<char>(i * 7 + i / 13);
    }
    const std::uint64_t whole = TContentHash::Of(bytes);
    // Most of these sizes do not divide 1000, so the last piece is short: with 32 it starts at 992
    // and holds 8 bytes. Update must carry unfinished input from call to call for the hashes to
    // agree.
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
        // Puts the byte back, so that each pass compares a text that differs in exactly one place.
        changed[at] = bytes[at];
    }
    // The length has to count too: a zero byte at the end, or as the only content, must not hash
    // like its absence.
    EXPECT_NE(TContentHash::Of(bytes + '\0'), whole);
    EXPECT_NE(TContentHash::Of(""), TContentHash::Of(std::string(1, '\0')));
}

// The identity of "baza.txt" that Open and Save keep comes from the bytes they read or write,
// never from a read of its own: it must be exactly the identity of the file on disk.
class BaseIdentityTest : public TWorkFolder {
protected:
    // Starts from a new TBaseFile each time, so the identity returned can come only from this Open
    // and not from an earlier one. value() throws if Open left no identity.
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
    // Each line is five characters and a two-byte line break, 7 bytes, so two lines make 14.
    EXPECT_EQ(first.size, 14U);
    EXPECT_EQ(Opened(), first);

    // The same size and the same time, one byte different.
    struct stat info {};
    // The times are taken before the rewrite and put back after it; otherwise the new modification
    // time alone would tell the files apart and the hash would go untested.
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
    // Moves the modification time 60 seconds on and leaves the access time alone. The content
    // stays the same.
    ASSERT_EQ(::utimensat(AT_FDCWD, "baza.txt", later, 0), 0);
    // The time is part of the identity: a file rewritten with equal bytes counts as another one,
    // although its hash is unchanged.
    EXPECT_NE(Opened(), second);
    EXPECT_EQ(Opened().hash, second.hash);

    EXPECT_THROW(Opened("missing.txt"), EInOutError);
}

TEST_F(BaseIdentityTest, OpenKnowsTheFileByEveryByteOfIt) {
    const std::string longLine(600'000, 'A');  // longer than a block of the import
    // The entry counts show where the data ends, while the identity must cover the bytes behind
    // that point as well. In the fifth case 200,000 lines of 7 bytes, 1,400,000 bytes in all,
    // follow byte 26 and yield no entry, yet they belong to the hash.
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
        // The expected identity is computed from the finished file on disk, apart from the one
        // Open gathered while importing.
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
    // Save must replace the identity kept from Open; with the old one, the next journal would be
    // bound to a file that is no longer there.
    const TBaseIdentity saved = base_.Identity().value();
    EXPECT_EQ(saved, BaseIdentityOnDisk("baza.txt"));
    EXPECT_NE(saved.hash, opened.hash);

    // An empty register gives an empty file, which still has an identity, with size 0.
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
    // The dot goes before the file name and not before the whole path, so the journal stays in the
    // register's own folder.
    EXPECT_EQ(JournalName("/data/office/baza.txt"), "/data/office/.baza.txt.journal");
}

TEST_F(FindJournalTest, ClassifiesWhateverLiesThere) {
    using TState = TFoundJournal::TState;
    const std::string journal = Journal(kFixtureBase, FixtureChanges());
    // make puts something under the journal's name; changes is the number of records expected
    // back, 0 wherever nothing readable is found.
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
             // The target is a perfectly good journal, so the refusal can only come from the link
             // itself.
             WriteBytes("elsewhere", journal);
             fs::create_symlink("elsewhere", path_);
         },
         TState::Unusable, 0},
        {"dangling link", [&] { fs::create_symlink("nowhere", path_); }, TState::Unusable, 0},
        {"pipe", [&] { ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0); }, TState::Unusable, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears whatever the previous case left, a folder included. A link is removed as a link,
        // so its target survives for the check after the loop.
        fs::remove_all(path_);
        c.make();
        // A plain open of a pipe for reading waits until someone opens it for writing, which
        // nobody does here: the test would hang instead of failing.
        const TFoundJournal found = FindJournal(path_);  // a pipe must not block here
        EXPECT_EQ(found.state, c.state);
        EXPECT_EQ(found.contents.changes.size(), c.changes);
        if (c.state == TState::Readable) {
            EXPECT_EQ(found.contents.base, kFixtureBase);
            // Allows a few seconds either way, since the file's time and the clock are read at
            // different moments.
            EXPECT_LE(std::abs(found.changedAt - std::time(nullptr)), 5);
        }
    }
    EXPECT_EQ(ReadBytes("elsewhere"), journal);
}

// A journal the user may not read (root may read any file, so the refusal is staged).
TEST_F(FindJournalTest, AJournalThatMayNotBeReadIsUnusable) {
    // Replaces Open alone and sets errno as the real call would, so FindJournal sees an ordinary
    // refusal.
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
    // The expected name is built in local time, so the test holds in any time zone. The suffix
    // takes 16 characters and fits the buffer with its closing zero.
    ASSERT_NE(::localtime_r(&when, &local), nullptr);
    char dated[32];
    std::strftime(dated, sizeof dated, ".%Y%m%d-%H%M%S", &local);

    WriteBytes(path_, "first");
    EXPECT_EQ(SetJournalAside(path_, when), path_ + dated);
    WriteBytes(path_, "second");
    // The same moment gives the same dated name, which is already taken; the second journal gets
    // "-2" instead of overwriting the first.
    EXPECT_EQ(SetJournalAside(path_, when), path_ + dated + "-2");
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_EQ(ReadBytes(path_ + dated), "first");
    EXPECT_EQ(ReadBytes(path_ + dated + "-2"), "second");

    // A link is moved itself; what it points to stays where it is, untouched.
    WriteBytes("target", "keep");
    fs::create_symlink("target", path_);
    // The returned name is used because both earlier names for this moment are occupied.
    const std::string aside = SetJournalAside(path_, when);
    EXPECT_TRUE(fs::is_symlink(aside));
    EXPECT_EQ(ReadBytes("target"), "keep");
}

// ---- writing

class JournalWriterTest : public TWorkFolder {
protected:
    // The journal's changes as they lie on disk, whoever holds its lock.
    std::vector<TChange> ReadBack() {
        const auto contents = ParseJournal(ReadBytes(path_));
        EXPECT_TRUE(contents && !contents->Damaged());
        return contents ? contents->changes : std::vector<TChange>{};
    }

    const std::string path_ = JournalName("baza.txt");
};

TEST_F(JournalWriterTest, WritesNothingWhileOff) {
    TJournal journal(path_);
    journal.Append(TChange::Sort(TSortKey::Model));
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_TRUE(FolderEntries(Folder()).empty());
}

TEST_F(JournalWriterTest, FirstChangeMakesTheFileAndEachChangeIsThereAtOnce) {
    TJournal journal(path_);
    journal.Begin(kFixtureBase);
    // Begin just notes the identity; a session without changes therefore leaves no file behind.
    EXPECT_FALSE(fs::exists(path_));
    const std::vector<TChange> changes = FixtureChanges();
    for (std::size_t i = 0; i < changes.size(); ++i) {
        journal.Append(changes[i]);
        // The writer is still open here, so each record must have reached the file by the time
        // Append returns.
        EXPECT_EQ(ReadBack(), std::vector<TChange>(changes.begin(), changes.begin() + i + 1));
    }
    EXPECT_EQ(ReadBytes(path_), Fixture("journal.bin"));
    EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The new file is made under another name first; nothing of that may remain once the journal
    // stands under its own.
    EXPECT_EQ(FolderEntries(Folder()), std::set<std::string>{path_});
}

TEST_F(JournalWriterTest, BeginRemovesItsOwnFileAndStartsANewJournalWithTheNextChange) {
    TJournal journal(path_);
    journal.Begin(kFixtureBase);
    journal.Append(TChange::Sort(TSortKey::Model));
    TBaseIdentity saved = kFixtureBase;
    saved.hash += 1;
    journal.Begin(saved);
    EXPECT_FALSE(fs::exists(path_));
    journal.Append(TChange::Delete(2));
    EXPECT_EQ(ReadBack(), std::vector<TChange>{TChange::Delete(2)});
    EXPECT_EQ(ParseJournal(ReadBytes(path_))->base, saved);
}

// The restore is a change like any other: in the file at once, before any change after it.
TEST_F(JournalWriterTest, ARestoreIsWrittenAtOnceAndTheChangesFollowIt) {
    const TRestoredCopy copy{.name = "baza-2026-03-01-09-00-00-4.txt", .size = 10, .hash = 20};
    TJournal journal(path_);
    journal.Begin(kFixtureBase);
    journal.Append(TChange::Delete(1));
    journal.Restored(kFixtureBase, copy);
    EXPECT_EQ(ReadBytes(path_), EncodeJournal(kFixtureBase, copy, {}));
    journal.Append(TChange::Sort(TSortKey::Number));
    EXPECT_EQ(ReadBytes(path_),
              EncodeJournal(kFixtureBase, copy, {TChange::Sort(TSortKey::Number)}));
    EXPECT_EQ(journal.Gap(), TJournal::TGap::None);
    // Begin gives the restore up with the changes.
    journal.Begin(kFixtureBase);
    EXPECT_FALSE(fs::exists(path_));
    journal.Append(TChange::Sort(TSortKey::InspectionYear));
    EXPECT_EQ(ReadBytes(path_),
              EncodeJournal(kFixtureBase, std::nullopt, {TChange::Sort(TSortKey::InspectionYear)}));
}

TEST_F(JournalWriterTest, ContinuesAFoundJournalAfterItsRecords) {
    const std::string bytes = Fixture("journal.bin");
    WriteBytes(path_, bytes.substr(0, RecordEnds(FixtureChanges())[2]));
    TFoundJournal found = FindJournal(path_);
    ASSERT_EQ(found.contents.changes.size(), 3U);

    TJournal journal(path_);
    journal.Continue(kFixtureBase, std::move(found));
    journal.Append(TChange::Sort(TSortKey::Surname));
    EXPECT_EQ(ReadBytes(path_), bytes);
    EXPECT_EQ(FolderEntries(Folder()), std::set<std::string>{path_});
}

// Another copy's journal under the name (here one written by hand) is never written to,
// replaced or removed; the changes go on unprotected and the journal says why.
// Another running copy's journal is told as such; a file under the name that no running copy
// holds, and this one may not replace, is a journal that cannot be made, never another copy's.
TEST_F(JournalWriterTest, AnotherCopysJournalUnderTheNameIsLeftAlone) {
    const std::string theirs = Journal(kFixtureBase, {TChange::Delete(1)});
    WriteBytes(path_, theirs);
    TJournal journal(path_);
    journal.Begin(kFixtureBase);
    journal.Append(TChange::Sort(TSortKey::Model));
    EXPECT_EQ(journal.Gap(), TJournal::TGap::CannotCreate);
    EXPECT_EQ(journal.GapReason(), "File access denied");
    {
        const int theirLock = ::open(path_.c_str(), O_RDONLY);
        ASSERT_EQ(::flock(theirLock, LOCK_EX | LOCK_NB), 0);
        journal.Begin(kFixtureBase);
        journal.Append(TChange::Sort(TSortKey::Model));
        EXPECT_EQ(journal.Gap(), TJournal::TGap::NameTaken);
        ::close(theirLock);
    }
    journal.Begin(std::nullopt);
    EXPECT_EQ(ReadBytes(path_), theirs);
    EXPECT_EQ(FolderEntries(Folder()), std::set<std::string>{path_});

    // Once the name is free, the next change writes every change since the Open.
    journal.Begin(kFixtureBase);
    journal.Append(TChange::Sort(TSortKey::Model));
    fs::remove(path_);
    journal.Append(TChange::Sort(TSortKey::Number));
    EXPECT_EQ(journal.Gap(), TJournal::TGap::None);
    EXPECT_EQ(ReadBack(), (std::vector<TChange>{TChange::Sort(TSortKey::Model),
                                                TChange::Sort(TSortKey::Number)}));
}

// A journal this copy writes is locked: FindJournal in another copy (another open of the file
// is as good) leaves it alone.
TEST_F(JournalWriterTest, ItsOwnJournalIsHeldWhileItWrites) {
    TJournal journal(path_);
    journal.Begin(kFixtureBase);
    journal.Append(TChange::Sort(TSortKey::Model));
    EXPECT_EQ(FindJournal(path_).state, TFoundJournal::TState::Held);
    journal.Begin(std::nullopt);
    EXPECT_EQ(FindJournal(path_).state, TFoundJournal::TState::Missing);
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
        return failing.starts_with("fdatasync") ? (errno = EIO, -1) : TSysCalls::Fdatasync(fd);
    }
    int Ftruncate(int fd, off_t length) override {
        return failing.ends_with("+ftruncate") ? (errno = EIO, -1)
                                               : TSysCalls::Ftruncate(fd, length);
    }
};

TEST_F(JournalWriterTest, AFailedAppendLeavesTheJournalAsItWas) {
    for (const std::string kind : {"write", "fdatasync"}) {
        SCOPED_TRACE(kind);
        fs::remove(path_);
        TJournal journal(path_);
        journal.Begin(kFixtureBase);
        journal.Append(TChange::Sort(TSortKey::Model));
        const std::string before = ReadBytes(path_);

        TFailingCalls calls;
        calls.failing = kind;
        {
            TSysCallsOverride use(calls);
            EXPECT_THROW(journal.Append(TChange::Delete(1)), EInOutError);
        }
        EXPECT_EQ(ReadBytes(path_), before);
        journal.Append(TChange::Sort(TSortKey::Number));
        EXPECT_EQ(ReadBack(), (std::vector<TChange>{TChange::Sort(TSortKey::Model),
                                                    TChange::Sort(TSortKey::Number)}));
    }
}

// The refused change's record could not be taken back: the file goes aside whole, no replay
// can apply that change, and the next change writes every accepted one anew.
TEST_F(JournalWriterTest, AJournalThatCannotBeMendedIsSetAsideAndStartsAfresh) {
    for (const std::string kind : {"write+ftruncate", "fdatasync+ftruncate"}) {
        SCOPED_TRACE(kind);
        for (const auto& entry : fs::directory_iterator(Folder())) {
            fs::remove_all(entry.path());
        }
        TJournal journal(path_);
        journal.Begin(kFixtureBase);
        journal.Append(TChange::Sort(TSortKey::Model));
        TFailingCalls calls;
        calls.failing = kind;
        {
            TSysCallsOverride use(calls);
            EXPECT_THROW(journal.Append(TChange::Delete(1)), EInOutError);
        }
        EXPECT_EQ(journal.Gap(), TJournal::TGap::SetAside);
        EXPECT_FALSE(fs::exists(path_));
        const std::string aside = journal.SetAsideName();
        EXPECT_TRUE(aside.starts_with(path_ + ".")) << aside;
        EXPECT_TRUE(
            ReadBytes(aside).starts_with(Journal(kFixtureBase, {TChange::Sort(TSortKey::Model)})));

        journal.Append(TChange::Sort(TSortKey::InspectionYear));
        EXPECT_EQ(journal.Gap(), TJournal::TGap::None);
        EXPECT_EQ(ReadBack(), (std::vector<TChange>{TChange::Sort(TSortKey::Model),
                                                    TChange::Sort(TSortKey::InspectionYear)}));
    }
}

// Where the file cannot be made (a folder the user may not write, a full disk), the changes
// go on; the journal says why, and catches up as soon as it can.
TEST_F(JournalWriterTest, AJournalThatCannotBeMadeLetsTheChangesGoOnAndCatchesUp) {
    struct TNoNewFiles : TSysCalls {
        int Open(const char* path, int flags, mode_t mode) override {
            if ((flags & O_CREAT) != 0) {
                errno = EACCES;
                return -1;
            }
            return TSysCalls::Open(path, flags, mode);
        }
    } noNewFiles;
    TJournal journal(path_);
    journal.Begin(kFixtureBase);
    {
        TSysCallsOverride use(noNewFiles);
        journal.Append(TChange::Sort(TSortKey::Model));
        journal.Append(TChange::Delete(2));
    }
    EXPECT_EQ(journal.Gap(), TJournal::TGap::CannotCreate);
    EXPECT_EQ(journal.GapReason(), "File access denied");
    EXPECT_TRUE(FolderEntries(Folder()).empty());
    journal.Append(TChange::Sort(TSortKey::Number));
    EXPECT_EQ(journal.Gap(), TJournal::TGap::None);
    EXPECT_EQ(ReadBack(), (std::vector<TChange>{TChange::Sort(TSortKey::Model), TChange::Delete(2),
                                                TChange::Sort(TSortKey::Number)}));
}

// A folder where the user may write the register's files but make no new ones (a real user
// other than root, who may make files anywhere): changes go on without a journal.
TEST_F(JournalWriterTest, AFolderThatTakesNoNewFilesLetsTheChangesGoOn) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to run the changes as another user";
    }
    WriteBytes("baza.txt", "ABC 1\r\n");
    ASSERT_EQ(::chmod("baza.txt", 0666), 0);
    ASSERT_EQ(::chmod(Folder().c_str(), 0755), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(2);
        }
        try {
            TJournal journal(path_);
            journal.Begin(kFixtureBase);
            journal.Append(TChange::Sort(TSortKey::Model));
            journal.Append(TChange::Delete(1));
            ::_exit(journal.Gap() == TJournal::TGap::CannotCreate ? 0 : 3);
        } catch (...) {
            ::_exit(4);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(FolderEntries(Folder()), std::set<std::string>{"baza.txt"});
}

// ---- a list brought in: one record of many entries

namespace {

TEntryRows ListRows(std::size_t count) {
    TEntryRows rows;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        rows.Push({Cp1251("ваз"), "", number, "77", "", "", "", Cp1251("ул. мира, ") + number});
    }
    return rows;
}

}  // namespace

TEST(JournalFormat, AnAppendedListByteForByte) {
    TEntryRows rows;
    rows.Push({"A", "", "", "", "", "", "", "xy"});
    const std::string payload = std::string("\x08\x01\0\0\0", 5) + std::string("\x01\0\0\0A", 5) +
                                std::string(24, '\0') + std::string("\x02\0\0\0xy", 6);
    const std::uint32_t crc = Crc32c(payload, Crc32c(std::string(8, '\0')));
    std::string record = std::string("\x28\0\0\0", 4);  // 40 bytes of payload
    for (int i = 0; i < 4; ++i) {
        record += static_cast<char>((crc >> (8 * i)) & 0xFF);
    }
    EXPECT_EQ(EncodeJournalRecord(TChange::Append(rows), 0), record + payload);
    EXPECT_EQ(EncodeJournalRecord(TChange::Truncate(7), 0).substr(8),
              std::string("\x09\x07\0\0\0", 5));
}

TEST(JournalFormat, ListRecordsReadBackAndTheirDamageIsCounted) {
    const std::vector<TChange> changes{TChange::Append(ListRows(50'000)), TChange::Truncate(3),
                                       TChange::AppendStored(ListRows(2)), TChange::Delete(1),
                                       TChange::Append(ListRows(40'000))};
    const std::string bytes = Journal(kFixtureBase, changes);
    const auto whole = ParseJournal(bytes);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->changes, changes);
    EXPECT_FALSE(whole->Damaged());

    // A byte spoilt deep inside the first long record ends the journal there; the records
    // after it are still found and counted, the long one at the end among them.
    std::string spoilt = bytes;
    spoilt[kJournalHeaderSize + 300'000] ^= 0x01;
    const auto damaged = ParseJournal(spoilt);
    ASSERT_TRUE(damaged);
    EXPECT_TRUE(damaged->changes.empty());
    EXPECT_EQ(damaged->unreadableRecords, changes.size());

    // A torn last record keeps what came before it.
    const auto torn = ParseJournal(std::string_view(bytes).substr(0, bytes.size() - 10));
    ASSERT_TRUE(torn);
    EXPECT_EQ(torn->changes, std::vector<TChange>(changes.begin(), changes.end() - 1));
    EXPECT_EQ(torn->unreadableRecords, 1u);
}

// The change's first record with another count of rows, under a checksum that holds for it.
std::string Counted(const TChange& change, std::int32_t count) {
    std::string payload = EncodeJournalRecord(change, 0).substr(8);
    for (int i = 0; i < 4; ++i) {
        payload[1 + i] = static_cast<char>((static_cast<std::uint32_t>(count) >> (8 * i)) & 0xFF);
    }
    const std::uint32_t crc = Crc32c(payload, Crc32c(std::string(8, '\0')));
    std::string record;
    for (const std::uint32_t word : {static_cast<std::uint32_t>(payload.size()), crc}) {
        for (int i = 0; i < 4; ++i) {
            record += static_cast<char>((word >> (8 * i)) & 0xFF);
        }
    }
    return record + payload;
}

// A count of entries the record's bytes cannot hold, or a value longer than any value of a
// register, is no record, whatever its checksum says.
TEST(JournalFormat, AnAppendWhoseCountOrValuesDoNotFitIsNoRecord) {
    TEntryRows rows;
    rows.Push({std::string(256, 'x'), "", "", "", "", "", "", ""});
    const auto tooLong = ParseJournal(Journal(kFixtureBase, {TChange::Append(rows)}));
    ASSERT_TRUE(tooLong);
    EXPECT_TRUE(tooLong->changes.empty());
    EXPECT_TRUE(tooLong->Damaged());

    const auto counted =
        ParseJournal(EncodeJournalHeader(kFixtureBase) + Counted(TChange::Append(ListRows(2)), 3));
    ASSERT_TRUE(counted);
    EXPECT_TRUE(counted->changes.empty());
    EXPECT_TRUE(ParseJournal(EncodeJournalHeader(kFixtureBase) + Counted(TChange::Append({}), -1))
                    ->changes.empty());
}
