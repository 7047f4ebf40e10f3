/*
 * Checks that the change log and the entries stored on the server agree. Three queries in one
 * read-only snapshot fetch the chain's ends, the log and the entries. The log's rows are then
 * walked in order, each checked for its number, for its hash over the previous row's hash, and for
 * whether it follows from the entry states rebuilt so far. After the walk the end of the chain is
 * held against the register's own record, and the states against the stored entries. The first
 * mismatch ends the check and becomes the verdict's finding.
 */
#include "server/LogVerifier.h"

#include <openssl/evp.h>

#include <array>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "os/InOutError.h"
#include "registry/FieldRules.h"
#include "server/PgConnection.h"
#include "server/ServerTables.h"

namespace {

// The log's columns in the order of their hash (orvel_row_hash), then the stored hash.
constexpr int kHashedColumns = 27;
// Column numbers in kLogQuery, counted from 0. They hold only while kValueColumns names eight
// columns: values in 10 to 17, the old version in 18, the old values in 19 to 26, the hash in 27.
constexpr int kValuesColumn = 10;
constexpr int kOldVersionColumn = 18;
constexpr int kHashColumn = 27;
// The order of the columns is the order they are hashed in, so moving one changes the computed
// hashes. The order by seq matters too, as each row is checked against the one before it.
const std::string kLogQuery = std::string(
                                  "SELECT seq, change_id, convert_to(made_by::text, 'UTF8'), "
                                  "(extract(epoch FROM made_at) * 1000000)::bigint, kind, "
                                  "entry_id, version, before_id, sort_key, ids, ") +
                              kValueColumns +
                              ", old_version, old_model, old_color, old_number, old_region, "
                              "old_tex, old_surname, old_name, old_adress, hash FROM "
                              "orvel_change ORDER BY seq";

// The kinds that change a single entry. An upload is treated apart, and other kinds leave the
// entry states alone, though their rows are hashed like the rest.
enum TLoggedKind : int { kAdd = 1, kDelete = 3, kInsert = 5, kPut = 6 };

// Gives the digest as 32 raw bytes, the form that is chained and compared with the stored hash;
// Hex serves only the verdict.
std::string Sha256(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
        1) {
        throw EInOutError::Server("Server error: no SHA-256 here to check the log with");
    }
    return {reinterpret_cast<const char*>(digest.data()), length};
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        text += kDigits[static_cast<unsigned char>(c) >> 4];
        text += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
    return text;
}

// The length in front of each field keeps the borders between fields in the hash: without it "ab",
// "c" and "a", "bc" would give the same message.
void AppendLength(std::string& out, std::uint32_t length) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((length >> shift) & 0xFF));
    }
}

// The hash of row `row` after the row whose hash is `previous`, as the server's function
// makes it.
std::string RowHash(const PGresult* log, int row, std::string_view previous) {
    std::string message(previous);
    for (int column = 0; column < kHashedColumns; ++column) {
        // A null has the length 0xFFFFFFFF and no bytes, which keeps it apart from an empty field
        // with the length 0.
        if (PQgetisnull(log, row, column) != 0) {
            AppendLength(message, 0xFFFFFFFFU);
            continue;
        }
        const std::string_view field = CellBytes(log, row, column);
        AppendLength(message, static_cast<std::uint32_t>(field.size()));
        message += field;
    }
    return Sha256(message);
}

// An entry as the log last left it.
struct TLoggedEntry {
    // A deleted entry stays in the map with this set to false, so that a later change to it, or
    // its presence among the stored entries, is noticed.
    bool alive = true;
    std::int64_t seq = 0;
    std::int64_t version = 0;
    std::array<std::string, kFieldCount> values;
};

// Replays the log's rows into the last known state of each entry. `fromEmpty` means the log starts
// from an empty register, so every stored entry must appear in it; otherwise an entry the log does
// not mention is let pass.
class TEntryStates {
public:
    explicit TEntryStates(bool fromEmpty) : fromEmpty_(fromEmpty) {}

    // Takes the row's change; what does not follow from the states before it, if anything.
    std::optional<std::string> Take(const PGresult* log, int row) {
        const std::int64_t seq = CellInt(log, row, 0);
        const auto kind = static_cast<int>(CellInt(log, row, 4));
        // An upload makes the earlier states void, and its entries are not read from the row, so
        // from here on an entry without a state is no finding.
        if (kind == kUploadKind) {
            entries_.clear();
            fromEmpty_ = false;
            return std::nullopt;
        }
        if (kind != kAdd && kind != kInsert && kind != kPut && kind != kDelete) {
            return std::nullopt;
        }
        const std::int64_t id = CellInt(log, row, 5);
        // A put or a delete carries the version and values it replaced, compared when they are
        // present and the entry has a state. If the log left entry 7 at version 3, a put naming
        // old version 2 is a finding.
        if ((kind == kPut || kind == kDelete) && PQgetisnull(log, row, kOldVersionColumn) == 0) {
            const auto known = entries_.find(id);
            if (known != entries_.end() &&
                (!known->second.alive ||
                 known->second.version != CellInt(log, row, kOldVersionColumn) ||
                 !SameValues(known->second.values, log, row, kOldVersionColumn + 1))) {
                return "row " + std::to_string(seq) + " of the log replaced in entry " +
                       std::to_string(id) + " what row " + std::to_string(known->second.seq) +
                       " had not left there";
            }
        }
        TLoggedEntry& entry = entries_[id];
        entry.seq = seq;
        entry.alive = kind != kDelete;
        // A delete carries over the old version and values; Check looks at `alive` first and does
        // not compare them.
        if (entry.alive) {
            entry.version = CellInt(log, row, 6);
            for (int i = 0; i < kFieldCount; ++i) {
                entry.values[static_cast<std::size_t>(i)] = CellBytes(log, row, kValuesColumn + i);
            }
        }
        return std::nullopt;
    }

    // The entries against the states; what does not fit first, if anything.
    std::optional<std::string> Check(const PGresult* stored) const {
        std::unordered_map<std::int64_t, bool> seen;
        for (int row = 0; row < PQntuples(stored); ++row) {
            const std::int64_t id = CellInt(stored, row, 0);
            seen[id] = true;
            const auto known = entries_.find(id);
            if (known == entries_.end()) {
                if (fromEmpty_) {
                    return "entry " + std::to_string(id) + " is in no row of the log";
                }
                continue;
            }
            const TLoggedEntry& entry = known->second;
            if (!entry.alive || entry.version != CellInt(stored, row, 1) ||
                !SameValues(entry.values, stored, row, 2)) {
                return "entry " + std::to_string(id) + " is not what row " +
                       std::to_string(entry.seq) + " of the log left";
            }
        }
        // The loop above sees only entries that are stored; this one finds those the log left
        // alive that are not. The map has no order, so with several missing it is not fixed which
        // one is named.
        for (const auto& [id, entry] : entries_) {
            if (entry.alive && !seen.contains(id)) {
                return "entry " + std::to_string(id) + ", left by row " +
                       std::to_string(entry.seq) + " of the log, is missing";
            }
        }
        return std::nullopt;
    }

private:
    // `first` is the column where the eight values begin: 19 for the old values in the log, 2 for
    // the stored entries.
    static bool SameValues(const std::array<std::string, kFieldCount>& values,
                           const PGresult* result, int row, int first) {
        for (int i = 0; i < kFieldCount; ++i) {
            if (values[static_cast<std::size_t>(i)] != CellBytes(result, row, first + i)) {
                return false;
            }
        }
        return true;
    }

    bool fromEmpty_;
    std::unordered_map<std::int64_t, TLoggedEntry> entries_;
};

// Works on a copy that keeps the rows, last number and head hash gathered so far, so the verdict
// also tells how far the log held.
TLogVerdict Broken(TLogVerdict verdict, std::string finding) {
    verdict.intact = false;
    verdict.finding = std::move(finding);
    return verdict;
}

}  // namespace

TLogVerdict VerifyLog(const std::string& conninfo, const TSecret& password) {
    TPgConnection connection(conninfo, password);
    // All three queries must see one snapshot. At PostgreSQL's default level each statement has
    // its own, and a change committed between two of them would look like a broken log.
    connection.Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    const TPgResult chain = connection.Exec(
        "SELECT start_seq, start_hash, head_hash, last_seq FROM orvel_register", {}, true);
    const TPgResult log = connection.Exec(kLogQuery, {}, true);
    const TPgResult stored = connection.Exec(
        std::string("SELECT id, version, ") + kValueColumns + " FROM orvel_entry", {}, true);
    connection.Exec("ROLLBACK");

    TLogVerdict verdict;
    // The chain may start after row 1: with start_seq 40 the first row must be 41, hashed over
    // start_hash. Only a start at 0 means that the log tells of every entry from the beginning.
    const std::int64_t startSeq = CellInt(chain.get(), 0, 0);
    std::string previous(CellBytes(chain.get(), 0, 1));
    TEntryStates states(startSeq == 0);
    verdict.firstSeq = startSeq + 1;
    // Starting here lets the first row pass through the same gap check as the others, and makes an
    // empty log end at start_seq.
    verdict.lastSeq = startSeq;
    for (int row = 0; row < PQntuples(log.get()); ++row) {
        const std::int64_t seq = CellInt(log.get(), row, 0);
        // After row 41, a row 43 is reported as row 42 missing.
        if (seq != verdict.lastSeq + 1) {
            return Broken(verdict, "row " + std::to_string(verdict.lastSeq + 1) +
                                       " of the log is missing (the next is row " +
                                       std::to_string(seq) + ")");
        }
        const std::string hash = RowHash(log.get(), row, previous);
        // Checked before the row is replayed, so that the states are built only from rows that fit
        // the chain.
        if (hash != CellBytes(log.get(), row, kHashColumn)) {
            return Broken(verdict, "row " + std::to_string(seq) +
                                       " of the log does not fit the chain: it or the row "
                                       "before it was changed");
        }
        if (std::optional<std::string> finding = states.Take(log.get(), row)) {
            return Broken(verdict, *finding);
        }
        previous = hash;
        verdict.lastSeq = seq;
        verdict.headHash = Hex(hash);
        ++verdict.rows;
    }
    const std::int64_t counted = CellInt(chain.get(), 0, 3);
    // Rows cut off the end leave a chain that is whole in itself; only the last number and head
    // hash kept in the register show the loss.
    if (verdict.lastSeq != counted || previous != CellBytes(chain.get(), 0, 2)) {
        return Broken(verdict, "the log ends at row " + std::to_string(verdict.lastSeq) +
                                   " where the register counts " + std::to_string(counted) +
                                   " changes: its last rows are missing");
    }
    if (std::optional<std::string> finding = states.Check(stored.get())) {
        return Broken(verdict, *finding);
    }
    return verdict;
}
