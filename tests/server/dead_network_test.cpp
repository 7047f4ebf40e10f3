// A network that goes dead (a relay of the test's own stops forwarding: the client's bytes are
// taken and never answered): the client says so within ten seconds instead of waiting for
// ever, and a multi-host string moves on to the next host.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "RegisterCompare.h"
#include "ServerFixture.h"
#include "os/InOutError.h"
#include "tools/TcpRelay.h"

namespace {

using TClock = std::chrono::steady_clock;

// Takes its start from a steady clock, so an adjustment of the system time during a test cannot
// distort the ten-second limit.
double SecondsSince(TClock::time_point start) {
    return std::chrono::duration<double>(TClock::now() - start).count();
}

// Puts a relay between one client and the server. Clients from the base class's Client() do not
// pass through it, so they still reach the server while the relay is silent.
class DeadNetwork : public TSharedRegisterTest {
protected:
    void SetUp() override {
        TSharedRegisterTest::SetUp();
        relay_ = std::make_unique<TTcpRelay>(TServerFixture::Server().SocketPath());
    }
    // A TCP address is used because keepalives and tcp_user_timeout have no effect on a Unix
    // socket.
    std::string ThroughRelay() const {
        return "host=127.0.0.1 port=" + std::to_string(relay_->Port()) +
               " sslmode=disable dbname=" + database_ + " user=" + TServerFixture::kClerk;
    }

    std::unique_ptr<TTcpRelay> relay_;
};

// The register is loaded while the relay still forwards, so the commit meets the silence on an
// open connection and the error must say lost, not that connecting failed. The last check reads
// the server past the relay: the change was made neither here nor there.
TEST_F(DeadNetwork, ACommitIntoABlackHoleIsReportedLostWithinTenSeconds) {
    TSharedRegister client(ThroughRelay());
    client.Load();
    relay_->BlackHole(true);
    const auto start = TClock::now();
    try {
        client.Commit(TChange::Add(Values("Ваз", "Иванов")), NewChangeId());
        ADD_FAILURE() << "a commit into a black hole was reported made";
    } catch (const EInOutError& error) {
        EXPECT_TRUE(std::string_view(error.what()).starts_with("Connection to the server lost: "))
            << error.what();
    }
    const double seconds = SecondsSince(start);
    std::printf("a black hole in a commit was reported after %.1f s (limit 10 s)\n", seconds);
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(client.Register().Count(), 0);
    EXPECT_EQ(Client()->Register().Count(), 0);
}

TEST_F(DeadNetwork, AMultiHostStringMovesOnPastAHostThatDoesNotAnswer) {
    relay_->BlackHole(true);
    const auto start = TClock::now();
    TSharedRegister client("host=127.0.0.1," + TServerFixture::Server().Host() +
                           " port=" + std::to_string(relay_->Port()) +
                           ",5432 sslmode=disable dbname=" + database_ +
                           " user=" + TServerFixture::kClerk);
    client.Load();
    const double seconds = SecondsSince(start);
    std::printf("a multi-host string reached its second host after %.1f s (limit 10 s)\n", seconds);
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(client.Commit(TChange::Add(Values("Ваз", "Иванов")), NewChangeId()),
              TCommitResult::Applied);
}

}  // namespace
