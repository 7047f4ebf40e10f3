// What a clerk and a reader may do on the server straight through libpq, past the program:
// every statement that would change the register, its log or its counter other than through
// the schema's functions is refused, and the functions log the real author. The timeouts every
// session gets, and the upgrade of a database of the first schema version.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "RegisterCompare.h"
#include "ServerFixture.h"
#include "os/InOutError.h"
#include "server/LogVerifier.h"

namespace {

// Eight SQL literals in the order of the columns: the model and seven fixed values. The model is
// pasted in as it stands, so it must hold no quote.
std::string Entry(const std::string& model) {
    return "'" + model + "', 'Белый', 'А1', '77', '2020', 'Иванов', 'Иван', 'Москва'";
}

// One statement tried straight on the server. A semicolon in sql has it run as a script, and a
// null refusal means that it must go through.
struct TStatementCase {
    const char* what;
    const char* user;
    std::string sql;
    // Empty when the statement is allowed; else a part of the server's refusal.
    const char* refusal;
};

const char* const kClerk = TServerFixture::kClerk;
const char* const kReader = TServerFixture::kReader;
// The words PostgreSQL uses for a refused table, function or schema alike, so the cases need not
// name the object.
constexpr const char* kDenied = "permission denied";

class ServerRights : public TSharedRegisterTest,
                     public ::testing::WithParamInterface<TStatementCase> {};

TEST_P(ServerRights, EachStatementIsRefusedOrAllowed) {
    const auto clerk = Client();
    // The register needs an entry, or the cases that take an id and a version from orvel_entry
    // would have nothing to aim at.
    ASSERT_EQ(clerk->Commit(TChange::Add(Values("Ваз", "Иванов")), NewChangeId()),
              TCommitResult::Applied);
    const TStatementCase& statement = GetParam();
    // A connection of its own, so that the statement meets the server's rules and not the checks
    // of the client's classes.
    TPgConnection direct(ConnInfo(statement.user));
    const std::int64_t lastSeen = clerk->LastSeen();
    try {
        // A script of several statements gives no rows; one statement may.
        if (statement.sql.find(';') != std::string::npos) {
            direct.ExecScript(statement.sql);
        } else {
            direct.Exec(statement.sql);
        }
        // Reached when nothing was thrown, which is right just for the cases without a refusal.
        EXPECT_EQ(statement.refusal, nullptr) << statement.what << " went through";
    } catch (const EInOutError& error) {
        // An ASSERT, because the search below must not be given a null pointer. It stops the test
        // when an allowed statement was refused.
        ASSERT_NE(statement.refusal, nullptr) << statement.what << ": " << error.what();
        EXPECT_NE(std::string_view(error.what()).find(statement.refusal), std::string_view::npos)
            << error.what();
        // Nothing of it reached the register or its log.
        const auto fresh = Client();
        // The clerk has not fetched since its own Add, so its copy is the register as it was
        // before the statement. The comparison with a fresh client shows a changed entry, and
        // LastSeen an added log row.
        EXPECT_TRUE(SameRegister(clerk->Register(), fresh->Register()));
        EXPECT_EQ(fresh->LastSeen(), lastSeen);
    }
}

// Evaluated by the server inside the statement. This and kVersion are separate queries without an
// order; they name the same entry because the test makes just one.
const std::string kId = "(SELECT id FROM orvel_entry LIMIT 1)";
const std::string kVersion = "(SELECT version FROM orvel_entry LIMIT 1)";

// Some cases are refused by right, others by the functions' own checks, which a clerk does reach:
// '\x411a' is the letter A and a control byte, the overlong model has 21 letters, and '\x0102' is
// two bytes where ids take eight each. The allowed cases keep the grants from being made too
// tight. Tests are named by index, since the descriptions hold blanks that a test name may not
// have; a case put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Attacks, ServerRights,
    ::testing::Values(
        TStatementCase{"an entry changed silently", kClerk, "UPDATE orvel_entry SET model = 'X'",
                       kDenied},
        TStatementCase{"a version reset", kClerk, "UPDATE orvel_entry SET version = 1", kDenied},
        TStatementCase{"an entry deleted silently", kClerk, "DELETE FROM orvel_entry", kDenied},
        TStatementCase{"the register emptied", kClerk, "TRUNCATE orvel_entry", kDenied},
        TStatementCase{"an entry with an id of one's choosing", kClerk,
                       "INSERT INTO orvel_entry (id, model, color, number, region, tex, surname, "
                       "name, adress) OVERRIDING SYSTEM VALUE VALUES (7, " +
                           Entry("X") + ")",
                       kDenied},
        TStatementCase{"a forged log row", kClerk,
                       "INSERT INTO orvel_change (seq, change_id, made_by, made_at, kind) VALUES "
                       "(99, gen_random_uuid(), 'petrov', '2020-01-01', 1)",
                       kDenied},
        TStatementCase{"a log row's author changed", kClerk,
                       "UPDATE orvel_change SET made_by = 'petrov'", kDenied},
        TStatementCase{"the counter reset", kClerk, "UPDATE orvel_register SET last_seq = 0",
                       kDenied},
        TStatementCase{"the counter's row held", kClerk,
                       "BEGIN; SELECT FROM orvel_register FOR UPDATE; COMMIT", kDenied},
        // The change functions' turn is a lock of this table that any lock above ACCESS
        // SHARE would hold up.
        TStatementCase{"the register's turn held", kClerk,
                       "BEGIN; LOCK TABLE orvel_register IN ROW SHARE MODE; COMMIT", kDenied},
        TStatementCase{"the register's turn held by a reader", kReader,
                       "BEGIN; LOCK TABLE orvel_register IN SHARE MODE; COMMIT", kDenied},
        TStatementCase{"the entries locked", kClerk,
                       "BEGIN; LOCK TABLE orvel_entry IN ACCESS EXCLUSIVE MODE; COMMIT", kDenied},
        TStatementCase{"the log policy changed", kClerk,
                       "UPDATE orvel_log_policy SET keep_days = 1", kDenied},
        TStatementCase{"the log pruned", kClerk, "SELECT orvel_prune_log()", kDenied},
        TStatementCase{"a log row written past the change functions", kClerk,
                       "SELECT orvel_log(NULL)", kDenied},
        TStatementCase{"the counter's row taken past the change functions", kClerk,
                       "SELECT orvel_take_turn(gen_random_uuid())", kDenied},
        TStatementCase{"a temporary table", kClerk, "CREATE TEMP TABLE shadow (x int)", kDenied},
        TStatementCase{"a table of one's own", kClerk, "CREATE TABLE shadow (x int)", kDenied},
        TStatementCase{"CR LF in a value", kClerk,
                       "SELECT orvel_add(gen_random_uuid(), 'A', 'B', 'C', 'D', 'E', 'F', 'G', "
                       "E'Москва\\r\\n1 2 3'::bytea)",
                       "refuses a value"},
        TStatementCase{"a control byte in a value", kClerk,
                       "SELECT orvel_put(gen_random_uuid(), " + kId + ", " + kVersion +
                           ", '\\x411a'::bytea, 'B', 'C', 'D', 'E', 'F', 'G', 'H')",
                       "refuses a value"},
        TStatementCase{"a blank in the model", kClerk,
                       "SELECT orvel_add(gen_random_uuid(), " + Entry("A B") + ")",
                       "refuses a value"},
        TStatementCase{
            "a value longer than its field", kClerk,
            "SELECT orvel_add(gen_random_uuid(), " + Entry("ABCDEFGHIJKLMNOPQRSTU") + ")",
            "refuses a value"},
        TStatementCase{"a change from a session without its timeouts", kClerk,
                       "SET idle_in_transaction_session_timeout = 0; SELECT orvel_add("
                       "gen_random_uuid(), " +
                           Entry("A") + ")",
                       "timeouts are off"},
        TStatementCase{"a reader's add", kReader,
                       "SELECT orvel_add(gen_random_uuid(), " + Entry("A") + ")", kDenied},
        TStatementCase{"a reader's delete", kReader,
                       "SELECT orvel_delete(gen_random_uuid(), " + kId + ", " + kVersion + ")",
                       kDenied},
        TStatementCase{"a reader's sort", kReader,
                       "SELECT orvel_sort(gen_random_uuid(), 1, 0, ''::bytea)", kDenied},
        TStatementCase{"a reader's reorder", kReader,
                       "SELECT orvel_reorder(gen_random_uuid(), 0, ''::bytea)", kDenied},
        TStatementCase{"the order written past the change functions", kClerk,
                       "DELETE FROM orvel_order", kDenied},
        TStatementCase{"the order's chunks changed", kClerk,
                       "UPDATE orvel_order SET ids = ''::bytea", kDenied},
        TStatementCase{"the order's chunks locked", kClerk,
                       "BEGIN; LOCK TABLE orvel_order IN EXCLUSIVE MODE; COMMIT", kDenied},
        TStatementCase{"the order set past the change functions", kClerk,
                       "SELECT orvel_order_set(''::bytea)", kDenied},
        TStatementCase{"an entry added past the change functions", kClerk,
                       "SELECT orvel_make_add(NULL)", kDenied},
        TStatementCase{"an order of ids not eight bytes each", kClerk,
                       "SELECT orvel_reorder(gen_random_uuid(), 0, '\\x0102'::bytea)",
                       "eight bytes each"},
        TStatementCase{"a clerk reads the order", kClerk, "SELECT count(*) FROM orvel_order",
                       nullptr},
        TStatementCase{"a reader's upload", kReader, "SELECT orvel_upload_begin(gen_random_uuid())",
                       kDenied},
        TStatementCase{"a reader's write", kReader, "DELETE FROM orvel_entry", kDenied},
        TStatementCase{"a reader's temporary table", kReader, "CREATE TEMP TABLE shadow (x int)",
                       kDenied},
        TStatementCase{"a clerk's add", kClerk,
                       "SELECT orvel_add(gen_random_uuid(), " + Entry("A") + ")", nullptr},
        TStatementCase{"a clerk reads", kClerk, "SELECT count(*) FROM orvel_change", nullptr},
        TStatementCase{"a reader reads", kReader, "SELECT count(*) FROM orvel_entry", nullptr},
        TStatementCase{"a reader asks for a change id", kReader,
                       "SELECT orvel_change_seq(gen_random_uuid())", nullptr},
        TStatementCase{"a reader reads an entry's history", kReader,
                       "SELECT * FROM orvel_entry_history(" + kId + ")", nullptr}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A fixture without a parameter, for the tests that need more than one statement and its outcome.
class ServerFunctions : public TSharedRegisterTest {};

TEST_F(ServerFunctions, TheLogNamesTheSessionsLoginAndTheServersClock) {
    const auto clerk = Client();
    TPgConnection direct(ConnInfo(kClerk));
    // A clerk who says otherwise is not heard: the function takes no author and no time.
    direct.Exec("SET ROLE orvel_clerk");
    // SET ROLE changes the current user of the session but not its login, so the logged name shows
    // which of the two the function takes.
    direct.Exec("SELECT orvel_add(gen_random_uuid(), " + Entry("A") + ")");
    ASSERT_EQ(clerk->Commit(TChange::Add(Values("Ваз", "Иванов")), NewChangeId()),
              TCommitResult::Applied);
    // Ordered by seq, the first name is of the direct call and the second of the client's Commit.
    // bool_and is true only if both times lie within the last minute and not ahead of the server's
    // clock.
    const TPgResult log = direct.Exec(
        "SELECT string_agg(made_by, ','  ORDER BY seq), bool_and(made_at BETWEEN now() - "
        "interval '1 minute' AND clock_timestamp()) FROM orvel_change");
    EXPECT_EQ(std::string(PQgetvalue(log.get(), 0, 0)), std::string(kClerk) + "," + kClerk);
    // PostgreSQL sends a boolean as the text "t" or "f".
    EXPECT_STREQ(PQgetvalue(log.get(), 0, 1), "t");
}

TEST_F(ServerFunctions, EveryLoginsSessionHasTheTimeouts) {
    // Both kinds of login are asked, because a reader who waits or idles without limit can hold
    // things up as well.
    for (const char* user : {kClerk, kReader}) {
        TPgConnection session(ConnInfo(user));
        const TPgResult shown = session.Exec(
            "SELECT current_setting('lock_timeout'), current_setting('statement_timeout'), "
            "current_setting('idle_in_transaction_session_timeout')");
        // The settings come back in the largest unit that fits: a lock_timeout of 3000
        // milliseconds is shown as 3s. Other tests here rely on these numbers, the 3s for a clerk
        // held up and the 5s for a transaction left open.
        EXPECT_STREQ(PQgetvalue(shown.get(), 0, 0), "3s") << user;
        EXPECT_STREQ(PQgetvalue(shown.get(), 0, 1), "5min") << user;
        EXPECT_STREQ(PQgetvalue(shown.get(), 0, 2), "5s") << user;
    }
}

TEST_F(ServerFunctions, AClerkHeldUpIsToldWithinSecondsAndNothingChanges) {
    const auto clerk = Client();
    // A superuser, because a clerk is refused this lock on the register's row.
    TPgConnection holder(ConnInfo(TServerFixture::kSuperuser));
    holder.Exec("BEGIN");
    // Without this the server could end the idle holder after its timeout and let the clerk's
    // change through. SET LOCAL lasts until the COMMIT and so must come after the BEGIN.
    holder.Exec("SET LOCAL idle_in_transaction_session_timeout = 0");
    holder.Exec("SELECT FROM orvel_register FOR UPDATE");
    const auto start = std::chrono::steady_clock::now();
    try {
        // The wait ends by the lock_timeout of 3s, which the client turns into words for the
        // clerk.
        clerk->Commit(TChange::Add(Values("Ваз", "Иванов")), NewChangeId());
        FAIL() << "the change went through a held register";
    } catch (const EInOutError& error) {
        EXPECT_STREQ(error.what(),
                     "Server error: the register is busy with another change; try again in a "
                     "moment");
    }
    // Well above the 3s that the wait should take, to allow for a slow machine, and far below the
    // statement timeout of five minutes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // The lock is let go before the count, so a change that had merely been delayed would have its
    // chance to show.
    holder.Exec("COMMIT");
    EXPECT_EQ(Client()->Register().Count(), 0);
}

// A change that holds its turn holds the other clerks' changes, never a reader's Open or the
// copies that follow the log.
TEST_F(ServerFunctions, AChangeHoldingItsTurnHoldsNoReader) {
    const auto clerk = Client();
    ASSERT_EQ(clerk->Commit(TChange::Add(Values("Ваз", "Иванов")), NewChangeId()),
              TCommitResult::Applied);
    // This holder is an ordinary clerk whose turn is taken by the change function itself, not by a
    // lock set by hand as in the test before.
    TPgConnection holder(ConnInfo(kClerk));
    // Long enough for the other clerk's wait to end first, within what the server allows.
    holder.Exec("SET idle_in_transaction_session_timeout = '30s'");
    holder.Exec("BEGIN");
    // Left uncommitted, so the others must go on seeing the one entry there was.
    holder.Exec("SELECT orvel_add(gen_random_uuid(), " + Entry("Held") + ")");
    const auto start = std::chrono::steady_clock::now();
    const auto reader = Client(kReader);
    EXPECT_EQ(reader->Register().Count(), 1);
    EXPECT_FALSE(clerk->Fetch());
    // One second is below the lock_timeout of 3s, so a reader that waited for the lock and gave up
    // would be caught as well.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    try {
        // The other side of the rule: a second change does wait, and is refused when its time is
        // up.
        clerk->Commit(TChange::Add(Values("Газ", "Петров")), NewChangeId());
        FAIL() << "a change went through while another held its turn";
    } catch (const EInOutError& error) {
        EXPECT_STREQ(error.what(),
                     "Server error: the register is busy with another change; try again in a "
                     "moment");
    }
    holder.Exec("COMMIT");
    EXPECT_TRUE(clerk->Fetch());
    // The first entry and the held one. The refused change was not queued to be made later, or
    // there would be three.
    EXPECT_EQ(clerk->Register().Count(), 2);
}

// A clerk who makes a change in a transaction and leaves it open holds the register only
// until the server ends the session, and the change goes with it.
TEST_F(ServerFunctions, AClerkWhoLeavesATransactionOpenIsEndedWithinSeconds) {
    TPgConnection holder(ConnInfo(kClerk));
    holder.Exec("BEGIN");
    holder.Exec("SELECT orvel_add(gen_random_uuid(), " + Entry("Held") + ")");
    // Just over the 5s that a transaction may stand idle; a longer timeout in the schema needs a
    // longer sleep here.
    std::this_thread::sleep_for(std::chrono::milliseconds(5500));
    const auto clerk = Client();
    // Applied, and not refused as busy: the ended session has given up its turn.
    EXPECT_EQ(clerk->Commit(TChange::Add(Values("Vaz", "Иванов")), NewChangeId()),
              TCommitResult::Applied);
    // The holder learns of its end at its next statement. The Add went with the session, so the
    // one entry left is the other clerk's.
    EXPECT_THROW(holder.Exec("COMMIT"), EInOutError);
    EXPECT_EQ(Client()->Register().Count(), 1);
    // The model sent through the client as "Vaz" is kept in capitals, and so also told from the
    // model "Held".
    EXPECT_EQ(Client()->Register().GetModel(0), "VAZ");
}

TEST_F(ServerFunctions, TheServerRefusesAnUploadOfValuesItsFilesCannotHold) {
    Torvel folder;
    ApplyChange(folder, TChange::Add(Values("Ваз", "Иванов")));
    // Put into the local register directly, not through a TChange as the first entry is. The line
    // break stands in the second entry, so the upload begins with one that the server has no
    // reason to refuse.
    folder.Insert(1, {"A\r\nB", "", "", "", "", "", "", ""});
    const auto clerk = Client();
    EXPECT_THROW(clerk->Upload(folder), EInOutError);
    // An upload goes in whole or not at all: the good first entry must not stay behind, nor a row
    // in the log.
    EXPECT_EQ(Client()->Register().Count(), 0);
    EXPECT_EQ(Client()->LastSeen(), 0);
}

TEST_F(ServerFunctions, AChangeIdIsAnsweredWithItsSequenceNumber) {
    const auto clerk = Client();
    const std::string id = NewChangeId();
    TPgConnection reader(ConnInfo(kReader));
    // Asks as a reader, who may call this function though not the ones that change the register. A
    // null answer, for an id the log does not know, becomes "none" so that it can be compared as
    // text.
    const auto seqOf = [&reader](const std::string& change) {
        const TPgResult seq = reader.Exec("SELECT orvel_change_seq($1)", TPgParams().Text(change));
        return PQgetisnull(seq.get(), 0, 0) ? std::string("none") : PQgetvalue(seq.get(), 0, 0);
    };
    EXPECT_EQ(seqOf(id), "none");
    ASSERT_EQ(clerk->Commit(TChange::Add(Values("Ваз", "Иванов")), NewChangeId()),
              TCommitResult::Applied);
    // The known id goes with the second change, so that the answer 2 cannot be mistaken for a
    // count of the changes made under it.
    ASSERT_EQ(clerk->Commit(TChange::Add(Values("Ваз", "Петров")), id), TCommitResult::Applied);
    EXPECT_EQ(seqOf(id), "2");
    // The same id again makes nothing and answers as the first time.
    TPgConnection direct(ConnInfo(kClerk));
    // The call carries other values on purpose: the id alone decides that the change was made
    // already. The answer is the first one, "applied" with seq 2, and the model "Z" adds no third
    // entry.
    const TPgResult again = direct.Exec(
        "SELECT outcome, seq FROM orvel_add($1, " + Entry("Z") + ")", TPgParams().Text(id));
    EXPECT_STREQ(PQgetvalue(again.get(), 0, 0), "applied");
    EXPECT_STREQ(PQgetvalue(again.get(), 0, 1), "2");
    EXPECT_EQ(Client()->Register().Count(), 2);
}

// A database made by the first schema version, with entries and a log as its clients wrote
// them, upgraded in place.
TEST_F(ServerFunctions, AnUpgradeFromTheFirstVersionKeepsTheEntriesAndTheLog) {
    // A database beside the fixture's own, which already holds the current schema. template0 gives
    // it nothing of ours to begin with.
    const std::string database = database_ + "_v1";
    TPgConnection(TServerFixture::Server().ConnInfo("postgres"))
        .Exec("CREATE DATABASE " + database + " TEMPLATE template0");
    const std::string owner = TServerFixture::Server().ConnInfo(database);
    std::ifstream file(ORVEL_SCHEMA_V1);
    const std::string v1{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // A file that cannot be opened reads as an empty string. Without this check the test would go
    // on with no schema and fail later for a reason hard to trace.
    ASSERT_FALSE(v1.empty());
    TPgConnection(owner).ExecScript(v1);
    TPgConnection old(TServerFixture::Server().ConnInfo(database, kClerk));
    // Does by hand what a client of that version did in one transaction: raise the counter, add
    // the entry, write the log row without a hash. The positions are the counter times 65536, so
    // 65536, 131072 and 196608, which keeps the entries in the order of adding.
    for (const char* model : {"Ваз", "Газ", "Уаз"}) {
        old.ExecScript(
            std::string("BEGIN; UPDATE orvel_register SET last_seq = last_seq + 1; "
                        "WITH e AS (INSERT INTO orvel_entry (position, model, color, number, "
                        "region, tex, surname, name, adress) SELECT (SELECT last_seq FROM "
                        "orvel_register) * 65536, ") +
            Entry(model) +
            " RETURNING *) INSERT INTO orvel_change (seq, change_id, kind, entry_id, version, "
            "model, color, number, region, tex, surname, name, adress) SELECT (SELECT last_seq "
            "FROM orvel_register), gen_random_uuid(), 1, id, version, model, color, number, "
            "region, tex, surname, name, adress FROM e; COMMIT");
    }
    // Constructing the client connects; it is Load that looks at the version and refuses. The
    // message differs from the one for a newer schema because here the owner can help.
    TSharedRegister before(TServerFixture::Server().ConnInfo(database, kClerk));
    try {
        before.Load();
        FAIL() << "a client of this version loaded a register of the first";
    } catch (const EInOutError& error) {
        EXPECT_STREQ(error.what(),
                     "The server's register was made by an older ORVEL: the database's owner "
                     "upgrades it with orvel --init-server");
    }

    // The first run upgrades, and the second meets a database already upgraded and must leave it
    // alone.
    InitServer(owner);
    InitServer(owner);
    TSharedRegister clerk(TServerFixture::Server().ConnInfo(database, kClerk));
    clerk.Load();
    ASSERT_EQ(clerk.Register().Count(), 3);
    // Written by SQL and not through the client, so the model has kept its small letters; the
    // upgrade must not rewrite values.
    EXPECT_EQ(clerk.Register().GetModel(2), "Уаз");
    // The numbering goes on from the old log: its three rows are 1 to 3, and the two changes below
    // become 4 and 5.
    EXPECT_EQ(clerk.LastSeen(), 3);
    EXPECT_EQ(clerk.Commit(TChange::Edit(0, Values("Москвич", "Петров")), NewChangeId()),
              TCommitResult::Applied);
    EXPECT_EQ(clerk.Commit(TChange::Delete(2), NewChangeId()), TCommitResult::Applied);
    TSharedRegister other(TServerFixture::Server().ConnInfo(database, kReader));
    other.Load();
    EXPECT_TRUE(SameRegister(clerk.Register(), other.Register()));
    // count(hash) skips nulls, so the same 5 from both counts means that the three old rows,
    // written without a hash, have been given one.
    const TPgResult log = TPgConnection(owner).Exec(
        "SELECT count(*), count(hash), (SELECT version FROM orvel_schema) FROM orvel_change");
    EXPECT_STREQ(PQgetvalue(log.get(), 0, 0), "5");
    EXPECT_STREQ(PQgetvalue(log.get(), 0, 1), "5");
    EXPECT_EQ(PQgetvalue(log.get(), 0, 2), std::to_string(kServerSchemaVersion));
    // Having a hash is not enough; the verifier checks that the old rows and the new ones make one
    // chain.
    const TLogVerdict verdict = VerifyLog(TServerFixture::Server().ConnInfo(database, kReader));
    EXPECT_TRUE(verdict.intact) << verdict.finding;
    EXPECT_EQ(verdict.rows, 5);
    // The old rights went with the upgrade.
    EXPECT_THROW(TPgConnection(TServerFixture::Server().ConnInfo(database, kClerk))
                     .Exec("UPDATE orvel_register SET last_seq = 0"),
                 EInOutError);
}

// A database of the second version, its order made by its own Sort and Delete, upgraded in
// place: the entries in the same order, the log and its chain kept, and the changes going on.
TEST_F(ServerFunctions, AnUpgradeFromTheSecondVersionKeepsTheOrderTheEntriesAndTheLog) {
    const std::string database = database_ + "_v2";
    TPgConnection(TServerFixture::Server().ConnInfo("postgres"))
        .Exec("CREATE DATABASE " + database + " TEMPLATE template0");
    const std::string owner = TServerFixture::Server().ConnInfo(database);
    std::ifstream file(ORVEL_SCHEMA_V2);
    const std::string v2{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(v2.empty());
    TPgConnection(owner).ExecScript(v2);
    TPgConnection old(TServerFixture::Server().ConnInfo(database, kClerk));
    // The surnames are given out of order, so that the sort below has something to move and the
    // order kept is not just that of the ids.
    for (const char* surname : {"Петров", "Артемьев", "Яковлев", "Борисов", "Зуев"}) {
        old.Exec(
            "SELECT orvel_add(gen_random_uuid(), 'Ваз', 'Белый', 'А123ВС', '77', '2020', "
            "convert_to($1, 'UTF8'), 'Иван', 'Москва')",
            TPgParams().Text(surname));
    }
    old.Exec("SELECT orvel_sort(gen_random_uuid(), 4)");
    // Takes the second entry by position, from the middle of the order, so the upgrade meets a gap
    // there. With five Adds and the Sort this makes seven log rows.
    old.Exec(
        "SELECT orvel_delete(gen_random_uuid(), e.id, e.version) FROM (SELECT id, version "
        "FROM orvel_entry ORDER BY position OFFSET 1 LIMIT 1) e");
    // Gives the first column of a query's rows as strings, copied before the result is freed. It
    // is used below for the version too.
    const auto surnames = [&owner](const std::string& query) {
        const TPgResult rows = TPgConnection(owner).Exec(query);
        std::vector<std::string> all;
        for (int row = 0; row < PQntuples(rows.get()); ++row) {
            all.emplace_back(PQgetvalue(rows.get(), row, 0));
        }
        return all;
    };
    // Taken before the upgrade, as the order to be carried over. The names are compared as hex, so
    // the bytes count and not how a client would decode them.
    const std::vector<std::string> before =
        surnames("SELECT encode(surname, 'hex') FROM orvel_entry ORDER BY position");
    ASSERT_EQ(before.size(), 4u);

    InitServer(owner);
    InitServer(owner);
    // Compared as a list, this also shows that two runs left a single row in orvel_schema.
    EXPECT_EQ(surnames("SELECT version::text FROM orvel_schema"),
              std::vector<std::string>{std::to_string(kServerSchemaVersion)});
    TSharedRegister clerk(TServerFixture::Server().ConnInfo(database, kClerk));
    clerk.Load();
    std::vector<std::string> loaded;
    for (std::int32_t i = 0; i < clerk.Register().Count(); ++i) {
        std::string hex;
        for (const char c : clerk.Register().View(i, TField::Surname)) {
            char digits[3];
            // Without the cast a byte above 127 could be negative and print as ffffffd0 instead of
            // d0. The buffer holds two digits and the closing zero.
            std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
            hex += digits;
        }
        loaded.push_back(hex);
    }
    EXPECT_EQ(loaded, before);
    // Five Adds, a Sort and a Delete: the log kept its seven rows and the register its counter.
    EXPECT_EQ(clerk.LastSeen(), 7);
    TLogVerdict verdict = VerifyLog(TServerFixture::Server().ConnInfo(database, kReader));
    EXPECT_TRUE(verdict.intact) << verdict.finding;
    EXPECT_EQ(verdict.rows, 7);
    // Sorts come before and after an Add, so the upgraded order is rearranged, extended and
    // rearranged again before an entry is taken out of it.
    for (const TChange& change :
         {TChange::Sort(TSortKey::Model), TChange::Add(Values("Москвич", "Абрамов")),
          TChange::Sort(TSortKey::Surname), TChange::Delete(1)}) {
        EXPECT_EQ(clerk.Commit(change, NewChangeId()), TCommitResult::Applied);
    }
    TSharedRegister other(TServerFixture::Server().ConnInfo(database, kReader));
    other.Load();
    // The clerk's copy followed the changes one by one, while the other client loads the result at
    // once; equal copies mean that both ways agree on the order.
    EXPECT_TRUE(SameRegister(clerk.Register(), other.Register()));
    verdict = VerifyLog(TServerFixture::Server().ConnInfo(database, kReader));
    EXPECT_TRUE(verdict.intact) << verdict.finding;
    // The seven rows of the old version and the four changes just made, in one chain.
    EXPECT_EQ(verdict.rows, 11);
}

}  // namespace
