// The register document: every change through Apply, Open and Save in steps, and what it asks.
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "DocumentTestSupport.h"
#include "document/DocumentObserver.h"
#include "document/RegisterDocument.h"
#include "files/DocumentQuestions.h"
#include "files/EntryChange.h"
#include "files/FilesTestSupport.h"
#include "files/JournalFormat.h"
#include "files/JournalOnDisk.h"
#include "files/RegisterLock.h"
#include "files/RegisterStore.h"
#include "os/InOutError.h"
#include "os/Progress.h"
#include "os/SysCalls.h"
#include "registry/AutoArray.h"

namespace {

namespace fs = std::filesystem;

const std::string kTwoEntries =
    "VAZ WHITE A1 77 2008 IVANOV IVAN STREET\r\n"
    "GAZ BLUE B2 50 2007 PETROV PETR ROAD\r\n";

// Answers as queued, and keeps what was asked and told.
class TScriptedQuestions : public TDocumentQuestions {
public:
    bool LoadBesideAnotherCopy() override { return Answer("another copy"); }
    bool ReplaceChangedFile() override { return Answer("changed file"); }
    bool RestoreChanges(const TRestoreOffer& offer) override {
        return Answer("restore " + std::to_string(offer.changes));
    }
    void JournalSetAside(const TJournalSetAside& notice) override {
        asked.push_back("set aside " + notice.keptAs);
    }
    void ChangesUnprotected(const TUnprotected&) override { asked.push_back("unprotected"); }
    void ChangedElsewhere(std::optional<std::int32_t>) override {
        ADD_FAILURE() << "changed elsewhere, in a folder";
    }

    std::deque<bool> answers;
    std::vector<std::string> asked;

private:
    bool Answer(const std::string& question) {
        asked.push_back(question);
        EXPECT_FALSE(answers.empty()) << "unexpected question: " << question;
        if (answers.empty()) {
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class TEventLog : public TDocumentObserver {
public:
    void EntriesChanged(const TEntriesChanged& what) override {
        events.push_back(what.change ? "entries" : "entries restored");
        tables.push_back(what.table);
        if (what.current) {
            events.push_back("current " + std::to_string(*what.current));
        }
    }
    void SavedChanged(bool saved) override { events.push_back(saved ? "saved" : "unsaved"); }
    void ProtectionChanged(bool isProtected) override {
        events.push_back(isProtected ? "protected" : "unprotected");
    }
    std::vector<std::string> events;
    std::vector<TTableChange> tables;
};

class RegisterDocumentTest : public TWorkFolder {
protected:
    void SetUp() override {
        TWorkFolder::SetUp();
        WriteBytes("baza.txt", kTwoEntries);
        document_.SetObserver(&log_);
    }

    void Save() {
        ASSERT_TRUE(document_.BeginSave());
        TNoProgress progress;
        document_.SaveCompleted(document_.SaveWork()(progress));
    }

    std::vector<TChange> JournalChanges() {
        const auto contents = ParseJournal(ReadBytes(JournalName("baza.txt")));
        return contents ? contents->changes : std::vector<TChange>{};
    }

    TScriptedQuestions questions_;
    TEventLog log_;
    TRegisterDocument document_{questions_};
};

}  // namespace

namespace {

// A disk that takes no more bytes.
struct TFullDisk : TSysCalls {
    ssize_t Write(int, const void*, std::size_t) override {
        errno = ENOSPC;
        return -1;
    }
};

}  // namespace

TEST_F(RegisterDocumentTest, EveryChangeIsJournaledMadeShownAndMarkedUnsaved) {
    Open(document_);
    EXPECT_TRUE(document_.Loaded());
    EXPECT_EQ(document_.Count(), 2);
    log_.events.clear();

    document_.Apply(TChange::Delete(1));
    EXPECT_EQ(document_.Count(), 1);
    EXPECT_EQ(document_.Register()->GetSurname(0), "Petrov");
    EXPECT_FALSE(document_.Saved());
    // The entry that took the deleted one's place is made current.
    EXPECT_EQ(log_.events, (std::vector<std::string>{"entries", "current 0", "unsaved"}));
    EXPECT_EQ(JournalChanges(), std::vector<TChange>{TChange::Delete(1)});
    EXPECT_TRUE(questions_.asked.empty());
}

TEST_F(RegisterDocumentTest, AChangeTheJournalRefusesLeavesEverythingAsItWas) {
    Open(document_);
    document_.Apply(TChange::Sort(TSortKey::Surname));
    log_.events.clear();
    TFullDisk fullDisk;
    {
        TSysCallsOverride use(fullDisk);
        EXPECT_THROW(document_.Apply(TChange::Delete(1)), EInOutError);
    }
    EXPECT_EQ(document_.Count(), 2);
    EXPECT_TRUE(log_.events.empty());
    EXPECT_EQ(JournalChanges(), std::vector<TChange>{TChange::Sort(TSortKey::Surname)});
}

// A folder's store saves, keeps copies and takes lists, and offers nothing of a server's: the
// window enables its commands by that alone, and a command it does not offer is refused.
TEST_F(RegisterDocumentTest, AFolderSaysWhatItCanDoAndWhereItIs) {
    for (const auto& [can, has] :
         std::vector<std::pair<TStoreCan, bool>>{{TStoreCan::Change, true},
                                                 {TStoreCan::Save, true},
                                                 {TStoreCan::KeepCopies, true},
                                                 {TStoreCan::AddLists, true},
                                                 {TStoreCan::Upload, false},
                                                 {TStoreCan::CopyOut, false},
                                                 {TStoreCan::News, false},
                                                 {TStoreCan::History, false}}) {
        EXPECT_EQ(document_.Can(can), has) << static_cast<int>(can);
    }
    const TStorePlace place = document_.Where();
    ASSERT_TRUE(std::holds_alternative<TFolderPlace>(place));
    EXPECT_EQ(std::get<TFolderPlace>(place).baseFileName, "baza.txt");
    EXPECT_EQ(document_.ServerSocket(), -1);
    Open(document_);
    EXPECT_TRUE(document_.EntryHistory(0).empty());
    try {
        document_.CopyToFolderWork("elsewhere");
        ADD_FAILURE() << "a folder's register was copied out";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), EInOutError::kNotOffered);
    }
}

// A change says whether it was made; one that finds nothing to work on is journaled and told
// as it always was, but is no success and nothing to take back.
TEST_F(RegisterDocumentTest, AChangeTellsWhetherItWasMade) {
    Open(document_);
    EXPECT_EQ(document_.Apply(TChange::Delete(2)), TChangeOutcome::Made);
    EXPECT_EQ(document_.Apply(TChange::Delete(5)), TChangeOutcome::NothingToChange);
    EXPECT_EQ(document_.Apply(TChange::Sort(static_cast<TSortKey>(9))),
              TChangeOutcome::NothingToChange);
    EXPECT_EQ(document_.Count(), 1);
    EXPECT_EQ(document_.Undo(), TChangeOutcome::Made);
    EXPECT_EQ(document_.Count(), 2);
    EXPECT_EQ(document_.Undo(), TChangeOutcome::NothingToChange);  // nothing left to take back
    EXPECT_EQ(document_.Redo(), TChangeOutcome::Made);
    EXPECT_EQ(document_.Count(), 1);
}

// While a task reads the register off the window's thread, no change reaches it: every door
// refuses with the one error, and the register, the journal and the history stay as they were.
// The document's own works hold the register from when they are handed out until they end.
TEST_F(RegisterDocumentTest, NoChangeWhileATaskReadsTheRegister) {
    Open(document_);
    document_.Apply(TChange::Delete(2));
    log_.events.clear();
    const auto refused = [this](const std::function<void()>& change) {
        try {
            change();
            ADD_FAILURE() << "a change was let through while the register is read";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.Code(), EInOutError::kRegisterBeingRead);
        }
    };
    {
        const TReadLease lease = document_.ReadLease();
        EXPECT_TRUE(document_.BeingRead());
        refused([this] {
            document_.Apply(TChange::Add({"Zil", "", "", "", "", "Sidorov", "", ""}));
        });
        refused([this] { document_.Undo(); });
        refused([this] { document_.ApplySort({.key = TSortKey::Model, .order = {}}); });
    }
    TRegisterDocument::TSortWork sortWork = document_.SortWork(TSortKey::Surname);
    TRegisterDocument::TSaveWork saveWork = document_.SaveWork();
    refused([this] { document_.Apply(TChange::Delete(1)); });
    TNoProgress progress;
    const TSortedOrder sorted = sortWork(progress);
    refused([this] { document_.Redo(); });  // the Save's work is still to run
    saveWork(progress);
    EXPECT_FALSE(document_.BeingRead());

    EXPECT_EQ(document_.Count(), 1);
    EXPECT_TRUE(log_.events.empty());
    EXPECT_EQ(JournalChanges(), std::vector<TChange>{TChange::Delete(2)});
    ASSERT_NE(document_.NextUndo(), nullptr);
    EXPECT_EQ(document_.NextUndo()->change, TChange::Delete(2));
    EXPECT_EQ(document_.NextRedo(), nullptr);
    document_.ApplySort(sorted);  // once the works have ended, changes go through again
    EXPECT_EQ(document_.NextUndo()->change, TChange::Sort(TSortKey::Surname));
}

// The Sort window computes the order on a thread of its own, then makes the Sort with it:
// the same change as through Apply, journaled, undoable and told alike.
TEST_F(RegisterDocumentTest, ASortInStepsIsTheSortThatApplyMakes) {
    Open(document_);
    log_.events.clear();
    TNoProgress progress;
    const TSortedOrder sorted = document_.SortWork(TSortKey::Model)(progress);  // GAZ before VAZ
    EXPECT_EQ(document_.Register()->GetModel(0), "VAZ");  // the work changes nothing
    EXPECT_TRUE(document_.Saved());
    EXPECT_FALSE(fs::exists(JournalName("baza.txt")));

    document_.ApplySort(sorted);
    EXPECT_EQ(document_.Register()->GetModel(0), "GAZ");
    EXPECT_FALSE(document_.Saved());
    EXPECT_EQ(log_.events, (std::vector<std::string>{"entries", "current 0", "unsaved"}));
    EXPECT_EQ(JournalChanges(), std::vector<TChange>{TChange::Sort(TSortKey::Model)});
    ASSERT_NE(document_.NextUndo(), nullptr);
    EXPECT_EQ(document_.NextUndo()->change, TChange::Sort(TSortKey::Model));
    document_.Undo();
    EXPECT_EQ(document_.Register()->GetModel(0), "VAZ");
    EXPECT_EQ(JournalChanges(),
              (std::vector<TChange>{TChange::Sort(TSortKey::Model), TChange::Reorder({1, 0})}));
}

TEST_F(RegisterDocumentTest, SaveWritesTheFilesAndStartsTheJournalAfresh) {
    Open(document_);
    document_.Apply(TChange::Delete(2));
    log_.events.clear();
    Save();
    EXPECT_EQ(ReadBytes("baza.txt"), "VAZ White A1 77 2008 Ivanov Ivan Street\r\n");
    EXPECT_TRUE(document_.Saved());
    EXPECT_EQ(log_.events, std::vector<std::string>{"saved"});
    EXPECT_FALSE(fs::exists(JournalName("baza.txt")));

    // A file changed by another program since is replaced only when the user says so.
    WriteBytes("baza.txt", kTwoEntries);
    questions_.answers = {false, true};
    EXPECT_FALSE(document_.BeginSave());
    EXPECT_TRUE(document_.BeginSave());
    EXPECT_EQ(questions_.asked, (std::vector<std::string>{"changed file", "changed file"}));
}

TEST_F(RegisterDocumentTest, AnotherCopyOfTheRegisterIsAskedAbout) {
    TRegisterLock otherCopy;
    ASSERT_TRUE(otherCopy.Take("baza.txt"));
    questions_.answers = {false};
    EXPECT_FALSE(document_.BeginOpen());
    document_.OpenStopped();
    EXPECT_FALSE(document_.Loaded());

    questions_.answers = {true};
    Open(document_);
    EXPECT_EQ(questions_.asked, (std::vector<std::string>{"another copy", "another copy"}));
    EXPECT_EQ(document_.Count(), 2);
}

TEST_F(RegisterDocumentTest, ChangesACrashLeftComeBackAsRestoredUnsavedData) {
    {
        TScriptedQuestions crashed;
        TRegisterDocument first(crashed);
        Open(first);
        first.Apply(TChange::Delete(1));
        first.Apply(TChange::Sort(TSortKey::Model));
    }  // gone without a word, as in a crash: the journal stays
    questions_.answers = {true};
    Open(document_);
    EXPECT_EQ(questions_.asked, std::vector<std::string>{"restore 2"});
    EXPECT_EQ(document_.Count(), 1);
    EXPECT_FALSE(document_.Saved());
    EXPECT_EQ(log_.events, (std::vector<std::string>{"entries restored", "unsaved"}));
}

TEST_F(RegisterDocumentTest, LeavingGivesUpTheJournal) {
    Open(document_);
    document_.Apply(TChange::Delete(1));
    ASSERT_TRUE(fs::exists(JournalName("baza.txt")));
    document_.Leave();
    EXPECT_FALSE(fs::exists(JournalName("baza.txt")));
    EXPECT_EQ(ReadBytes("baza.txt"), kTwoEntries);
}

TEST_F(RegisterDocumentTest, UndoAndRedoAreChangesOfTheirOwnThatShowTheEntry) {
    Open(document_);
    document_.Apply(TChange::Delete(1));
    Save();
    log_.events.clear();

    document_.Undo();
    EXPECT_EQ(document_.Count(), 2);
    EXPECT_EQ(document_.Register()->GetSurname(0), "Ivanov");
    EXPECT_FALSE(document_.Saved());
    EXPECT_EQ(log_.events, (std::vector<std::string>{"entries", "current 0", "unsaved"}));
    EXPECT_EQ(document_.NextUndo(), nullptr);
    ASSERT_NE(document_.NextRedo(), nullptr);
    EXPECT_EQ(document_.NextRedo()->change, TChange::Delete(1));
    // The journal started afresh at the Save, so the record brings the values with it.
    EXPECT_EQ(JournalChanges(),
              std::vector<TChange>{TChange::Insert(
                  0, {"VAZ", "White", "A1", "77", "2008", "Ivanov", "Ivan", "Street"})});

    log_.events.clear();
    document_.Redo();
    EXPECT_EQ(document_.Count(), 1);
    EXPECT_EQ(log_.events, (std::vector<std::string>{"entries", "current 0", "unsaved"}));
    EXPECT_EQ(JournalChanges().back(), TChange::Delete(1));
}

TEST_F(RegisterDocumentTest, ACrashAfterAnUndoGivesBackTheStateAfterIt) {
    {
        TScriptedQuestions crashed;
        TRegisterDocument first(crashed);
        Open(first);
        first.Apply(TChange::Sort(TSortKey::Model));  // GAZ before VAZ
        first.Apply(TChange::Edit(0, {"ZAZ", "", "", "", "", "", "", ""}));
        first.Apply(TChange::Delete(2));
        first.Undo();
        first.Undo();
        first.Redo();
        first.Undo();
        first.Undo();
    }  // gone without a word, as in a crash
    questions_.answers = {true};
    Open(document_);
    EXPECT_EQ(questions_.asked, std::vector<std::string>{"restore 8"});
    std::string rows;
    for (std::int32_t i = 0; i < document_.Count(); ++i) {
        std::string row;
        document_.Register()->RowText(i, row);
        rows += row + "|";
    }
    EXPECT_EQ(rows,
              "1\nVAZ\nWhite\nA1\n77\n2008\nIvanov\nIvan\nStreet|"
              "2\nGAZ\nBlue\nB2\n50\n2007\nPetrov\nPetr\nRoad|");
    // A fresh Open begins with nothing to take back.
    EXPECT_EQ(document_.NextUndo(), nullptr);
    EXPECT_EQ(document_.NextRedo(), nullptr);
}

TEST_F(RegisterDocumentTest, ANewChangeAfterAnUndoDropsWhatCouldBeRedone) {
    Open(document_);
    document_.Apply(TChange::Delete(2));
    document_.Undo();
    document_.Apply(TChange::Sort(TSortKey::Model));
    EXPECT_EQ(document_.NextRedo(), nullptr);
    ASSERT_NE(document_.NextUndo(), nullptr);
    EXPECT_EQ(document_.NextUndo()->change, TChange::Sort(TSortKey::Model));
    document_.Undo();
    EXPECT_EQ(document_.NextUndo(), nullptr);
    // A change that finds no entry has nothing to take back.
    document_.Apply(TChange::Delete(7));
    EXPECT_EQ(document_.NextUndo(), nullptr);
}

namespace {

TEntryRows ThreeListRows() {
    TEntryRows rows;
    rows.Push({"zil", "  red", "c3", "78", "2011", "abramov", "oleg", "lane"});
    rows.Push({"uaz", "green", "d4", "40", "2009", "sidorov", "ivan", "hill"});
    rows.Push({"kia", "grey", "e5", "16", "2022", "kim", "anna", "new road 1"});
    return rows;
}

// The two entries as Open read them, then the three appended as Add appends them.
constexpr std::string_view kFiveSaved =
    "VAZ White A1 77 2008 Ivanov Ivan Street\r\n"
    "GAZ Blue B2 50 2007 Petrov Petr Road\r\n"
    "ZIL Red C3 78 2011 Abramov Oleg Lane\r\n"
    "UAZ Green D4 40 2009 Sidorov Ivan Hill\r\n"
    "KIA Grey E5 16 2022 Kim Anna New Road 1\r\n";

}  // namespace

TEST_F(RegisterDocumentTest, AListBroughtInIsOneChangeOneRecordAndOneStepBack) {
    Open(document_);
    log_.events.clear();
    document_.Apply(TChange::Append(ThreeListRows()));
    EXPECT_EQ(document_.Count(), 5);
    EXPECT_EQ(log_.events, (std::vector<std::string>{"entries", "current 2", "unsaved"}));
    EXPECT_EQ(JournalChanges(), std::vector<TChange>{TChange::Append(ThreeListRows())});

    document_.Undo();
    EXPECT_EQ(document_.Count(), 2);
    EXPECT_EQ(document_.NextUndo(), nullptr);
    document_.Redo();
    EXPECT_EQ(document_.Count(), 5);
    EXPECT_EQ(JournalChanges().size(), 3u);
    Save();
    EXPECT_EQ(ReadBytes("baza.txt"), kFiveSaved);
}

TEST_F(RegisterDocumentTest, AListBroughtInComesBackAfterAKill) {
    {
        TScriptedQuestions crashed;
        TRegisterDocument first(crashed);
        Open(first);
        first.Apply(TChange::Append(ThreeListRows()));
        first.Apply(TChange::Delete(1));
        first.Undo();
        first.Undo();
        first.Redo();
    }  // gone without a word, as in a crash: the journal stays
    questions_.answers = {true};
    Open(document_);
    EXPECT_EQ(questions_.asked, std::vector<std::string>{"restore 5"});
    EXPECT_EQ(document_.Count(), 5);
    Save();
    EXPECT_EQ(ReadBytes("baza.txt"), kFiveSaved);
}

// A record the worker could not write is thrown where the window's thread takes the Append,
// and nothing of it is made.
TEST_F(RegisterDocumentTest, AListWhoseRecordTheJournalRefusesIsNotAppended) {
    Open(document_);
    document_.Apply(TChange::Sort(TSortKey::Surname));
    log_.events.clear();
    TFullDisk fullDisk;
    TPreparedAppend prepared;
    {
        TSysCallsOverride use(fullDisk);
        prepared = document_.PrepareAppend(ThreeListRows());
    }
    EXPECT_THROW(document_.ApplyAppend(std::move(prepared)), EInOutError);
    EXPECT_EQ(document_.Count(), 2);
    EXPECT_TRUE(log_.events.empty());
    EXPECT_EQ(JournalChanges(), std::vector<TChange>{TChange::Sort(TSortKey::Surname)});
    EXPECT_EQ(document_.NextUndo()->change, TChange::Sort(TSortKey::Surname));
}

// The entries built beforehand make exactly the change Apply makes, journaled the same way,
// the record written before the window's thread takes it.
TEST_F(RegisterDocumentTest, AListPreparedOnAWorkerIsTheAppendThatApplyMakes) {
    Open(document_);
    const TEntryRows rows = ThreeListRows();
    TPreparedAppend prepared = document_.PrepareAppend(rows);
    EXPECT_EQ(JournalChanges(), std::vector<TChange>{TChange::Append(rows)});
    EXPECT_EQ(document_.Count(), 2);
    document_.ApplyAppend(std::move(prepared));
    EXPECT_EQ(document_.Count(), 5);
    EXPECT_EQ(JournalChanges(), std::vector<TChange>{TChange::Append(rows)});
    ASSERT_NE(document_.NextUndo(), nullptr);
    EXPECT_EQ(document_.NextUndo()->undo, TChange::Truncate(2));
    Save();
    EXPECT_EQ(ReadBytes("baza.txt"), kFiveSaved);
    document_.Undo();
    EXPECT_EQ(document_.Count(), 2);
}

// The views are told which entries each change touched, in positions after it; an order, a
// list taken back and whatever else is told as a reset.
TEST_F(RegisterDocumentTest, EachChangeTellsWhichEntriesItTouched) {
    Open(document_);
    log_.tables.clear();
    const TChange::TValues values{"Lada", "b", "c", "d", "e", "f", "g", "h"};
    document_.Apply(TChange::Edit(1, values));
    document_.Apply(TChange::Add(values));
    document_.Apply(TChange::Delete(1));
    document_.Undo();  // the deleted entry put back in its place
    document_.Undo();  // the entry added deleted
    document_.Apply(TChange::Append(ThreeListRows()));
    document_.Undo();  // the list cut off
    document_.Apply(TChange::Sort(TSortKey::Model));
    document_.Undo();  // the old order
    using T = TTableChange;
    EXPECT_EQ(log_.tables,
              (std::vector<TTableChange>{T::Changed(1), T::Inserted(2, 1), T::Removed(0, 1),
                                         T::Inserted(0, 1), T::Removed(2, 1), T::Inserted(2, 3),
                                         T::Reset(), T::Reset(), T::Reset()}));
}
