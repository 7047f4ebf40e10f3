// A change whose acknowledgement is lost on the way back (a relay of the test's own drops the
// server's reply and closes the connection): it is made once, whether the client finds out
// itself or the clerk presses again, and a change the server made is never reported as
// failed because what came after its COMMIT broke.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ServerClerk.h"
#include "ServerFixture.h"
#include "os/InOutError.h"
#include "tools/TcpRelay.h"

namespace {

// An Add is one statement, the call of the schema's function, committed as it ends.
constexpr const char* kAddCall = "orvel_add(";

class LostAcknowledgementThroughARelay : public TSharedRegisterTest {
protected:
    void SetUp() override {
        TSharedRegisterTest::SetUp();
        relay_ = std::make_unique<TTcpRelay>(TServerFixture::Server().SocketPath());
        // The relay speaks no TLS, as the test's server.
        clerk_ = std::make_unique<TClerk>("host=127.0.0.1 port=" + std::to_string(relay_->Port()) +
                                          " sslmode=disable dbname=" + database_ +
                                          " user=" + TServerFixture::kClerk);
        clerk_->Open();
    }
    std::int32_t ServerCount() const { return Client()->Register().Count(); }
    static TChange::TValues Entry(const char* model) {
        TChange::TValues values;
        values.fill("x");
        values[0] = model;
        return values;
    }

    std::unique_ptr<TTcpRelay> relay_;
    std::unique_ptr<TClerk> clerk_;
};

TEST_F(LostAcknowledgementThroughARelay, TheClientFindsTheChangeInTheLogAndReportsItMade) {
    relay_->DropReplyTo(kAddCall);
    clerk_->document.Apply(TChange::Add(Entry("LOST-ACK")));
    EXPECT_EQ(relay_->DroppedReplies(), 1);
    EXPECT_EQ(ServerCount(), 1);
    EXPECT_EQ(clerk_->document.Count(), 1);
    EXPECT_FALSE(clerk_->document.ServerBehind());
    ASSERT_NE(clerk_->document.NextUndo(), nullptr);  // a change made, to be taken back
}

// The server cannot be asked after the break: the command fails, and the clerk's second press
// goes under the same change id, which the server recognises.
TEST_F(LostAcknowledgementThroughARelay, TheClerkPressingAgainMakesTheChangeOnce) {
    const TChange add = TChange::Add(Entry("RETRIED"));
    relay_->DropReplyTo(kAddCall);
    relay_->Refuse(true);
    EXPECT_THROW(clerk_->document.Apply(add), EInOutError);
    EXPECT_EQ(relay_->DroppedReplies(), 1);
    EXPECT_EQ(clerk_->document.Count(), 0);
    EXPECT_EQ(ServerCount(), 1);  // made, but the clerk could not be told
    relay_->Refuse(false);
    clerk_->document.Apply(add);
    EXPECT_EQ(ServerCount(), 1);
    EXPECT_EQ(clerk_->document.Count(), 1);
    // A new command is a new change, even with the same values.
    clerk_->document.Apply(add);
    EXPECT_EQ(ServerCount(), 2);
}

// The connection breaks in the reading of the log just after the COMMIT: the change was made
// and is reported made; the copy here follows once the server answers again.
TEST_F(LostAcknowledgementThroughARelay, ABreakAfterTheCommitLeavesTheChangeMadeAndTheCopyBehind) {
    relay_->DropReplyTo("FROM orvel_change WHERE seq >");
    relay_->Refuse(true);
    clerk_->document.Apply(TChange::Add(Entry("MADE")));
    EXPECT_EQ(relay_->DroppedReplies(), 1);
    EXPECT_EQ(ServerCount(), 1);
    EXPECT_TRUE(clerk_->document.ServerBehind());
    EXPECT_EQ(clerk_->document.Count(), 0);
    EXPECT_THROW(clerk_->document.TakeServerNews(), EInOutError);
    EXPECT_TRUE(clerk_->document.ServerBehind());
    relay_->Refuse(false);
    clerk_->document.TakeServerNews();
    EXPECT_FALSE(clerk_->document.ServerBehind());
    EXPECT_EQ(clerk_->document.Count(), 1);
}

}  // namespace
