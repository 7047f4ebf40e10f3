// What a crash, a kill or a failing call leaves of a register, and what the next Open gives
// back: a restored copy with the changes after it, the readable part of a damaged journal, the
// replaced "baza.txt" of a Save, and the protection the user is told of. Kills come through
// the system-call seam, in a session of its own (kill_session), at every call in turn.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "common/KillingCalls.h"
#include "document/DocumentObserver.h"
#include "document/RegisterDocument.h"
#include "files/Backups.h"
#include "files/DocumentQuestions.h"
#include "files/FilesTestSupport.h"
#include "files/JournalFormat.h"
#include "files/JournalOnDisk.h"
#include "files/RegisterLock.h"
#include "files/RegisterStore.h"
#include "os/Paths.h"
#include "os/Progress.h"
#include "os/SysCalls.h"
#include "registry/AutoArray.h"

namespace {

namespace fs = std::filesystem;

const std::string kFourEntries =
    "VAZ White A1 77 2008 Alpha Ivan Lenina\r\n"
    "GAZ Blue B2 50 2007 Beta Petr Mira\r\n"
    "ZIL Red C3 71 2006 Gamma Oleg Tverskaya\r\n"
    "UAZ Green D4 40 2005 Delta Anna Sadovaya\r\n";

// Answers every question with Yes, or with the answer a test sets, and keeps what was asked.
class TAnsweringQuestions : public TDocumentQuestions {
public:
    bool LoadBesideAnotherCopy() override { return Asked("another copy"), true; }
    bool ReplaceChangedFile() override { return Asked("changed file"), true; }
    bool RestoreChanges(const TRestoreOffer& offer) override {
        offers.push_back(offer);
        Asked("restore " + std::to_string(offer.changes));
        return restore;
    }
    void JournalSetAside(const TJournalSetAside& notice) override {
        Asked("set aside " + notice.keptAs);
    }
    void ChangesUnprotected(const TUnprotected& why) override {
        Asked("unprotected " + why.reason);
    }
    void ChangedElsewhere(std::optional<std::int32_t>) override { Asked("elsewhere"); }

    bool restore = true;
    std::vector<std::string> asked;
    std::vector<TRestoreOffer> offers;

private:
    void Asked(const std::string& what) { asked.push_back(what); }
};

class TProtectionLog : public TDocumentObserver {
public:
    void EntriesChanged(const TEntriesChanged&) override {}
    void SavedChanged(bool) override {}
    void ProtectionChanged(bool isProtected) override { events.push_back(isProtected); }
    std::vector<bool> events;
};

void Save(TRegisterDocument& document) {
    ASSERT_TRUE(document.BeginSave());
    TNoProgress progress;
    document.SaveCompleted(document.SaveWork()(progress));
}

void Restore(TRegisterDocument& document, std::size_t copy) {
    TNoProgress progress;
    document.InstallRestored(document.RestoreWork(document.Backups().at(copy))(progress));
}

std::vector<std::string> Surnames(const TRegisterDocument& document) {
    std::vector<std::string> surnames;
    for (std::int32_t i = 0; i < document.Count(); ++i) {
        surnames.push_back(document.Register()->GetSurname(i));
    }
    return surnames;
}

// What a fresh start of the program finds: what it asks, and the entries after the Open.
struct TFreshStart {
    std::vector<std::string> asked;
    std::vector<std::string> surnames;
};

TFreshStart OpenAfresh() {
    TAnsweringQuestions questions;
    TRegisterDocument document(questions);
    Open(document);
    return {.asked = questions.asked, .surnames = Surnames(document)};
}

// A session that saves once, restores the copy that Save kept (all four entries), deletes
// the entry with the record number given and ends in a crash.
void RestoreDeleteAndCrash(std::int32_t deleted) {
    TAnsweringQuestions questions;
    TRegisterDocument document(questions);
    Open(document);
    document.Apply(TChange::Delete(1));
    Save(document);
    Restore(document, 0);
    document.Apply(TChange::Delete(deleted));
}

// The hidden files a Save or a journal left beside the register.
std::set<std::string> Leftovers() {
    std::set<std::string> names;
    for (const std::string& name : FolderEntries(".")) {
        if (name.ends_with(".saving") || name.ends_with(".saved") ||
            name.find(".journal.new-") != std::string::npos) {
            names.insert(name);
        }
    }
    return names;
}

// The journal's files set aside under dated names.
std::vector<std::string> JournalsAside() {
    std::vector<std::string> names;
    for (const std::string& name : FolderEntries(".")) {
        if (name.starts_with(".baza.txt.journal.") && name.find(".new-") == std::string::npos) {
            names.push_back(name);
        }
    }
    return names;
}

class CrashRecoveryTest : public TWorkFolder {
protected:
    void SetUp() override {
        TWorkFolder::SetUp();
        WriteBytes("baza.txt", kFourEntries);
    }

    // Empties the folder and puts the register back, for the next kill.
    static void Reset() {
        KeepOnly("baza.txt");
        WriteBytes("baza.txt", kFourEntries);
    }

    // Empties the folder but for one file, which keeps its state.
    static void KeepOnly(const std::string& kept) {
        for (const std::string& name : FolderEntries(".")) {
            if (name != kept) {
                fs::remove_all(name);
            }
        }
    }
};

}  // namespace

// Open, Save twice, restore the older copy, change it (or not), crash: the next Open offers the
// restore and every change after it, and a Save then writes exactly that.
class RestoreThenCrash : public CrashRecoveryTest, public testing::WithParamInterface<bool> {};

TEST_P(RestoreThenCrash, TheNextOpenOffersTheRestoreAndEveryChangeAfterIt) {
    const bool changedAfter = GetParam();
    std::string copyName;
    {
        TAnsweringQuestions questions;
        TRegisterDocument document(questions);
        Open(document);
        document.Apply(TChange::Delete(1));
        Save(document);
        document.Apply(TChange::Delete(1));
        Save(document);
        ASSERT_EQ(document.Backups().size(), 2u);
        copyName = BaseNameOf(document.Backups()[1].path);
        Restore(document, 1);  // the older copy: all four entries
        ASSERT_EQ(document.Count(), 4);
        if (changedAfter) {
            document.Apply(TChange::Delete(4));
            document.Apply(TChange::Delete(1));
        }
        EXPECT_TRUE(document.Protected());
        // A crash: nothing is saved, nothing given up.
    }
    const std::string lastSaved = ReadBytes("baza.txt");
    TAnsweringQuestions questions;
    TRegisterDocument document(questions);
    Open(document);
    ASSERT_EQ(questions.offers.size(), 1u);
    EXPECT_EQ(questions.offers[0].restoredFrom, copyName);
    EXPECT_EQ(questions.offers[0].changes, changedAfter ? 2u : 0u);
    EXPECT_EQ(questions.asked.size(), 1u);
    EXPECT_FALSE(document.Saved());
    EXPECT_TRUE(document.Protected());
    EXPECT_EQ(Surnames(document),
              changedAfter ? (std::vector<std::string>{"Beta", "Gamma"})
                           : (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Delta"}));
    EXPECT_EQ(ReadBytes("baza.txt"), lastSaved);
}

// After the recovery, further changes go on in the same journal: a second crash keeps the
// restore, the changes recovered and the new one; a Save then writes exactly that.
TEST_F(CrashRecoveryTest, ChangesAfterARecoveredRestoreSurviveTheNextCrashToo) {
    RestoreDeleteAndCrash(4);
    {
        TAnsweringQuestions questions;
        TRegisterDocument document(questions);
        Open(document);
        EXPECT_EQ(Surnames(document), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
        document.Apply(TChange::Delete(1));
    }
    {
        TAnsweringQuestions questions;
        TRegisterDocument document(questions);
        Open(document);
        EXPECT_EQ(questions.asked, std::vector<std::string>{"restore 2"});
        EXPECT_EQ(Surnames(document), (std::vector<std::string>{"Beta", "Gamma"}));
        Save(document);
    }
    const TFreshStart saved = OpenAfresh();
    EXPECT_EQ(saved.asked, std::vector<std::string>{});
    EXPECT_EQ(saved.surnames, (std::vector<std::string>{"Beta", "Gamma"}));
}

namespace {

// Nothing on the shelf can be opened.
class TShelfClosed : public TSysCalls {
public:
    int Open(const char* path, int flags, mode_t mode) override {
        if (std::strstr(path, ".orvel-backups/") != nullptr) {
            errno = EIO;
            return -1;
        }
        return TSysCalls::Open(path, flags, mode);
    }
};

}  // namespace

// The copy the journal starts from is read by the Open's work, beside "baza.txt", so that the
// recovery on the window's thread reads nothing more.
TEST_F(CrashRecoveryTest, TheOpensWorkReadsTheCopyTheJournalStartsFrom) {
    RestoreDeleteAndCrash(4);
    TAnsweringQuestions questions;
    TRegisterDocument document(questions);
    ASSERT_TRUE(document.BaseFileExists());
    ASSERT_TRUE(document.BeginOpen());
    TNoProgress progress;
    TOpenedRegister opened = document.OpenWork()(progress);
    ASSERT_TRUE(opened.journalCopy);
    EXPECT_EQ(opened.journalCopy->registry->Count(), 4);
    document.Install(std::move(opened));
    {
        TShelfClosed closed;
        TSysCallsOverride override(closed);
        document.Recover();
    }
    EXPECT_EQ(questions.asked, std::vector<std::string>{"restore 1"});
    EXPECT_EQ(Surnames(document), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
}

INSTANTIATE_TEST_SUITE_P(Changes, RestoreThenCrash, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "TwoDeletesAfter" : "NothingAfter";
                         });

// The kept copy a journal starts from has gone: the journal is set aside, never applied to
// the register as loaded.
TEST_F(CrashRecoveryTest, AJournalWhoseCopyHasGoneIsSetAsideWhole) {
    RestoreDeleteAndCrash(1);
    const std::string journal = ReadBytes(JournalName("baza.txt"));
    fs::remove_all(".orvel-backups");
    TAnsweringQuestions questions;
    TRegisterDocument document(questions);
    Open(document);
    ASSERT_EQ(JournalsAside().size(), 1u);
    EXPECT_EQ(ReadBytes(JournalsAside()[0]), journal);
    EXPECT_EQ(questions.asked,
              (std::vector<std::string>{"restore 1", "set aside " + JournalsAside()[0]}));
    EXPECT_EQ(document.Count(), 3);
    EXPECT_TRUE(document.Saved());
}

// A journal of 20 changes whose record 11 is spoilt: wherever the Open that deals with it is
// killed, even while its question is up, the next Open offers the ten readable changes, and
// the whole journal is kept aside.
TEST_F(CrashRecoveryTest, TheReadableChangesOfADamagedJournalStayOfferedThroughAnyKill) {
    std::vector<TChange> changes;
    for (int i = 0; i < 20; ++i) {
        changes.push_back(TChange::Add(
            {"VAZ", "White", "N" + std::to_string(i), "77", "2008", "Added", "Ivan", "Lenina"}));
    }
    Reset();
    KeepOnly("baza.txt");
    std::string damaged;
    {
        TAnsweringQuestions questions;
        TRegisterDocument document(questions);
        Open(document);
        for (const TChange& change : changes) {
            document.Apply(change);
        }
        damaged = ReadBytes(JournalName("baza.txt"));
    }
    const auto intact = ParseJournal(damaged);
    ASSERT_TRUE(intact && intact->changes.size() == 20);
    // The eleventh record starts after the header and ten records; spoil a byte of its values.
    std::size_t at = kJournalHeaderSize;
    for (std::size_t i = 0; i < 10; ++i) {
        at += EncodeJournalRecord(changes[i], i).size();
    }
    damaged[at + 20] ^= 0x55;

    bool reachedQuestion = false;
    for (long killAt = 0; !reachedQuestion; ++killAt) {
        SCOPED_TRACE("killed at call " + std::to_string(killAt));
        KeepOnly("baza.txt");  // the very file the journal names
        WriteBytes(JournalName("baza.txt"), damaged);
        const TChildEnd end =
            RunKilledSession(ORVEL_KILL_SESSION, {"open", std::to_string(killAt), "1", "1"});
        ASSERT_EQ(end, TChildEnd::Killed);
        reachedQuestion = fs::exists("asked");
        fs::remove("asked");

        TAnsweringQuestions questions;
        TRegisterDocument document(questions);
        Open(document);
        ASSERT_EQ(questions.offers.size(), 1u);
        EXPECT_EQ(questions.offers[0].changes, 10u);
        EXPECT_EQ(document.Count(), 14);
        EXPECT_TRUE(document.Protected());
        bool keptWhole = false;
        for (const std::string& aside : JournalsAside()) {
            keptWhole = keptWhole || ReadBytes(aside) == damaged;
        }
        EXPECT_TRUE(keptWhole);
        EXPECT_EQ(Leftovers(), std::set<std::string>{});
        ASSERT_FALSE(HasFailure());
        ASSERT_LT(killAt, 2000);
    }
}

// A Save of the register with its copy kept, killed at every call in turn, on a file system
// with every call, one without the swap of two names, and one with neither the swap nor
// second names (as exFAT): "baza.txt" is whole, old or new; where it is new, the old one is on
// the shelf; the next Open gives the register with the change, and leaves nothing behind.
class SaveKilled : public CrashRecoveryTest,
                   public testing::WithParamInterface<TKillingCalls::TFileSystem> {};

TEST_P(SaveKilled, TheReplacedFileIsNeverLostAndTheNextOpenTidiesUp) {
    const std::string saved = kFourEntries.substr(kFourEntries.find('\n') + 1);
    bool completed = false;
    for (long killAt = 0; !completed; ++killAt) {
        SCOPED_TRACE("killed at call " + std::to_string(killAt));
        Reset();
        const TChildEnd end = RunKilledSession(
            ORVEL_KILL_SESSION, {"save", std::to_string(killAt), GetParam().links ? "1" : "0",
                                 GetParam().exchange ? "1" : "0"});
        ASSERT_NE(end, TChildEnd::Failed);
        completed = end == TChildEnd::Completed;
        const bool applied = fs::exists("applied");
        fs::remove("applied");

        TAnsweringQuestions questions;
        TRegisterDocument document(questions);
        Open(document);
        const std::string now = ReadBytes("baza.txt");
        ASSERT_TRUE(now == kFourEntries || now == saved) << now;
        std::vector<std::string> copies;
        for (const TBackup& copy : document.Backups()) {
            copies.push_back(ReadBytes(copy.path));
        }
        if (now == saved) {
            EXPECT_EQ(copies, std::vector<std::string>{kFourEntries});
        } else {
            EXPECT_LE(copies.size(), 1u);  // a second name given just before the kill
        }
        // The Delete is there once its command had returned, and may be from the moment
        // its record was written.
        EXPECT_TRUE(document.Count() == 3 || (!applied && document.Count() == 4));
        EXPECT_EQ(Leftovers(), std::set<std::string>{});
        ASSERT_FALSE(HasFailure());
        ASSERT_LT(killAt, 2000);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, SaveKilled,
    testing::Values(TKillingCalls::TFileSystem{.links = true, .exchange = true},
                    TKillingCalls::TFileSystem{.links = true, .exchange = false},
                    TKillingCalls::TFileSystem{.links = false, .exchange = false}),
    [](const testing::TestParamInfo<TKillingCalls::TFileSystem>& info) {
        return std::string(info.param.links ? "Links" : "NoLinks") +
               (info.param.exchange ? "AndSwap" : "NoSwap");
    });

namespace {

// Real calls, except that renaming or removing the register's journal fails as in a folder
// the user may not change.
class TJournalStuck : public TSysCalls {
public:
    int errorNumber = EACCES;
    int Rename(const char* from, const char* to) override {
        return OnJournal(from) ? Fail() : TSysCalls::Rename(from, to);
    }
    int Unlink(const char* path) override {
        return OnJournal(path) ? Fail() : TSysCalls::Unlink(path);
    }

private:
    static bool OnJournal(const char* path) {
        return std::strcmp(path, ".baza.txt.journal") == 0 ||
               std::string_view(path).ends_with("/.baza.txt.journal");
    }
    int Fail() const {
        errno = errorNumber;
        return -1;
    }
};

}  // namespace

// Another register's journal that cannot be set aside: the table loads, the user is told once
// that the changes are not protected, and the status says so; the journal stays as it was.
TEST_F(CrashRecoveryTest, AJournalThatCannotBeSetAsideLeavesTheChangesUnprotectedAndSaysSo) {
    TBaseIdentity other{.size = 1, .modifiedSeconds = 2, .modifiedNanoseconds = 3, .hash = 4};
    const std::string theirs =
        EncodeJournalHeader(other) + EncodeJournalRecord(TChange::Delete(1), 0);
    WriteBytes(JournalName("baza.txt"), theirs);
    TAnsweringQuestions questions;
    TProtectionLog log;
    TRegisterDocument document(questions);
    document.SetObserver(&log);
    TJournalStuck stuck;
    TSysCallsOverride override(stuck);
    Open(document);
    EXPECT_EQ(document.Count(), 4);
    EXPECT_FALSE(document.Protected());
    EXPECT_EQ(log.events, std::vector<bool>{false});
    EXPECT_EQ(questions.asked, std::vector<std::string>{"unprotected File access denied"});
    document.Apply(TChange::Delete(1));
    document.Apply(TChange::Delete(1));
    EXPECT_FALSE(document.Protected());
    EXPECT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(ReadBytes(JournalName("baza.txt")), theirs);
}

// Loading again while the journal cannot be removed: the changes given up by loading are never
// offered again, and the next change is protected in a journal that takes the old one's place.
TEST_F(CrashRecoveryTest, AJournalThatCannotBeRemovedIsNeverOfferedAgain) {
    {
        TAnsweringQuestions questions;
        TRegisterDocument document(questions);
        Open(document);
        document.Apply(TChange::Delete(1));
        TJournalStuck stuck;
        stuck.errorNumber = EIO;
        TSysCallsOverride override(stuck);
        Open(document);  // loaded again: the Delete is given up
        EXPECT_EQ(document.Count(), 4);
        EXPECT_EQ(questions.asked, std::vector<std::string>{});
        document.Apply(TChange::Delete(4));
        EXPECT_TRUE(document.Protected());
    }
    const TFreshStart next = OpenAfresh();
    EXPECT_EQ(next.asked, std::vector<std::string>{"restore 1"});
    EXPECT_EQ(next.surnames, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
}

// A Save whose journal cannot be removed afterwards is a Save like any other: no error, the
// data saved and protected, and the next change's journal takes the old one's place.
TEST_F(CrashRecoveryTest, AJournalLeftAfterASaveCostsNothing) {
    const std::string saved = kFourEntries.substr(kFourEntries.find('\n') + 1);
    {
        TAnsweringQuestions questions;
        TRegisterDocument document(questions);
        Open(document);
        document.Apply(TChange::Delete(1));
        {
            TJournalStuck stuck;
            stuck.errorNumber = EIO;
            TSysCallsOverride override(stuck);
            Save(document);
        }
        EXPECT_TRUE(document.Saved());
        EXPECT_TRUE(document.Protected());
        EXPECT_EQ(ReadBytes("baza.txt"), saved);
        document.Apply(TChange::Delete(1));
        EXPECT_TRUE(document.Protected());
        EXPECT_EQ(questions.asked, std::vector<std::string>{});
    }
    const TFreshStart next = OpenAfresh();
    EXPECT_EQ(next.asked, std::vector<std::string>{"restore 1"});
    EXPECT_EQ(next.surnames, (std::vector<std::string>{"Gamma", "Delta"}));
}

// What a killed restore, a killed journal start and a Save stopped between its moves leave is
// dealt with by the next Open: the scratch records and the unnamed journals go (but for one a
// running copy is still making), and the whole new "baza.txt" takes its place.
TEST_F(CrashRecoveryTest, TheNextOpenDealsWithWhatInterruptedWorkLeft) {
    fs::create_directory(".orvel-backups");
    WriteBytes(".orvel-backups/typefile", std::string(258 * 3, 'x'));
    WriteBytes(".baza.txt.journal.new-99999-1", "ORVELJ1\n");
    WriteBytes(".baza.txt.journal.new-99999-2", "ORVELJ1\n");
    const int making = ::open(".baza.txt.journal.new-99999-2", O_RDONLY);
    ASSERT_EQ(::flock(making, LOCK_EX | LOCK_NB), 0);
    // The old file became its copy, the new one waits whole under its own name.
    fs::rename("baza.txt", ".orvel-backups/baza-2026-03-01-09-00-00-4.txt");
    const std::string saved = kFourEntries.substr(0, kFourEntries.find('\n') + 1);
    WriteBytes(".baza.txt.saved", saved);

    TAnsweringQuestions questions;
    TRegisterDocument document(questions);
    Open(document);
    ::close(making);
    EXPECT_EQ(ReadBytes("baza.txt"), saved);
    EXPECT_EQ(document.Count(), 1);
    EXPECT_EQ(FolderEntries(".orvel-backups"),
              std::set<std::string>{"baza-2026-03-01-09-00-00-4.txt"});
    EXPECT_EQ(Leftovers(), std::set<std::string>{".baza.txt.journal.new-99999-2"});
    EXPECT_EQ(questions.asked, std::vector<std::string>{});
}

namespace {

// No lock file can be made or opened beside the register.
class TNoLockFile : public TSysCalls {
public:
    int Open(const char* path, int flags, mode_t mode) override {
        if (std::string_view(path).ends_with(".baza.txt.lock")) {
            errno = EACCES;
            return -1;
        }
        return TSysCalls::Open(path, flags, mode);
    }
};

}  // namespace

// Without a lock file the lock is taken on "baza.txt" itself, and follows it through a Save:
// a second copy is warned all the same.
TEST_F(CrashRecoveryTest, WithoutALockFileASecondCopyIsStillWarned) {
    TNoLockFile noLockFile;
    TSysCallsOverride override(noLockFile);
    TAnsweringQuestions first;
    TRegisterDocument document(first);
    Open(document);
    EXPECT_EQ(first.asked, std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(".baza.txt.lock"));
    TRegisterLock second;
    EXPECT_FALSE(second.Take("baza.txt"));
    document.Apply(TChange::Delete(1));
    Save(document);
    EXPECT_FALSE(second.Take("baza.txt"));
    document.SwitchFolder({});
    EXPECT_TRUE(second.Take("baza.txt"));
}
