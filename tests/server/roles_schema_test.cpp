// The schema file applied twice, the two group roles, and a reader refused every change by
// the server itself.
#include <gtest/gtest.h>

#include "RegisterCompare.h"
#include "ServerFixture.h"
#include "os/InOutError.h"

namespace {

class RolesAndSchema : public TSharedRegisterTest {};

TEST_F(RolesAndSchema, ApplyingTheSchemaAgainKeepsTheRegister) {
    const auto client = Client();
    ASSERT_EQ(client->Commit(TChange::Add(Values("Ваз", "Иванов")), NewChangeId()),
              TCommitResult::Applied);
    // The client has already committed to this database, so both runs meet a schema in place, with
    // an entry in it.
    InitServer(ConnInfo(TServerFixture::kSuperuser));
    InitServer(ConnInfo(TServerFixture::kSuperuser));
    EXPECT_TRUE(SameRegister(client->Register(), Client()->Register()));
    // The client connected before the schema was applied again must still be able to make changes
    // on its old session.
    EXPECT_EQ(client->Commit(TChange::Delete(1), NewChangeId()), TCommitResult::Applied);
    // Roles belong to the whole cluster, not to one database, so the logins made for the tests are
    // filtered out. The underscore is escaped because LIKE takes a bare one for any character. A
    // false after the colon means that the role cannot log in itself.
    const TPgResult roles = TPgConnection(ConnInfo(TServerFixture::kSuperuser))
                                .Exec(
                                    "SELECT string_agg(rolname || ':' || rolcanlogin, ',' ORDER "
                                    "BY rolname) FROM pg_roles WHERE rolname LIKE 'orvel\\_%' "
                                    "AND rolname NOT LIKE 'orvel\\_test%'");
    EXPECT_STREQ(PQgetvalue(roles.get(), 0, 0), "orvel_clerk:false,orvel_reader:false");
}

TEST_F(RolesAndSchema, ALaterSchemaVersionIsRefused) {
    // Derived from the program's own version, so the test holds when that version is raised.
    const std::string later = std::to_string(kServerSchemaVersion + 1);
    Admin("UPDATE orvel_schema SET version = " + later);
    try {
        InitServer(ConnInfo(TServerFixture::kSuperuser));
        FAIL() << "a newer schema was taken back";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.what(), "Server error: the database holds ORVEL schema version " + later +
                                    ", newer than this program's " +
                                    std::to_string(kServerSchemaVersion));
    }
    // A client gives another message than InitServer, and another than the one for an older
    // schema, which tells the owner to upgrade.
    try {
        Client();
        FAIL() << "a client loaded a register of another version";
    } catch (const EInOutError& error) {
        EXPECT_STREQ(error.what(),
                     "The database holds no register of this version of ORVEL (orvel "
                     "--init-server)");
    }
}

TEST_F(RolesAndSchema, ADatabaseWithoutTheSchemaIsToldApart) {
    // The register's other tables stay, so it is the missing version table that the client has to
    // notice.
    Admin("DROP TABLE orvel_schema");
    EXPECT_THROW(Client(), EInOutError);
}

TEST_F(RolesAndSchema, AReaderLoadsButTheServerRefusesItEveryChange) {
    const auto clerk = Client();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(clerk->Commit(TChange::Add(Values("Ваз", std::to_string(i))), NewChangeId()),
                  TCommitResult::Applied);
    }
    const auto reader = Client(TServerFixture::kReader);
    EXPECT_TRUE(clerk->CanChange());
    EXPECT_FALSE(reader->CanChange());
    EXPECT_TRUE(SameRegister(clerk->Register(), reader->Register()));
    // The changes fit the register of three entries, {2, 1, 0} being a full order of it, so a
    // refusal comes from the reader's rights and not from a bad place.
    for (const TChange& change :
         {TChange::Add(Values("A", "B")), TChange::Edit(0, Values("A", "B")), TChange::Delete(1),
          TChange::Sort(TSortKey::Model), TChange::Insert(0, Values("A", "B")),
          TChange::Put(1, Values("A", "B")), TChange::Reorder({2, 1, 0})}) {
        try {
            reader->Commit(change, NewChangeId());
            // ADD_FAILURE and not FAIL, so that the remaining kinds are still tried. The check
            // below compares the beginning of the message, as the function's name differs by kind.
            ADD_FAILURE() << "the reader made a change of kind " << static_cast<int>(change.Kind());
        } catch (const EInOutError& error) {
            EXPECT_TRUE(std::string_view(error.what())
                            .starts_with("The server refuses this user the change: permission "
                                         "denied for function orvel_"))
                << error.what();
        }
    }
    EXPECT_THROW(reader->Upload(clerk->Register()), EInOutError);
    // Straight past the client, the grants refuse it too.
    TPgConnection direct(ConnInfo(TServerFixture::kReader));
    EXPECT_THROW(direct.Exec("DELETE FROM orvel_entry"), EInOutError);
    EXPECT_THROW(direct.Exec("INSERT INTO orvel_change (seq, change_id, kind) VALUES (99, "
                             "gen_random_uuid(), 1)"),
                 EInOutError);
    EXPECT_TRUE(SameRegister(clerk->Register(), Client()->Register()));
    // Nothing new for the clerk means that none of the refused changes left a row in the log.
    EXPECT_FALSE(clerk->Fetch());
}

TEST_F(RolesAndSchema, APasswordAskedForIsGivenInMemoryAndNeverShown) {
    const std::string conninfo = ConnInfo(TServerFixture::kSecretClerk);
    // Asked both ways: the login with a password and the default one, which connects without.
    EXPECT_TRUE(TPgConnection::AsksForPassword(conninfo));
    EXPECT_FALSE(TPgConnection::AsksForPassword(ConnInfo()));
    const std::string wrong = "not the password";
    try {
        // The constructor already connects, so the refusal comes before any Load. The message must
        // carry the server's reason but not the password tried.
        TSharedRegister refused(conninfo, TSecret(std::string(wrong)));
        FAIL() << "a wrong password was taken";
    } catch (const EInOutError& error) {
        const std::string_view message = error.what();
        EXPECT_TRUE(message.starts_with("Cannot connect to the server: ")) << message;
        EXPECT_EQ(message.find(wrong), std::string_view::npos) << message;
    }
    TSharedRegister clerk(conninfo, TSecret(std::string(TTestServer::kSecretPassword)));
    clerk.Load();
    EXPECT_TRUE(clerk.CanChange());
    // The connection made anew after a break gives the same password.
    const int process = clerk.ServerProcessId();
    // The second argument makes the server wait up to 5000 milliseconds for the process to end, so
    // that the next Fetch meets a connection already broken.
    Admin("SELECT pg_terminate_backend($1, 5000)", TPgParams().Int(process));
    // False is the good outcome here: the client has connected again by itself and found nothing
    // new. The changed process id below proves that it is a new session.
    EXPECT_FALSE(clerk.Fetch());
    EXPECT_NE(clerk.ServerProcessId(), process);
    EXPECT_EQ(clerk.Commit(TChange::Add(Values("Ваз", "Иванов")), NewChangeId()),
              TCommitResult::Applied);
    EXPECT_EQ(Client()->Register().Count(), 1);
}

}  // namespace
