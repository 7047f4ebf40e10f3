// Clients of one shared register on a real server: every kind of change against the local
// register's own rules, conflicts between clients, the incremental fetch, upload and the
// folder copy.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "RegisterCompare.h"
#include "ServerFixture.h"
#include "files/Files.h"
#include "os/InOutError.h"
#include "server/LogVerifier.h"
#include "server/ServerTables.h"

namespace {

// A register whose entries hold `first` .. `first + count - 1` in their model and surname.
void Fill(TSharedRegister& client, Torvel& local, int first, int count) {
    for (int i = first; i < first + count; ++i) {
        const TChange add = TChange::Add(
            Values("model-" + std::to_string(i % 3), "surname-" + std::to_string(100 - i)));
        ASSERT_EQ(client.Commit(add, NewChangeId()), TCommitResult::Applied);
        ApplyChange(local, add);
    }
}

// Two clients that have both seen a register of `entries` entries, and that register.
class TwoClients : public TSharedRegisterTest {
protected:
    void Start(int entries) {
        first_ = Client();
        second_ = Client();
        Fill(*first_, local_, 0, entries);
        ASSERT_TRUE(second_->Fetch());
    }

    std::unique_ptr<TSharedRegister> first_;
    std::unique_ptr<TSharedRegister> second_;
    Torvel local_;
};

class SharedRegister : public TSharedRegisterTest {};

struct TKindCase {
    const char* name;
    std::vector<TChange> changes;
};

// A list of `count` entries brought in, the i-th holding `prefix` and i in its model and
// surname, with the values of `extra` first.
TEntryRows ListRows(const std::string& prefix, int count, const TChange::TValues& extra = {}) {
    TEntryRows rows;
    const auto push = [&rows](const TChange::TValues& values) {
        TValueViews views;
        for (int i = 0; i < kFieldCount; ++i) {
            views[i] = values[static_cast<std::size_t>(i)];
        }
        rows.Push(views);
    };
    if (!extra[0].empty()) {
        push(extra);
    }
    for (int i = 0; i < count; ++i) {
        push(Values(prefix + "-" + std::to_string(i), " " + prefix + "ов-" + std::to_string(i)));
    }
    return rows;
}

// Rows as a register holds them.
TEntryRows StoredRows(const std::vector<TChange::TValues>& entries) {
    TEntryRows rows;
    for (const TChange::TValues& values : entries) {
        TValueViews views;
        for (int i = 0; i < kFieldCount; ++i) {
            views[i] = values[static_cast<std::size_t>(i)];
        }
        rows.Push(views);
    }
    return rows;
}

// The order of a Sort's Undo: the entries' former places, one for each place now.
const std::vector<std::uint32_t>& FormerIndexAt(const TChange& undo) {
    return std::get<TChange::TReorder>(undo.what).formerIndexAt;
}

// Each change both on the server and on a local register; they must agree after each.
class ChangeKinds : public TSharedRegisterTest, public ::testing::WithParamInterface<TKindCase> {};

TEST_P(ChangeKinds, ServerStoresWhatTheLocalRegisterWould) {
    const auto client = Client();
    Torvel local;
    Fill(*client, local, 0, 5);
    for (const TChange& change : GetParam().changes) {
        const TCommitResult result = client->Commit(change, NewChangeId());
        const bool changedLocally = ApplyChange(local, change).has_value();
        EXPECT_EQ(result, changedLocally ? TCommitResult::Applied : TCommitResult::NothingToChange);
        ASSERT_TRUE(SameRegister(local, client->Register()));
        // A client that loads afresh sees the same bytes in the same order.
        ASSERT_TRUE(SameRegister(local, Client()->Register()));
    }
}

// The bytes from `from` to `to`, and `extra` after them.
std::string EveryByte(int from, int to, const std::string& extra = {}) {
    std::string bytes;
    for (int b = from; b <= to; ++b) {
        bytes.push_back(static_cast<char>(b));
    }
    return bytes + extra;
}

// Values that mean something to SQL or to a quoting routine, each in its field's room.
const TChange::TValues kHostile{"O'Brien\"X\"",     "\\\\\\x41\\N",
                                "';DROP--",         "$1$$%s",
                                "\xC0\xFF\xE0\xB8", "\xA8\xB8ёЁ\x98",
                                "Robert');--",      "'; DROP TABLE orvel_entry; -- \\x41 $$ %s"};
// Every byte a value may hold, each field filled to its room in "typefile": no byte below
// the blank, and the blank in the address only (the text data file separates the others by
// blanks).
const TChange::TValues kEveryByte{
    EveryByte(33, 52),  EveryByte(53, 72),   EveryByte(73, 82),   EveryByte(83, 92),
    EveryByte(93, 102), EveryByte(103, 142), EveryByte(143, 182), EveryByte(183, 255, " mid ")};

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeKinds,
    ::testing::Values(
        TKindCase{"AddNormalisesAsLocally",
                  {TChange::Add({"вАЗ-2107", "  белый ", "a123bc", "77", "2020", " иВАНОВ",
                                 "пЁТР  ", "  ул. лЕНИНА  1 "})}},
        TKindCase{"AddHostileValues", {TChange::Add(kHostile)}},
        TKindCase{"InsertAndPutKeepEveryByte",
                  {TChange::Insert(2, kEveryByte), TChange::Put(0, kHostile),
                   TChange::Insert(7, kHostile), TChange::Insert(0, kEveryByte)}},
        TKindCase{"EditKeepsEmptyValues",
                  {TChange::Edit(1, {"", "Красный", "", "", "", "Петров", "", ""})}},
        TKindCase{"DeleteFirstLastAndMiddle",
                  {TChange::Delete(1), TChange::Delete(4), TChange::Delete(2)}},
        TKindCase{"EveryKeyStableByUnsignedBytes",
                  {TChange::Insert(1, kEveryByte), TChange::Put(3, kHostile),
                   TChange::Sort(TSortKey::Model), TChange::Sort(TSortKey::Number),
                   TChange::Sort(TSortKey::InspectionYear), TChange::Sort(TSortKey::Surname)}},
        TKindCase{"UndoKinds",
                  {TChange::Sort(TSortKey::Surname), TChange::Reorder({4, 3, 2, 1, 0}),
                   TChange::Delete(3), TChange::Insert(2, Values("Back", "Again")),
                   TChange::Put(4, kHostile)}},
        TKindCase{"InsertsAtOnePlace", std::vector<TChange>(20, TChange::Insert(1, kHostile))},
        TKindCase{"AListAppendedTakenBackAndMadeAgain",
                  {TChange::Append(ListRows("вАЗ", 3, kHostile)), TChange::Truncate(5),
                   TChange::AppendStored(StoredRows({kEveryByte, kHostile})), TChange::Truncate(5),
                   TChange::Truncate(5)}},
        TKindCase{"OutsideTheRegisterChangesNothing",
                  {TChange::Edit(5, Values("A", "B")), TChange::Delete(0), TChange::Delete(6),
                   TChange::Sort(static_cast<TSortKey>(5)), TChange::Insert(6, kHostile),
                   TChange::Put(-1, kHostile), TChange::Reorder({0, 1, 2, 3}),
                   TChange::Reorder({0, 0, 1, 2, 3})}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TwoClients, ConcurrentEditsOfOneEntryOneWinsTheOtherIsTold) {
    Start(3);

    ASSERT_EQ(first_->Commit(TChange::Edit(1, Values("First", "Winner")), NewChangeId()),
              TCommitResult::Applied);
    EXPECT_EQ(second_->Commit(TChange::Edit(1, Values("Second", "Loser")), NewChangeId()),
              TCommitResult::Conflict);

    // The loser's copy shows the winner's entry; the server holds nothing of the loser's.
    EXPECT_EQ(second_->Register().GetModel(1), "FIRST");
    EXPECT_TRUE(SameRegister(first_->Register(), second_->Register()));
    EXPECT_TRUE(SameRegister(first_->Register(), Client()->Register()));
    // Now that it has seen the change, its own edit goes through.
    EXPECT_EQ(second_->Commit(TChange::Edit(1, Values("Second", "Later")), NewChangeId()),
              TCommitResult::Applied);
    EXPECT_EQ(Client()->Register().GetModel(1), "SECOND");
}

TEST_F(TwoClients, EditsOfOtherEntriesDoNotConflict) {
    Start(3);
    ASSERT_EQ(first_->Commit(TChange::Edit(0, Values("First", "A")), NewChangeId()),
              TCommitResult::Applied);
    EXPECT_EQ(second_->Commit(TChange::Delete(3), NewChangeId()), TCommitResult::Applied);
    EXPECT_EQ(second_->Register().Count(), 2);
    EXPECT_EQ(second_->Register().GetModel(0), "FIRST");
    EXPECT_TRUE(SameRegister(second_->Register(), Client()->Register()));
}

struct TRaceCase {
    const char* name;
    TChange winner;
    TChange loser;
};

class DeleteAgainstEdit : public TwoClients, public ::testing::WithParamInterface<TRaceCase> {};

TEST_P(DeleteAgainstEdit, TheLaterOfTwoChangesToOneEntryChangesNothing) {
    Start(4);
    ASSERT_EQ(first_->Commit(GetParam().winner, NewChangeId()), TCommitResult::Applied);
    const std::int64_t seen = first_->LastSeen();
    EXPECT_EQ(second_->Commit(GetParam().loser, NewChangeId()), TCommitResult::Conflict);
    ApplyChange(local_, GetParam().winner);
    EXPECT_TRUE(SameRegister(local_, second_->Register()));
    EXPECT_TRUE(SameRegister(local_, Client()->Register()));
    EXPECT_FALSE(first_->Fetch()) << "the refused change reached the log";
    EXPECT_EQ(first_->LastSeen(), seen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteAgainstEdit,
    ::testing::Values(
        TRaceCase{"EditOfADeletedEntry", TChange::Delete(2), TChange::Edit(1, Values("X", "Y"))},
        TRaceCase{"DeleteOfAnEditedEntry", TChange::Edit(1, Values("X", "Y")), TChange::Delete(2)},
        TRaceCase{"DeleteOfADeletedEntry", TChange::Delete(3), TChange::Delete(3)},
        TRaceCase{"PutOfAnEditedEntry", TChange::Edit(3, Values("X", "Y")),
                  TChange::Put(3, kHostile)},
        TRaceCase{"InsertBesideADeletedEntry", TChange::Delete(2), TChange::Insert(1, kHostile)},
        TRaceCase{"InsertWhereAnotherWasInserted", TChange::Insert(2, kHostile),
                  TChange::Insert(2, kEveryByte)},
        TRaceCase{"InsertWhereAnotherWasDeleted", TChange::Delete(3),
                  TChange::Insert(3, kEveryByte)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SharedRegister, SortReordersForEveryoneAndLaterAddsGoToTheEnd) {
    const auto sorter = Client();
    const auto adder = Client();
    Torvel local;
    Fill(*adder, local, 0, 6);
    ASSERT_TRUE(sorter->Fetch());
    ASSERT_EQ(sorter->Commit(TChange::Sort(TSortKey::Surname), NewChangeId()),
              TCommitResult::Applied);
    ApplyChange(local, TChange::Sort(TSortKey::Surname));
    EXPECT_TRUE(SameRegister(local, sorter->Register()));
    // The adder has not seen the sort when it adds; its entry goes to the end all the same.
    ASSERT_EQ(adder->Commit(TChange::Add(Values("Aaa", "Aaa")), NewChangeId()),
              TCommitResult::Applied);
    ApplyChange(local, TChange::Add(Values("Aaa", "Aaa")));
    EXPECT_EQ(adder->Register().GetSurname(6), "Aaa");
    EXPECT_TRUE(SameRegister(local, adder->Register()));
    ASSERT_TRUE(sorter->Fetch());
    EXPECT_TRUE(SameRegister(local, sorter->Register()));
    EXPECT_TRUE(SameRegister(local, Client()->Register()));
}

// A Sort or an Undo made on a copy that has not yet seen another clerk's changes orders the
// entries it saw; what was added or put back meanwhile follows them in the order it came, and
// what was deleted meanwhile stays deleted.
TEST_F(SharedRegister, AnOrderMadeOnACopyBehindKeepsWhatCameMeanwhileAfterIt) {
    const auto sorter = Client();
    const auto other = Client();
    Torvel local;
    Fill(*other, local, 0, 6);
    ASSERT_TRUE(sorter->Fetch());
    Torvel seen = local;
    const std::optional<TChange> undo = ApplyChange(seen, TChange::Sort(TSortKey::Surname));
    ASSERT_TRUE(undo.has_value());
    const TChange meanwhile[] = {TChange::Add(Values("Late", "Aaa")), TChange::Delete(2),
                                 TChange::Insert(0, Values("Back", "Bbb"))};
    for (const TChange& change : meanwhile) {
        ASSERT_EQ(other->Commit(change, NewChangeId()), TCommitResult::Applied);
    }
    ASSERT_EQ(sorter->Commit(TChange::Sort(TSortKey::Surname), NewChangeId()),
              TCommitResult::Applied);
    // The six seen, sorted, less the one deleted, then the entry put back and the one added.
    // The entry deleted, record 2 as the other clerk saw it, is where the sort put it.
    Torvel expected = seen;
    expected.Delete(static_cast<std::int32_t>(FormerIndexAt(*undo)[1]) + 1);
    ApplyChange(expected, TChange::Add(Values("Late", "Aaa")));
    ApplyChange(expected, TChange::Insert(expected.Count(), Values("Back", "Bbb")));
    EXPECT_TRUE(SameRegister(expected, sorter->Register()));
    ASSERT_TRUE(other->Fetch());
    EXPECT_TRUE(SameRegister(expected, other->Register()));
    EXPECT_TRUE(SameRegister(expected, Client()->Register()));
}

TEST_F(SharedRegister, AnUndoOfASortAfterAnotherClerksAddKeepsTheAddAtTheEnd) {
    const auto sorter = Client();
    const auto adder = Client();
    Torvel local;
    Fill(*sorter, local, 0, 5);
    ASSERT_TRUE(adder->Fetch());
    const Torvel before = local;
    const std::optional<TChange> undo = ApplyChange(local, TChange::Sort(TSortKey::Surname));
    ASSERT_EQ(sorter->Commit(TChange::Sort(TSortKey::Surname), NewChangeId()),
              TCommitResult::Applied);
    ASSERT_EQ(adder->Commit(TChange::Add(Values("Late", "Aaa")), NewChangeId()),
              TCommitResult::Applied);
    ASSERT_EQ(sorter->Commit(*undo, NewChangeId()), TCommitResult::Applied);
    Torvel expected = before;
    ApplyChange(expected, TChange::Add(Values("Late", "Aaa")));
    EXPECT_TRUE(SameRegister(expected, sorter->Register()));
    ASSERT_TRUE(adder->Fetch());
    EXPECT_TRUE(SameRegister(expected, adder->Register()));
    EXPECT_TRUE(SameRegister(expected, Client()->Register()));
}

// The Undo of a Sort is worked out on the copy as the Sort left it; the copy may have taken
// other clerks' changes before the clerk undoes it, and the Sort is taken back all the same.
TEST_F(SharedRegister, AnUndoOfASortAfterTheCopyHasTakenOtherClerksChangesTakesItBack) {
    const auto sorter = Client();
    const auto other = Client();
    Torvel local;
    Fill(*sorter, local, 0, 5);
    ASSERT_TRUE(other->Fetch());
    const Torvel before = local;
    const std::optional<TChange> undo = ApplyChange(local, TChange::Sort(TSortKey::Surname));
    ASSERT_TRUE(undo.has_value());
    ASSERT_EQ(sorter->Commit(TChange::Sort(TSortKey::Surname), NewChangeId()),
              TCommitResult::Applied);
    ASSERT_TRUE(other->Fetch());
    // The other clerk deletes the first entry of the sorted register and adds one.
    ASSERT_EQ(other->Commit(TChange::Delete(1), NewChangeId()), TCommitResult::Applied);
    ASSERT_EQ(other->Commit(TChange::Add(Values("Late", "Aaa")), NewChangeId()),
              TCommitResult::Applied);
    ASSERT_TRUE(sorter->Fetch());
    ASSERT_EQ(sorter->Register().Count(), 5);
    ASSERT_EQ(sorter->Commit(*undo, NewChangeId()), TCommitResult::Applied);
    Torvel expected = before;
    const std::vector<std::uint32_t>& order = FormerIndexAt(*undo);
    expected.Delete(
        static_cast<std::int32_t>(std::find(order.begin(), order.end(), 0u) - order.begin()) + 1);
    ApplyChange(expected, TChange::Add(Values("Late", "Aaa")));
    EXPECT_TRUE(SameRegister(expected, sorter->Register()));
    ASSERT_TRUE(other->Fetch());
    EXPECT_TRUE(SameRegister(expected, other->Register()));
    EXPECT_TRUE(SameRegister(expected, Client()->Register()));
}

// An order the owner wrote past the functions, or that a client sent, naming an entry twice,
// an id of no entry and not naming another: every copy, loaded or following the log, takes
// it alike, the entry not named first, the one named twice where it is first named.
TEST_F(SharedRegister, AnOrderThatIsNoPermutationIsTakenAlikeByEveryCopy) {
    const auto clerk = Client();
    Torvel local;
    Fill(*clerk, local, 0, 4);
    const auto follower = Client();
    const TPgResult rows = TPgConnection(ConnInfo(TServerFixture::kReader))
                               .Exec("SELECT id, surname FROM orvel_entry ORDER BY id", {}, true);
    ASSERT_EQ(PQntuples(rows.get()), 4);
    const auto id = [&rows](int row) { return CellInt(rows.get(), row, 0); };
    const auto surname = [&rows](int row) { return std::string(CellBytes(rows.get(), row, 1)); };
    // The two lowest ids named by none; the highest named twice; 5 names no entry.
    const std::vector<std::int64_t> sent{id(3), 5, id(2), id(3)};
    TPgConnection(ConnInfo())
        .Exec("SELECT orvel_reorder(gen_random_uuid(), $1, $2)",
              TPgParams().Int(clerk->LastSeen()).Bytes(PackedIds(sent)));
    ASSERT_TRUE(follower->Fetch());
    const std::vector<std::string> expected{surname(0), surname(1), surname(3), surname(2)};
    const auto surnames = [](const Torvel& registry) {
        std::vector<std::string> all;
        for (std::int32_t i = 0; i < registry.Count(); ++i) {
            all.emplace_back(registry.View(i, TField::Surname));
        }
        return all;
    };
    EXPECT_EQ(surnames(follower->Register()), expected);
    EXPECT_EQ(surnames(Client()->Register()), expected);
    // The same ids written by the owner into the order's chunks, read by a Load.
    Admin("UPDATE orvel_order SET ids = $1", TPgParams().Bytes(PackedIds(sent)));
    EXPECT_EQ(surnames(Client()->Register()), expected);
}

// A chunk of the order that insertions have grown past twice its size is split in two, with
// the chunks' keys numbered anew where there is no room between them.
TEST_F(SharedRegister, InsertionsIntoAFullChunkSplitItAndTheOrderStays) {
    const auto clerk = Client();
    Torvel local;
    for (int i = 0; i < 2048; ++i) {
        ApplyChange(local,
                    TChange::Add(Values("M" + std::to_string(i % 7), "S" + std::to_string(i))));
    }
    clerk->Upload(local);
    ASSERT_TRUE(clerk->Fetch());
    // Both chunks as one of twice the size, and a chunk after it at the next key.
    Admin(
        "UPDATE orvel_order SET ids = ids || (SELECT ids FROM orvel_order WHERE chunk = 1048576) "
        "WHERE chunk = 0");
    Admin("DELETE FROM orvel_order WHERE chunk = 1048576");
    const auto other = Client();
    const auto make = [&](const TChange& change) {
        ASSERT_EQ(clerk->Commit(change, NewChangeId()), TCommitResult::Applied);
        ApplyChange(local, change);
    };
    // The entry added starts a chunk; its key is then put next to the full chunk's.
    make(TChange::Add(Values("Tail", "T")));
    Admin("UPDATE orvel_order SET chunk = 1 WHERE chunk = 1048576");
    for (const std::int32_t at : {5, 100, 2000}) {
        make(TChange::Insert(at, Values("Put", std::to_string(at))));
    }
    EXPECT_TRUE(SameRegister(local, clerk->Register()));
    ASSERT_TRUE(other->Fetch());
    EXPECT_TRUE(SameRegister(local, other->Register()));
    EXPECT_TRUE(SameRegister(local, Client()->Register()));
    const TPgResult chunks =
        TPgConnection(ConnInfo(TServerFixture::kReader))
            .Exec("SELECT max(length(ids)) <= 16384, count(*) FROM orvel_order");
    EXPECT_STREQ(PQgetvalue(chunks.get(), 0, 0), "t");
    EXPECT_STREQ(PQgetvalue(chunks.get(), 0, 1), "3");
}

// An order of more chunks than a four-byte number can give keys to, as a Sort of a few million
// entries writes.
TEST_F(SharedRegister, AnOrderOfMillionsOfIdsIsWrittenWhole) {
    TPgConnection owner(ConnInfo(TServerFixture::kSuperuser));
    owner.Exec(
        "SELECT orvel_order_set(string_agg(int8send(i), '\\x'::bytea ORDER BY i)) FROM "
        "generate_series(1, 2200000) AS i");
    const TPgResult chunks =
        owner.Exec("SELECT count(*), sum(length(ids)) / 8, max(chunk) / 1048576 FROM orvel_order");
    EXPECT_STREQ(PQgetvalue(chunks.get(), 0, 0), "2149");
    EXPECT_STREQ(PQgetvalue(chunks.get(), 0, 1), "2200000");
    EXPECT_STREQ(PQgetvalue(chunks.get(), 0, 2), "2148");
}

TEST_F(SharedRegister, FetchBringsAnotherClientsChangeWithinASecond) {
    const auto writer = Client();
    const auto reader = Client();
    EXPECT_FALSE(reader->Fetch());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(writer->Commit(TChange::Add(kHostile), NewChangeId()), TCommitResult::Applied);
    pollfd wait{.fd = reader->Socket(), .events = POLLIN, .revents = 0};
    ASSERT_EQ(::poll(&wait, 1, 1000), 1) << "no notification within a second";
    ASSERT_TRUE(reader->Fetch());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(SameRegister(writer->Register(), reader->Register()));
    EXPECT_EQ(reader->LastSeen(), writer->LastSeen());
    EXPECT_FALSE(reader->Fetch());
}

// A list of more entries than one call takes is one change that every client follows and the
// log vouches for; made again under its id it is not made twice; taken back it is unless
// another clerk changed one of its entries since.
TEST_F(SharedRegister, AListComesInAsOneChangeAndIsTakenBackAsOne) {
    const auto bringer = Client();
    const auto other = Client();
    Torvel local;
    Fill(*bringer, local, 0, 3);
    const TChange list = TChange::Append(ListRows("Ford", 5000));
    const std::string id = NewChangeId();
    ASSERT_EQ(bringer->Commit(list, id), TCommitResult::Applied);
    ApplyChange(local, list);
    EXPECT_TRUE(SameRegister(local, bringer->Register()));
    ASSERT_EQ(bringer->Commit(list, id), TCommitResult::Applied);  // a retry: made once
    EXPECT_EQ(bringer->Register().Count(), 5003);
    ASSERT_TRUE(other->Fetch());
    EXPECT_TRUE(SameRegister(local, other->Register()));
    EXPECT_TRUE(SameRegister(local, Client()->Register()));

    ASSERT_EQ(other->Commit(TChange::Truncate(3), NewChangeId()), TCommitResult::Applied);
    ApplyChange(local, TChange::Truncate(3));
    ASSERT_TRUE(bringer->Fetch());
    EXPECT_TRUE(SameRegister(local, bringer->Register()));
    EXPECT_TRUE(SameRegister(local, Client()->Register()));

    ASSERT_EQ(bringer->Commit(TChange::Append(ListRows("Kia", 3)), NewChangeId()),
              TCommitResult::Applied);
    ASSERT_TRUE(other->Fetch());
    ASSERT_EQ(other->Commit(TChange::Edit(4, Values("Changed", "Since")), NewChangeId()),
              TCommitResult::Applied);
    EXPECT_EQ(bringer->Commit(TChange::Truncate(3), NewChangeId()), TCommitResult::Conflict);
    EXPECT_EQ(bringer->Register().Count(), 6);
    EXPECT_EQ(Client()->Register().Count(), 6);
    // Another clerk's entry after the list: the list is not taken back with it.
    ASSERT_EQ(bringer->Commit(TChange::Append(ListRows("Uaz", 2)), NewChangeId()),
              TCommitResult::Applied);
    ASSERT_EQ(other->Commit(TChange::Add(Values("Late", "Comer")), NewChangeId()),
              TCommitResult::Applied);
    ASSERT_TRUE(bringer->Fetch());
    EXPECT_EQ(bringer->Commit(TChange::Truncate(6), NewChangeId()), TCommitResult::Conflict);
    EXPECT_EQ(Client()->Register().Count(), 9);

    const TLogVerdict verdict = VerifyLog(ConnInfo(TServerFixture::kReader));
    EXPECT_TRUE(verdict.intact) << verdict.finding;
}

TEST_F(SharedRegister, UploadFillsAnEmptyRegisterOnly) {
    Torvel folder;
    ApplyChange(folder, TChange::Add(Values("Ваз", "Иванов")));
    folder.Insert(1, {kEveryByte[0], kEveryByte[1], kEveryByte[2], kEveryByte[3], kEveryByte[4],
                      kEveryByte[5], kEveryByte[6], kEveryByte[7]});
    // Large enough to be read on two connections at once.
    for (int i = 0; i < 80'000; ++i) {
        ApplyChange(folder, TChange::Add(Values("Model-" + std::to_string(i % 977),
                                                "Petrov-" + std::to_string(i % 101))));
    }
    const auto watcher = Client();
    const auto uploader = Client();
    uploader->Upload(folder);
    EXPECT_TRUE(uploader->Fetch());
    EXPECT_TRUE(SameRegister(folder, uploader->Register()));
    EXPECT_TRUE(watcher->Fetch());
    EXPECT_TRUE(SameRegister(folder, watcher->Register()));
    EXPECT_TRUE(SameRegister(folder, Client()->Register()));
    // Changes after the upload go on from there; a sort leaves the table's rows out of the
    // register's order.
    ASSERT_EQ(watcher->Commit(TChange::Delete(1), NewChangeId()), TCommitResult::Applied);
    ASSERT_EQ(watcher->Commit(TChange::Sort(TSortKey::Surname), NewChangeId()),
              TCommitResult::Applied);
    ASSERT_TRUE(uploader->Fetch());
    EXPECT_EQ(uploader->Register().Count(), folder.Count() - 1);
    EXPECT_TRUE(SameRegister(watcher->Register(), Client()->Register()));

    try {
        uploader->Upload(folder);
        FAIL() << "an upload into a register that is not empty went through";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), EInOutError::kServerError);
        EXPECT_STREQ(error.what(),
                     "The server's register is not empty: a folder can be uploaded only into an "
                     "empty register");
    }
    EXPECT_EQ(Client()->Register().Count(), folder.Count() - 1);
}

std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(SharedRegister, CopyToAFolderIsWhatAFolderSaveWrites) {
    const auto client = Client();
    Torvel local;
    Fill(*client, local, 0, 20);
    for (const TChange& change :
         {TChange::Add(Values("Ваз-2107", "Иванов")), TChange::Edit(3, Values("", "Сидоров")),
          TChange::Delete(5), TChange::Sort(TSortKey::Number)}) {
        ASSERT_EQ(client->Commit(change, NewChangeId()), TCommitResult::Applied);
        ApplyChange(local, change);
    }
    std::string pattern = std::filesystem::temp_directory_path() / "orvel-copy-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path root = pattern;
    std::filesystem::create_directory(root / "saved");
    std::filesystem::create_directory(root / "copied");
    TBaseFile base{(root / "saved" / kBaseFileName).string()};
    TTypeFile types{(root / "saved" / kTypeFileName).string()};
    SaveBaseFiles(base, types, local);
    client->SaveCopy((root / "copied").string());
    for (const char* name : {kBaseFileName, kTypeFileName}) {
        const std::string saved = Bytes(root / "saved" / name);
        EXPECT_FALSE(saved.empty()) << name;
        EXPECT_EQ(saved, Bytes(root / "copied" / name)) << name;
    }
    std::filesystem::remove_all(root);
}

}  // namespace
