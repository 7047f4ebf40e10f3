// The hash chain of the log, walked by `orvel --verify-log`: intact after a day of changes of
// every kind by two clerks, and broken on purpose by the owner in every way that counts, each
// found by row or by entry. The log pruned as the office's policy says, and a client whose last
// seen change went with it.
#include <gtest/gtest.h>

#include "RegisterCompare.h"
#include "ServerFixture.h"
#include "os/InOutError.h"
#include "server/LogVerifier.h"

namespace {

// Two clerks' changes of every kind: 41 of them, numbered 1 to 41 in the log.
constexpr int kChanges = 41;

class LogChain : public TSharedRegisterTest {
protected:
    // The tests name log rows by number, so the order of changes here is fixed: rows 1 to 20 are
    // the Adds, 21 to 26 the Edits, 27 a Sort, 28 the Reorder, 29 to 40 four rounds of Delete,
    // Insert and Put, and 41 the last Sort. Adding or moving a change shifts the rows that the
    // tampering cases and the pruning test expect.
    void ADayOfChanges() {
        const auto first = Client();
        const auto second = Client();
        int made = 0;
        // A failed ASSERT leaves just this lambda, before the count goes up; the loops run on, and
        // the comparison with kChanges at the end reports the shortfall.
        const auto commit = [&made](TSharedRegister& clerk, const TChange& change) {
            ASSERT_EQ(clerk.Commit(change, NewChangeId()), TCommitResult::Applied);
            ++made;
        };
        for (int i = 0; i < 20; ++i) {
            // Models repeat modulo 7, so the entries of i = 0, 7 and 14 get the same values and
            // the later Sorts meet ties.
            commit(i % 2 == 0 ? *first : *second,
                   TChange::Add(Values("Ваз-" + std::to_string(i % 7), "Иванов")));
        }
        for (int i = 0; i < 6; ++i) {
            // An Edit names an entry by its place in this clerk's copy, so the copy takes in the
            // other clerk's changes first.
            second->Fetch();
            commit(*second, TChange::Edit(i * 3, Values("Газ", "Петров-" + std::to_string(i))));
        }
        commit(*first, TChange::Sort(TSortKey::Model));
        // The new order has to list every entry once, so the copy is brought up to date before it
        // is counted: with 20 entries the list runs from 19 down to 0.
        first->Fetch();
        std::vector<std::uint32_t> reversed;
        for (std::int32_t i = first->Register().Count(); i > 0; --i) {
            reversed.push_back(static_cast<std::uint32_t>(i - 1));
        }
        commit(*first, TChange::Reorder(reversed));
        for (int i = 0; i < 4; ++i) {
            commit(*first, TChange::Delete(i + 2));
            commit(*first, TChange::Insert(i, Values("Уаз", "Сидоров")));
            commit(*first, TChange::Put(i + 5, Values("Зил", "Кузнецов")));
        }
        commit(*second, TChange::Sort(TSortKey::Surname));
        ASSERT_EQ(made, kChanges);
    }
    // Runs as superuser, whom the grants do not stop, and as a script, because some tampering
    // cases hold several statements.
    void Owner(const std::string& sql) const {
        TPgConnection(ConnInfo(TServerFixture::kSuperuser)).ExecScript(sql);
    }
    // Needs a register with entries: with no row PQgetvalue would give a null pointer. The lowest
    // id is taken so that the choice does not depend on the order in which the server returns
    // rows.
    std::string SomeEntry() const {
        const TPgResult id = TPgConnection(ConnInfo(TServerFixture::kReader))
                                 .Exec("SELECT id FROM orvel_entry ORDER BY id LIMIT 1");
        return PQgetvalue(id.get(), 0, 0);
    }
    // The seq of the last row of the log that names the entry.
    std::string LastRowOf(const std::string& id) const {
        // An entry may have been changed several times, and the verifier's finding names the
        // latest of its rows, hence max(seq).
        const TPgResult seq = TPgConnection(ConnInfo(TServerFixture::kReader))
                                  .Exec("SELECT max(seq) FROM orvel_change WHERE entry_id = $1",
                                        TPgParams().Text(id));
        return PQgetvalue(seq.get(), 0, 0);
    }
};

TEST_F(LogChain, ADayOfChangesIsIntactAsAReaderSeesIt) {
    ADayOfChanges();
    const TLogVerdict verdict = VerifyLog(ConnInfo(TServerFixture::kReader));
    EXPECT_TRUE(verdict.intact) << verdict.finding;
    EXPECT_EQ(verdict.rows, kChanges);
    EXPECT_EQ(verdict.firstSeq, 1);
    EXPECT_EQ(verdict.lastSeq, kChanges);
    const TPgResult head = TPgConnection(ConnInfo(TServerFixture::kReader))
                               .Exec("SELECT encode(head_hash, 'hex') FROM orvel_register");
    EXPECT_EQ(verdict.headHash, PQgetvalue(head.get(), 0, 0));
    // A hash of 32 bytes is 64 hex digits; the check also keeps two empty strings from passing as
    // equal heads.
    EXPECT_EQ(verdict.headHash.size(), 64U);
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits;
// the finding is compared whole, not searched for.
struct TTamperCase {
    const char* name;
    std::string sql;
    std::string finding;
};

class Tampering : public LogChain, public ::testing::WithParamInterface<TTamperCase> {};

TEST_P(Tampering, TheOwnersChangeIsFoundByRow) {
    ADayOfChanges();
    Owner(GetParam().sql);
    const TLogVerdict verdict = VerifyLog(ConnInfo(TServerFixture::kReader));
    EXPECT_FALSE(verdict.intact);
    EXPECT_EQ(verdict.finding, GetParam().finding);
}

// A std::string and not a literal, so that "row 7" + kMiss joins the two.
const std::string kMiss = " of the log does not fit the chain: it or the row before it was changed";

// The swap goes through the unused number -30, so that no two rows share a seq at any step. The
// forged row raises last_seq to 42 as well, so that the log's length agrees with the counter and
// the row is found by its hash. Deleting rows 40 and 41 leaves a chain that fits as far as it
// goes; the register's count of 41 gives it away.
INSTANTIATE_TEST_SUITE_P(
    Owner, Tampering,
    ::testing::Values(
        TTamperCase{"AValueChanged", "UPDATE orvel_change SET model = 'X' WHERE seq = 7",
                    "row 7" + kMiss},
        TTamperCase{"AnAuthorChanged", "UPDATE orvel_change SET made_by = 'petrov' WHERE seq = 23",
                    "row 23" + kMiss},
        TTamperCase{"ATimeChanged",
                    "UPDATE orvel_change SET made_at = made_at - interval '1 day' WHERE seq = 1",
                    "row 1" + kMiss},
        TTamperCase{"ARowDeleted", "DELETE FROM orvel_change WHERE seq = 12",
                    "row 12 of the log is missing (the next is row 13)"},
        TTamperCase{"TwoRowsSwapped",
                    "UPDATE orvel_change SET seq = -30 WHERE seq = 30; UPDATE orvel_change SET "
                    "seq = 30 WHERE seq = 31; UPDATE orvel_change SET seq = 31 WHERE seq = -30",
                    "row 30" + kMiss},
        TTamperCase{"ARowForged",
                    "UPDATE orvel_register SET last_seq = 42; INSERT INTO orvel_change (seq, "
                    "change_id, kind, hash) VALUES (42, gen_random_uuid(), 4, '\\x00')",
                    "row 42" + kMiss},
        TTamperCase{"TheLastRowsDeleted", "DELETE FROM orvel_change WHERE seq > 39",
                    "the log ends at row 39 where the register counts 41 changes: its last rows "
                    "are missing"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogChain, AnEntryChangedPastTheLogIsFound) {
    ADayOfChanges();
    const std::string id = SomeEntry();
    // Read before the tampering, while the entry is still there to be named; the log itself is not
    // touched in this test, so the row stays right for both findings.
    const std::string row = LastRowOf(id);
    Owner("UPDATE orvel_entry SET adress = 'Тверь' WHERE id = " + id);
    EXPECT_EQ(VerifyLog(ConnInfo(TServerFixture::kReader)).finding,
              "entry " + id + " is not what row " + row + " of the log left");
    // Deleting the same entry replaces the first finding, so the old address need not be put back.
    Owner("DELETE FROM orvel_entry WHERE id = " + id);
    EXPECT_EQ(VerifyLog(ConnInfo(TServerFixture::kReader)).finding,
              "entry " + id + ", left by row " + row + " of the log, is missing");
}

TEST_F(LogChain, AnEntryAddedPastTheLogIsFound) {
    ADayOfChanges();
    // The day's changes make 24 entries, and the expected finding relies on 77 being the id of
    // none of them.
    Owner(
        "INSERT INTO orvel_entry (id, model, color, number, region, tex, surname, name, adress) "
        "VALUES (77, '', '', '', '', '', '', '', '')");
    EXPECT_EQ(VerifyLog(ConnInfo(TServerFixture::kReader)).finding,
              "entry 77 is in no row of the log");
}

TEST_F(LogChain, PruningKeepsThePolicysRowsAndTheChainGoesOnFromTheLastRemoved) {
    const auto behind = Client();
    ADayOfChanges();
    // With no days to keep, the number alone decides: 41 rows less the 15 kept makes 26 removed,
    // and row 27 is the first left.
    Owner("UPDATE orvel_log_policy SET keep_days = 0, keep_changes = 15");
    const TPgResult removed =
        TPgConnection(ConnInfo(TServerFixture::kSuperuser)).Exec("SELECT orvel_prune_log()");
    EXPECT_STREQ(PQgetvalue(removed.get(), 0, 0), "26");
    TLogVerdict verdict = VerifyLog(ConnInfo(TServerFixture::kReader));
    EXPECT_TRUE(verdict.intact) << verdict.finding;
    EXPECT_EQ(verdict.firstSeq, 27);
    EXPECT_EQ(verdict.rows, 15);
    // A client that had seen none of the changes loads the register anew.
    EXPECT_TRUE(behind->Fetch());
    EXPECT_EQ(behind->LastSeen(), kChanges);
    EXPECT_TRUE(SameRegister(behind->Register(), Client()->Register()));
    // A commit after the pruning must extend the shortened chain, which the second VerifyLog
    // checks.
    ASSERT_EQ(behind->Commit(TChange::Delete(1), NewChangeId()), TCommitResult::Applied);
    verdict = VerifyLog(ConnInfo(TServerFixture::kReader));
    EXPECT_TRUE(verdict.intact) << verdict.finding;
    // The office's policy keeps young changes, whatever their number.
    Owner("UPDATE orvel_log_policy SET keep_days = 1, keep_changes = 1");
    // By number alone 15 of the 16 rows could go, but they were all made within the day, so none
    // does. The temporary result lives until the comparison is over, which keeps the pointer
    // valid.
    EXPECT_STREQ(PQgetvalue(TPgConnection(ConnInfo(TServerFixture::kSuperuser))
                                .Exec("SELECT orvel_prune_log()")
                                .get(),
                            0, 0),
                 "0");
    // A pruned start that a tamperer changes is found too.
    Owner("UPDATE orvel_register SET start_hash = '\\x00'");
    // Row 27 has no row before it to be checked against; its link is the start_hash kept in the
    // register.
    EXPECT_EQ(VerifyLog(ConnInfo(TServerFixture::kReader)).finding, "row 27" + kMiss);
}

}  // namespace
