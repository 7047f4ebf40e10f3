// A primary and a streaming standby of the test's own (pg_basebackup), clerks on a multi-host
// string naming both, and the primary lost. With the standby behind, the promoted server
// numbers other changes and entries as the ones a window has seen: the window loads the
// register anew and no Edit reaches a wrong entry. With a synchronous standby, no change
// reported applied is lost and the window follows the promoted server without a reload.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "RegisterCompare.h"
#include "ServerClerk.h"
#include "ServerFixture.h"
#include "os/InOutError.h"

namespace {

using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

class Failover : public ::testing::Test {
protected:
    void SetUp() override {
        primary_ = std::make_unique<TTestServer>();
        database_ = primary_->NewDatabase();
        standby_ = std::make_unique<TTestServer>(TTestServer::TStandbyOf{*primary_});
    }

    // The string a clerk's window is given: the primary first, then the standby.
    std::string BothHosts() const {
        return "host=" + primary_->Host() + "," + standby_->Host() + " dbname=" + database_ +
               " user=" + TTestServer::kClerk;
    }
    std::int32_t StandbyEntries() const {
        TPgConnection standby(standby_->ConnInfo(database_) + " target_session_attrs=any");
        const TPgResult count = standby.Exec("SELECT count(*) FROM orvel_entry");
        return std::stoi(PQgetvalue(count.get(), 0, 0));
    }
    void AwaitStandbyEntries(std::int32_t entries) const {
        const auto start = TClock::now();
        while (StandbyEntries() != entries) {
            ASSERT_LT(MillisecondsSince(start), 10000) << "the standby never caught up";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Reached once the standby has been promoted: a client on it.
    std::unique_ptr<TSharedRegister> PromotedClient() const {
        auto client = std::make_unique<TSharedRegister>(BothHosts());
        client->Load();
        return client;
    }
    static void AddEntries(TSharedRegister& clerk, const std::string& prefix, int count) {
        for (int i = 1; i <= count; ++i) {
            ASSERT_EQ(
                clerk.Commit(TChange::Add(Values(prefix + std::to_string(i), "S")), NewChangeId()),
                TCommitResult::Applied);
        }
    }
    static std::int32_t Find(const Torvel& registry, const std::string& model) {
        for (std::int32_t i = 0; i < registry.Count(); ++i) {
            if (registry.View(i, TField::Model) == model) {
                return i;
            }
        }
        return -1;
    }

    std::unique_ptr<TTestServer> primary_;
    std::unique_ptr<TTestServer> standby_;
    std::string database_;
};

TEST_F(Failover, BehindTheWindowTheRegisterIsLoadedAnewAndNoEditReachesAnotherEntry) {
    TClerk window(BothHosts());
    window.Open();
    TClerk watching(BothHosts());
    watching.Open();
    TSharedRegister other(BothHosts());
    other.Load();
    AddEntries(other, "BASE-", 5);
    AwaitStandbyEntries(5);
    // The standby stops following; the window sees 40 changes that it will never have.
    standby_->Stop();
    AddEntries(other, "LOST-", 40);
    window.document.TakeServerNews();
    watching.document.TakeServerNews();
    const std::int32_t seen = window.document.Count();
    ASSERT_EQ(seen, 45);
    primary_->Crash();
    standby_->Start();
    standby_->Promote();
    const auto promoted = PromotedClient();
    const std::int32_t kept = promoted->Register().Count();
    ASSERT_EQ(kept, 5);
    AddEntries(*promoted, "NEW-", 40);

    // The Edit of "LOST-40" as the window shows it: on the promoted server its id and version
    // belong to another entry.
    const std::int32_t lost = Find(*window.document.Register(), "LOST-40");
    ASSERT_GE(lost, 0);
    window.events.events.clear();
    window.document.Apply(TChange::Edit(lost, Values("EDITED", "S")));
    EXPECT_EQ(window.events.events, (std::vector<std::string>{"server changed", "remote"}));
    EXPECT_EQ(window.document.NextUndo(), nullptr);
    EXPECT_TRUE(window.questions.changedElsewhere.empty());

    const auto now = PromotedClient();
    std::printf(
        "failover with the standby 40 changes behind: the promoted server kept %d of the "
        "window's %d entries; the window's Edit was not made, the register was loaded anew "
        "(%d entries)\n",
        kept, seen, window.document.Count());
    EXPECT_EQ(Find(now->Register(), "EDITED"), -1);
    EXPECT_EQ(now->Register().Count(), 45);
    for (int i = 1; i <= 40; ++i) {
        EXPECT_GE(Find(now->Register(), "NEW-" + std::to_string(i)), 0) << i;
    }
    EXPECT_TRUE(SameRegister(now->Register(), *window.document.Register()));
    // A window that only follows the log finds the same at its next news.
    watching.events.events.clear();
    watching.document.TakeServerNews();
    EXPECT_EQ(watching.events.events, (std::vector<std::string>{"server changed", "remote"}));
    EXPECT_TRUE(SameRegister(now->Register(), *watching.document.Register()));
    // From then on the window follows the promoted server's log as any other.
    window.document.Apply(TChange::Edit(Find(now->Register(), "NEW-7"), Values("EDITED", "S")));
    EXPECT_EQ(Find(PromotedClient()->Register(), "EDITED"), Find(now->Register(), "NEW-7"));
}

// What a commit costs with the standby waited for, beside one without, is printed too.
TEST_F(Failover, WithASynchronousStandbyNoChangeReportedAppliedIsLost) {
    constexpr int kChanges = 40;
    auto start = TClock::now();
    {
        TSharedRegister asynchronous(BothHosts());
        asynchronous.Load();
        AddEntries(asynchronous, "ASYNC-", kChanges);
    }
    const double asynchronousMs = MillisecondsSince(start);
    primary_->RequireSynchronousStandby();
    TClerk window(BothHosts());
    window.Open();
    start = TClock::now();
    TSharedRegister other(BothHosts());
    other.Load();
    AddEntries(other, "SYNC-", kChanges);
    const double synchronousMs = MillisecondsSince(start);
    window.document.TakeServerNews();
    ASSERT_EQ(window.document.Count(), 2 * kChanges);

    const auto lostAt = TClock::now();
    primary_->Crash();
    standby_->Promote();
    const double promotedMs = MillisecondsSince(lostAt);
    const auto promoted = PromotedClient();
    const std::int32_t kept = promoted->Register().Count();
    EXPECT_EQ(kept, 2 * kChanges);  // every change the clerks were told of
    AddEntries(*promoted, "NEW-", 5);
    window.events.events.clear();
    window.document.TakeServerNews();
    const double followedMs = MillisecondsSince(lostAt);
    EXPECT_EQ(window.events.events, (std::vector<std::string>{"remote"}));  // no reload
    EXPECT_TRUE(SameRegister(PromotedClient()->Register(), *window.document.Register()));
    EXPECT_LT(followedMs, 10000);
    std::printf(
        "failover with a synchronous standby: %d changes applied, %d on the promoted "
        "server; promoted %.0f ms after the primary's crash, the window followed after "
        "%.0f ms; %d commits took %.0f ms with the standby waited for, %.0f ms without\n",
        2 * kChanges, kept, promotedMs, followedMs, kChanges, synchronousMs, asynchronousMs);
    // The window's Edit reaches the entry it shows.
    const std::int32_t last = Find(*window.document.Register(), "SYNC-40");
    window.document.Apply(TChange::Edit(last, Values("EDITED", "S")));
    EXPECT_EQ(Find(PromotedClient()->Register(), "EDITED"), last);
}

}  // namespace
