// The register document on a shared register: two documents on one real server, as two
// clerks' windows use them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "RegisterCompare.h"
#include "ServerClerk.h"
#include "ServerFixture.h"
#include "common/Cp1251Literal.h"
#include "document/DocumentObserver.h"
#include "document/RegisterDocument.h"
#include "files/DocumentQuestions.h"
#include "files/RegisterStore.h"
#include "os/InOutError.h"
#include "os/Progress.h"

namespace {

namespace fs = std::filesystem;

// Values in the register's own bytes, as the window hands them over.
TChange::TValues Entry(const char* model, const char* surname) {
    return Values(Cp1251(model), Cp1251(surname));
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class SharedDocument : public TSharedRegisterTest {
protected:
    void SetUp() override {
        TSharedRegisterTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "orvel-shared-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

// An Undo of an entry another clerk changed meanwhile is not made: the clerk is told, and the
// step stays where it was, to take back or not once the table shows the server's entry.
TEST_F(SharedDocument, AnUndoBeatenByAnotherClerkLeavesTheHistoryAsItWas) {
    TClerk first(ConnInfo());
    first.Open();
    first.document.Apply(TChange::Add(Entry("Ваз", "Иванов")));
    EXPECT_EQ(first.document.Apply(TChange::Edit(0, Entry("Газ", "Иванов"))), TChangeOutcome::Made);
    TClerk second(ConnInfo());
    second.Open();
    second.document.Apply(TChange::Edit(0, Entry("Зил", "Петров")));
    const TUndoStep before = *first.document.NextUndo();

    EXPECT_EQ(first.document.Undo(), TChangeOutcome::ChangedElsewhere);
    EXPECT_EQ(first.questions.changedElsewhere, (std::vector<std::optional<std::int32_t>>{1}));
    ASSERT_NE(first.document.NextUndo(), nullptr);
    EXPECT_EQ(first.document.NextUndo()->change, before.change);
    EXPECT_EQ(first.document.NextUndo()->undo, before.undo);
    EXPECT_EQ(first.document.NextRedo(), nullptr);
    EXPECT_EQ(first.document.Register()->GetSurname(0), Cp1251("Петров"));
    EXPECT_EQ(first.document.Apply(TChange::Edit(0, Entry("Уаз", "Сидоров"))),
              TChangeOutcome::Made);  // the table now shows what the server holds
}

TEST_F(SharedDocument, ChangesReachTheOtherClerkAndAreNeverUnsaved) {
    TClerk first(ConnInfo());
    TClerk second(ConnInfo());
    first.Open();
    second.Open();
    first.events.events.clear();
    second.events.events.clear();

    first.document.Apply(TChange::Add(Entry("Ваз", "Иванов")));
    first.document.Apply(TChange::Add(Entry("Газ", "Петров")));
    first.document.Apply(TChange::Sort(TSortKey::Surname));
    EXPECT_TRUE(first.document.Saved());
    EXPECT_FALSE(first.document.BeginSave());
    first.document.MarkUnsaved();
    EXPECT_TRUE(first.document.Saved());
    EXPECT_EQ(first.events.events, (std::vector<std::string>{"change", "change", "change"}));

    second.document.TakeServerNews();
    EXPECT_EQ(second.events.events, std::vector<std::string>{"remote"});
    ASSERT_TRUE(SameRegister(*first.document.Register(), *second.document.Register()));
    EXPECT_EQ(second.document.Register()->GetSurname(0), Cp1251("Иванов"));
    second.document.TakeServerNews();  // nothing new: nobody is told
    EXPECT_EQ(second.events.events.size(), 1U);
}

// The second clerk changes an entry the first still shows as it was: the first one's change
// of it is not made, the first is told, and the table follows the server.
TEST_F(SharedDocument, AChangeOfAnEntryAnotherClerkChangedFirstIsNotMade) {
    TClerk first(ConnInfo());
    first.Open();
    for (const char* surname : {"Иванов", "Петров", "Сидоров"}) {
        first.document.Apply(TChange::Add(Entry("Ваз", surname)));
    }
    TClerk second(ConnInfo());
    second.Open();
    first.events.events.clear();

    second.document.Apply(TChange::Edit(1, Entry("Уаз", "Петрова")));
    first.document.Apply(TChange::Edit(1, Entry("Зил", "Петровский")));
    second.document.Apply(TChange::Delete(3));
    first.document.Apply(TChange::Delete(3));
    EXPECT_EQ(first.questions.changedElsewhere, (std::vector<std::optional<std::int32_t>>{2, 3}));
    EXPECT_EQ(first.events.events, (std::vector<std::string>{"remote", "remote"}));
    ASSERT_TRUE(SameRegister(*second.document.Register(), *first.document.Register()));
    EXPECT_EQ(first.document.Register()->GetSurname(1), Cp1251("Петрова"));
    // Nothing to take back of the changes that were not made: the Adds are next.
    ASSERT_NE(first.document.NextUndo(), nullptr);
    EXPECT_EQ(first.document.NextUndo()->change.Kind(), TChangeKind::Add);
}

TEST_F(SharedDocument, UndoAndRedoAreChangesOnTheServer) {
    TClerk first(ConnInfo());
    TClerk second(ConnInfo());
    first.Open();
    for (const char* surname : {"Сидоров", "Иванов", "Петров"}) {
        first.document.Apply(TChange::Add(Entry("Ваз", surname)));
    }
    first.document.Apply(TChange::Sort(TSortKey::Surname));
    first.document.Apply(TChange::Delete(2));
    const Torvel afterDelete = *first.document.Register();

    first.document.Undo();  // the Delete
    first.document.Undo();  // the Sort
    second.Open();
    EXPECT_EQ(second.document.Register()->GetSurname(0), Cp1251("Сидоров"));
    EXPECT_EQ(second.document.Register()->Count(), 3);

    first.document.Redo();
    first.document.Redo();
    second.document.TakeServerNews();
    EXPECT_TRUE(SameRegister(afterDelete, *second.document.Register()));
    EXPECT_TRUE(first.questions.changedElsewhere.empty());
}

// A Sort as the Sort window makes it, its order worked out on a thread: on a server it is the
// server's sort, for every clerk, and taken back like any other.
TEST_F(SharedDocument, ASortInStepsIsTheServersSort) {
    TClerk first(ConnInfo());
    first.Open();
    for (const char* surname : {"Сидоров", "Иванов", "Петров"}) {
        first.document.Apply(TChange::Add(Entry("Ваз", surname)));
    }
    TNoProgress progress;
    first.document.ApplySort(first.document.SortWork(TSortKey::Surname)(progress));
    EXPECT_EQ(first.document.Register()->GetSurname(0), Cp1251("Иванов"));
    TClerk second(ConnInfo());
    second.Open();
    EXPECT_TRUE(SameRegister(*first.document.Register(), *second.document.Register()));
    ASSERT_NE(first.document.NextUndo(), nullptr);
    EXPECT_EQ(first.document.NextUndo()->change.Kind(), TChangeKind::Sort);
    first.document.Undo();
    second.document.TakeServerNews();
    EXPECT_EQ(second.document.Register()->GetSurname(0), Cp1251("Сидоров"));
}

TEST_F(SharedDocument, AReaderMayNotChangeAndTheServerRefusesAllTheSame) {
    TClerk clerk(ConnInfo());
    clerk.Open();
    clerk.document.Apply(TChange::Add(Entry("Ваз", "Иванов")));
    TClerk reader(ConnInfo(TServerFixture::kReader));
    EXPECT_TRUE(clerk.document.Can(TStoreCan::Change));
    EXPECT_FALSE(reader.document.Can(TStoreCan::Change));
    EXPECT_TRUE(reader.document.Can(TStoreCan::CopyOut));
    EXPECT_FALSE(reader.document.Can(TStoreCan::Upload));
    reader.Open();
    EXPECT_EQ(reader.document.Count(), 1);
    EXPECT_THROW(reader.document.Apply(TChange::Delete(1)), EInOutError);
    EXPECT_EQ(reader.document.Count(), 1);
    EXPECT_EQ(reader.document.NextUndo(), nullptr);
}

// A folder's register goes up whole, and a copy of the shared one comes down as the files a
// folder's Save writes: here the same files as the folder's own after a Save there.
TEST_F(SharedDocument, AFolderUploadedComesBackAsTheSameFiles) {
    const fs::path office = folder_ / "office";
    const fs::path copy = folder_ / "copy";
    fs::create_directories(office);
    fs::create_directories(copy);
    std::ofstream(office / "baza.txt", std::ios::binary)
        << "ваз белый а1 77 2008 иванов иван ул.ленина\r\n"
           "ГАЗ СИНИЙ Б2 50 2007 ПЕТРОВ ПЁТР 'a'\\b\r\n"
           "зил  м2 78 2011 абрамов олег\n";
    TNoProgress progress;
    TServerQuestions folderQuestions;
    TRegisterDocument folderDocument(folderQuestions, office.string());
    ASSERT_TRUE(folderDocument.BeginOpen());
    folderDocument.Install(folderDocument.OpenWork()(progress));
    folderDocument.Recover();
    folderDocument.MarkUnsaved();
    ASSERT_TRUE(folderDocument.BeginSave());
    folderDocument.SaveCompleted(folderDocument.SaveWork()(progress));
    folderDocument.Leave();
    // Read now: reading the folder for the upload converts its "baza.txt" into "typefile"
    // again, as every Open does, and the conversion keeps the colour as typed.
    const std::string savedText = ReadFile(office / "baza.txt");
    const std::string savedRecords = ReadFile(office / "typefile");

    TClerk clerk(ConnInfo());
    clerk.document.Upload(clerk.document.FolderReadWork(office.string())(progress));
    EXPECT_TRUE(clerk.document.Loaded());
    EXPECT_EQ(clerk.document.Count(), 3);
    clerk.document.CopyToFolderWork(copy.string())(progress);
    EXPECT_EQ(ReadFile(copy / "baza.txt"), savedText);
    EXPECT_EQ(ReadFile(copy / "typefile"), savedRecords);

    // Not into a register that holds entries.
    EXPECT_THROW(clerk.document.Upload(clerk.document.FolderReadWork(office.string())(progress)),
                 EInOutError);
    EXPECT_EQ(clerk.document.Count(), 3);
}

class TStopAtOnce : public TProgress {
public:
    void Report(std::uint64_t, std::uint64_t) override { throw ECancelled(); }
};

// Stopped in the midst of the server's data, as the progress box's "Отмена" stops it: nothing
// changes, and the connection is ready for the next command.
TEST_F(SharedDocument, AnOpenStoppedHalfwayChangesNothingAndTheNextCommandWorks) {
    Torvel big;
    for (int i = 0; i < 70'000; ++i) {
        big.Insert(i, {"VAZ", "White", "A" + std::to_string(i), "77", "2008", "Ivanov", "I", "X"});
    }
    TClerk clerk(ConnInfo());
    TSharedRegister(ConnInfo()).Upload(big);
    TStopAtOnce stop;
    EXPECT_THROW(clerk.document.OpenWork()(stop), ECancelled);
    clerk.document.OpenStopped();
    EXPECT_FALSE(clerk.document.Loaded());
    EXPECT_EQ(clerk.document.Count(), 0);

    clerk.Open();
    EXPECT_EQ(clerk.document.Count(), 70'000);
    clerk.document.Apply(TChange::Delete(1));
    EXPECT_EQ(clerk.document.Count(), 69'999);
    EXPECT_EQ(clerk.document.Register()->GetNumber(0), "A1");
}

TEST_F(SharedDocument, AServerThatCannotBeReachedLeavesTheFolderRegister) {
    TServerQuestions questions;
    TRegisterDocument document(questions, folder_.string());
    EXPECT_THROW(document.SwitchToServer("host=" + folder_.string() + " dbname=none"), EInOutError);
    EXPECT_TRUE(std::holds_alternative<TFolderPlace>(document.Where()));
    EXPECT_EQ(document.Folder(), folder_.string());
}

}  // namespace
