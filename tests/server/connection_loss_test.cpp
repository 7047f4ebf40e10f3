// A connection that breaks between and during commands, a server that stops and comes
// back, and a change whose acknowledgement was lost: a connection closed between commands is
// made anew by the next command, a command that meets a break changes nothing here, the next
// one works, and no change is ever made twice.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "RegisterCompare.h"
#include "ServerFixture.h"
#include "os/InOutError.h"

namespace {

class ConnectionLoss : public TSharedRegisterTest {
public:
    // Returns once the server process has gone.
    void Terminate(int serverProcess) const {
        Admin("SELECT pg_terminate_backend($1, 5000)", TPgParams().Int(serverProcess));
    }

protected:
    // Waits until the server process waits for a lock.
    void AwaitLockWait(int serverProcess) const {
        TPgConnection admin(ConnInfo(TServerFixture::kSuperuser));
        for (int tries = 0; tries < 1000; ++tries) {
            const TPgResult waiting = admin.Exec(
                "SELECT count(*) FROM pg_stat_activity WHERE pid = $1 AND wait_event_type = "
                "'Lock'",
                TPgParams().Int(serverProcess));
            if (std::string_view(PQgetvalue(waiting.get(), 0, 0)) == "1") {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        FAIL() << "the client never waited for the register";
    }
    std::int32_t ServerCount() const { return Client()->Register().Count(); }
};

void ExpectLost(const std::function<void()>& command) {
    try {
        command();
        ADD_FAILURE() << "the command met no broken connection";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), EInOutError::kServerError);
        EXPECT_TRUE(std::string_view(error.what()).starts_with("Connection to the server lost: ") ||
                    std::string_view(error.what()).starts_with("Cannot connect to the server: "))
            << error.what();
    }
}

TEST_F(ConnectionLoss, BetweenCommandsTheNextCommandConnectsAnewAndWorks) {
    const auto client = Client();
    const auto other = Client();
    const TChange add = TChange::Add(Values("Ваз", "Иванов"));
    int process = client->ServerProcessId();
    Terminate(process);
    EXPECT_EQ(client->Commit(add, NewChangeId()), TCommitResult::Applied);
    EXPECT_NE(client->ServerProcessId(), process);
    EXPECT_EQ(client->Register().Count(), 1);
    EXPECT_EQ(ServerCount(), 1);
    // Fetch and Load find a closed connection the same way.
    process = other->ServerProcessId();
    Terminate(process);
    EXPECT_TRUE(other->Fetch());
    EXPECT_NE(other->ServerProcessId(), process);
    EXPECT_EQ(other->Register().Count(), 1);
    Terminate(client->ServerProcessId());
    client->Load();
    EXPECT_EQ(client->Register().Count(), 1);
}

struct TBreakCase {
    const char* name;
    // Breaks the connection of the server process that waits in its commit's transaction;
    // true when the server itself went down and must be started again.
    bool (*breakIt)(const ConnectionLoss& test, int serverProcess);
};

class DuringACommit : public ConnectionLoss, public ::testing::WithParamInterface<TBreakCase> {};

TEST_P(DuringACommit, NothingIsMadeAndTheRetryMakesItOnce) {
    const auto client = Client();
    const TChange add = TChange::Add(Values("Ваз", "Иванов"));
    const std::string id = NewChangeId();
    // Another session holds the register, so the commit waits in its transaction.
    auto holder = std::make_unique<TPgConnection>(ConnInfo(TServerFixture::kSuperuser));
    holder->Exec("BEGIN");
    holder->Exec("UPDATE orvel_register SET last_seq = last_seq");
    bool lost = false;
    std::thread commit([&] {
        try {
            client->Commit(add, id);
        } catch (const EInOutError&) {
            lost = true;
        }
    });
    AwaitLockWait(client->ServerProcessId());
    const bool serverDown = GetParam().breakIt(*this, client->ServerProcessId());
    commit.join();
    if (serverDown) {
        holder.reset();
        TServerFixture::Server().Start();
    } else {
        holder->Exec("COMMIT");
    }
    EXPECT_TRUE(lost);
    EXPECT_EQ(client->Register().Count(), 0);
    EXPECT_EQ(ServerCount(), 0);
    EXPECT_EQ(client->Commit(add, id), TCommitResult::Applied);
    EXPECT_EQ(client->Commit(add, id), TCommitResult::Applied);
    EXPECT_EQ(client->Register().Count(), 1);
    EXPECT_EQ(ServerCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, DuringACommit,
                         ::testing::Values(TBreakCase{"TheServerProcessTerminated",
                                                      [](const ConnectionLoss& test,
                                                         int serverProcess) {
                                                          test.Terminate(serverProcess);
                                                          return false;
                                                      }},
                                           TBreakCase{"TheServerStopped",
                                                      [](const ConnectionLoss&, int) {
                                                          TServerFixture::Server().Stop();
                                                          return true;
                                                      }},
                                           TBreakCase{"TheServerCrashed",
                                                      [](const ConnectionLoss&, int) {
                                                          TServerFixture::Server().Crash();
                                                          return true;
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TRetryCase {
    const char* name;
    TChange change;
};

class LostAcknowledgement : public ConnectionLoss,
                            public ::testing::WithParamInterface<TRetryCase> {};

// The first client's change was made, but it never heard so; its retry under the same id,
// from the state it had before, is recognised.
TEST_P(LostAcknowledgement, TheRetryWithTheSameIdIsNotMadeAgain) {
    const auto setup = Client();
    Torvel local;
    for (int i = 0; i < 4; ++i) {
        const TChange add = TChange::Add(Values("Model-" + std::to_string(4 - i), "S"));
        ASSERT_EQ(setup->Commit(add, NewChangeId()), TCommitResult::Applied);
        ApplyChange(local, add);
    }
    const auto madeIt = Client();
    const auto retries = Client();
    const std::string id = NewChangeId();
    ASSERT_EQ(madeIt->Commit(GetParam().change, id), TCommitResult::Applied);
    EXPECT_EQ(retries->Commit(GetParam().change, id), TCommitResult::Applied);
    ApplyChange(local, GetParam().change);
    EXPECT_TRUE(SameRegister(local, retries->Register()));
    EXPECT_TRUE(SameRegister(local, Client()->Register()));
    EXPECT_EQ(retries->LastSeen(), madeIt->LastSeen());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LostAcknowledgement,
    ::testing::Values(TRetryCase{"Add", TChange::Add(Values("Ваз", "Иванов"))},
                      TRetryCase{"Edit", TChange::Edit(1, Values("Ваз", "Иванов"))},
                      TRetryCase{"Delete", TChange::Delete(2)},
                      TRetryCase{"Insert", TChange::Insert(1, Values("Ваз", "Иванов"))},
                      TRetryCase{"Sort", TChange::Sort(TSortKey::Model)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionLoss, AStoppedServerFailsTheCommandCleanlyAndWorksOnceBack) {
    const auto client = Client();
    const auto other = Client();
    ASSERT_EQ(client->Commit(TChange::Add(Values("Ваз", "Иванов")), NewChangeId()),
              TCommitResult::Applied);
    TServerFixture::Server().Stop();
    const std::string id = NewChangeId();
    ExpectLost([&] { client->Commit(TChange::Delete(1), id); });
    ExpectLost([&] { client->Commit(TChange::Delete(1), id); });
    EXPECT_EQ(client->Register().Count(), 1);
    TServerFixture::Server().Start();
    EXPECT_EQ(client->Commit(TChange::Delete(1), id), TCommitResult::Applied);
    EXPECT_EQ(client->Register().Count(), 0);
    // The other client connects anew at its next command and catches up in it.
    EXPECT_TRUE(other->Fetch());
    EXPECT_EQ(other->Register().Count(), 0);
}

}  // namespace
