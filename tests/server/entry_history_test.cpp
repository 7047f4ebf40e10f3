// An entry's history as the server's log holds it: every change that touched the entry,
// newest first, each with the login of the clerk who made it and the values before and after.
#include <gtest/gtest.h>

#include "RegisterCompare.h"
#include "ServerFixture.h"

namespace {

class EntryHistory : public TSharedRegisterTest {};

TEST_F(EntryHistory, EveryChangeOfTheEntryNewestFirstWithItsClerk) {
    const auto clerk = Client();
    TSharedRegister other(ConnInfo(TServerFixture::kSecretClerk),
                          TSecret(std::string(TTestServer::kSecretPassword)));
    other.Load();
    const TChange::TValues added = Values("Bmw", "Иванов");
    const TChange::TValues edited = Values("Gaz", "Петров");
    const TChange::TValues theOthers = Values("Zil", "Сидоров");
    const auto commit = [](TSharedRegister& client, const TChange& change) {
        ASSERT_EQ(client.Commit(change, NewChangeId()), TCommitResult::Applied);
    };
    commit(*clerk, TChange::Add(Values("Uaz", "Кузнецов")));
    commit(*clerk, TChange::Add(added));
    TChange::TValues stored;
    for (int i = 0; i < kFieldCount; ++i) {
        stored[static_cast<std::size_t>(i)] =
            clerk->Register().Views(1)[static_cast<std::size_t>(i)];
    }
    commit(*clerk, TChange::Edit(1, edited));
    // Undo of the edit: the values it replaced put back as they were stored.
    commit(*clerk, TChange::Put(1, stored));
    commit(*clerk, TChange::Sort(TSortKey::Model));
    other.Fetch();
    // The entry is second after the sort ("BMW" before "UAZ").
    ASSERT_EQ(other.Register().GetModel(0), "BMW");
    commit(other, TChange::Edit(0, theOthers));
    // Another entry's change is not in this one's history.
    commit(other, TChange::Edit(1, edited));
    clerk->Fetch();

    const std::vector<TEntryChange> history = clerk->History(0);
    ASSERT_EQ(history.size(), 5U);
    const std::string clerkName = TServerFixture::kClerk;
    const std::string otherName = TServerFixture::kSecretClerk;
    const int put = static_cast<int>(TChangeKind::Put);
    const struct {
        int kind;
        std::string by;
    } expected[] = {{put, otherName},
                    {static_cast<int>(TChangeKind::Sort), clerkName},
                    {put, clerkName},
                    {put, clerkName},
                    {static_cast<int>(TChangeKind::Add), clerkName}};
    for (std::size_t i = 0; i < history.size(); ++i) {
        EXPECT_EQ(history[i].kind, expected[i].kind) << i;
        EXPECT_EQ(history[i].madeBy, expected[i].by) << i;
        EXPECT_EQ(history[i].madeAt.size(), 19U) << history[i].madeAt;
        if (i > 0) {
            EXPECT_LT(history[i].seq, history[i - 1].seq);
        }
    }
    EXPECT_EQ(history[1].sortKey, 1);
    EXPECT_FALSE(history[1].before || history[1].after);
    // Each put shows what it replaced: the other clerk's edit replaced the restored values,
    // the undo the clerk's edit, which replaced what the add stored.
    ASSERT_TRUE(history[0].before && history[0].after && history[2].before && history[3].before &&
                history[4].after);
    EXPECT_EQ((*history[0].after)[0], "ZIL");
    EXPECT_EQ((*history[0].before)[0], "BMW");
    EXPECT_EQ((*history[2].before)[0], "GAZ");
    EXPECT_EQ(*history[3].before, *history[4].after);
    EXPECT_FALSE(history[4].before);

    // The other entry's: its add, the sort, the other clerk's edit.
    const std::vector<TEntryChange> second = clerk->History(1);
    ASSERT_EQ(second.size(), 3U);
    EXPECT_EQ(second[0].madeBy, otherName);
    EXPECT_EQ((*second[0].before)[0], "UAZ");
    // A deleted entry's last row holds what it was.
    commit(*clerk, TChange::Delete(1));
    const TPgResult gone = TPgConnection(ConnInfo(TServerFixture::kReader))
                               .Exec(
                                   "SELECT kind, convert_from(old_model, 'UTF8') FROM "
                                   "orvel_change ORDER BY seq DESC LIMIT 1");
    EXPECT_STREQ(PQgetvalue(gone.get(), 0, 0), "3");
    EXPECT_STREQ(PQgetvalue(gone.get(), 0, 1), "ZIL");
}

}  // namespace
