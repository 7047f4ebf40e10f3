#include "server/SharedRegister.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <utility>

#include "files/Files.h"
#include "os/InOutError.h"
#include "os/Paths.h"
#include "os/Progress.h"
#include "server/CopyBinary.h"
#include "server/ServerChange.h"
#include "server/ServerTables.h"

extern const char* const kServerSchemaSql;

namespace {

TChange::TValues ValuesOf(const TValueViews& views) {
    TChange::TValues values;
    for (int i = 0; i < kFieldCount; ++i) {
        values[i] = views[i];
    }
    return values;
}

// What an Edit leaves in its entry, or an Add in a new one, worked out on a register of that
// entry alone (or of none), so that the server stores exactly what the local register would.
TChange::TValues StoredValues(const TChange& change) {
    Torvel scratch;
    ApplyChange(scratch, change);
    return ValuesOf(scratch.Views(0));
}

TPgParams& AddValues(TPgParams& params, const TChange::TValues& values) {
    for (const std::string& value : values) {
        params.Bytes(value);
    }
    return params;
}

TPgParams& IdOrNull(TPgParams& params, std::int64_t id) {
    return id == 0 ? params.Null() : params.Int(id);
}

// A list's entries as the register stores them: an Append's as Add would store each.
Torvel StoredEntries(const TEntryRows& rows) {
    Torvel stored;
    for (const Torvel& part : AppendedEntries(rows)) {
        stored.Append(part);
    }
    return stored;
}

// An AppendStored's entries, as they are.
Torvel EntriesAsStored(const TEntryRows& rows) {
    Torvel stored;
    stored.Reserve(rows.Count());
    for (std::size_t row = 0; row < rows.Count(); ++row) {
        stored.Insert(stored.Count(), rows.Views(row));
    }
    return stored;
}

// A list goes to the server in parts of this many entries, each one call.
constexpr std::size_t kListEntriesACall = 4096;

// The ids as an array of the server's.
std::string IdArray(const std::vector<std::int64_t>& ids, std::size_t first, std::size_t end) {
    std::string text = "{";
    for (std::size_t i = first; i < end; ++i) {
        text += (i > first ? "," : "") + std::to_string(ids[i]);
    }
    return text + "}";
}

// The calls of orvel_append: the change id, where the part starts, and a field's values each.
std::vector<TPgParams> AppendParts(const std::string& changeId, const Torvel& entries) {
    std::vector<TPgParams> parts;
    const auto count = static_cast<std::size_t>(entries.Count());
    for (std::size_t first = 0; first < count; first += kListEntriesACall) {
        const std::size_t end = std::min(count, first + kListEntriesACall);
        TPgParams& part = parts.emplace_back();
        part.Text(changeId).Int(static_cast<std::int64_t>(first));
        for (int field = 0; field < kFieldCount; ++field) {
            part.Text(ByteaArray(entries, field, static_cast<std::int32_t>(first),
                                 static_cast<std::int32_t>(end)));
        }
    }
    return parts;
}

// The calls of orvel_remove: the change id, where the part starts, its ids and their version.
std::vector<TPgParams> RemovalParts(const std::string& changeId,
                                    const std::vector<std::int64_t>& ids, std::int64_t version) {
    std::vector<TPgParams> parts;
    for (std::size_t first = 0; first < ids.size(); first += kListEntriesACall) {
        parts.emplace_back()
            .Text(changeId)
            .Int(static_cast<std::int64_t>(first))
            .Text(IdArray(ids, first, std::min(ids.size(), first + kListEntriesACall)))
            .Int(version);
    }
    return parts;
}

}  // namespace

std::string NewChangeId() {
    std::random_device source;
    std::array<unsigned, 16> bytes{};
    for (unsigned& byte : bytes) {
        byte = source() & 0xFF;
    }
    bytes[6] = (bytes[6] & 0x0F) | 0x40;  // version 4: random
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        text += hex;
    }
    return text;
}

void InitServer(const std::string& conninfo, TSecret password) {
    TPgConnection connection(conninfo, std::move(password));
    connection.ExecScript(kServerSchemaSql);
}

TSharedRegister::TSharedRegister(std::string conninfo, TSecret password, Torvel* registry)
    : connection_(std::move(conninfo), std::move(password)),
      ownRegistry_(registry ? nullptr : std::make_unique<Torvel>()),
      mirror_(registry ? *registry : *ownRegistry_) {
    Listen();
    systemId_ = SystemIdentifier();
}

std::string TSharedRegister::Database() const {
    return connection_.Database();
}

void TSharedRegister::Listen() {
    connection_.Exec("LISTEN orvel_change");
}

void TSharedRegister::EnsureConnected() {
    // Nothing has been sent yet: a connection the server closed meanwhile is made anew at
    // once, and the command goes on.
    if (!connection_.CheckAlive()) {
        connection_.Reconnect();
        Listen();
        if (!SameHistory()) {
            stale_ = true;
        }
    }
}

std::string TSharedRegister::SystemIdentifier() {
    // pg_control_system() is open to every role.
    const TPgResult system =
        connection_.Exec("SELECT system_identifier::text FROM pg_control_system()");
    return PQgetvalue(system.get(), 0, 0);
}

// The same cluster, and the last change seen here still in its log under the same number: a
// standby promoted behind this copy, or a server restored from a backup, numbers other
// changes (and entries) as this copy's, and the copy here cannot follow it.
bool TSharedRegister::SameHistory() {
    const std::string system = SystemIdentifier();
    if (std::exchange(systemId_, system) != system) {
        return false;
    }
    if (lastSeen_ == 0) {
        return true;  // nothing seen that another history could contradict
    }
    return ChangeIdAt(lastSeen_) == lastSeenId_;
}

void TSharedRegister::Load() {
    Install(ReadAll(nullptr));
}

// One snapshot of the server's register.
TSharedRows TSharedRegister::ReadAll(TProgress* progress) {
    EnsureConnected();
    std::unique_ptr<TPgConnection> helper;
    const auto rollBack = [this, &helper] {
        for (TPgConnection* connection : {&connection_, helper.get()}) {
            if (connection != nullptr && !connection->IsLost()) {
                connection->Exec("ROLLBACK");
            }
        }
    };
    try {
        const TSnapshot snapshot = BeginSnapshot(helper);
        TSharedRows rows;
        rows.lastSeen = snapshot.lastSeq;
        rows.lastSeenId = ChangeIdAt(snapshot.lastSeq);
        const std::uint64_t expected = ExpectedEntries();
        TRegisterMirror loaded(rows.registry);
        const std::vector<std::int64_t> order = ReadOrder();
        const auto take = [&loaded, progress, expected](const TCopyBinaryReader::TRow& row) {
            if (row.size() != 2 + kFieldCount) {
                throw EInOutError::Server("Server error: the register's data arrived damaged");
            }
            TValueViews values;
            for (int i = 0; i < kFieldCount; ++i) {
                values[i] = row[2 + i];
            }
            loaded.Append(BinaryInteger(row[0]), BinaryInteger(row[1]), values);
            const auto count = static_cast<std::uint64_t>(loaded.Count());
            if (progress != nullptr && count % kReportEvery == 0) {
                progress->Report(count, std::max<std::uint64_t>(expected, count));
            }
        };
        // In the table's own order, which the server reads fastest, the halves of the table
        // on two connections at once when it is large; the entries are put in the
        // register's order here, by moving their slots.
        const std::string copy =
            std::string("COPY (SELECT id, version, ") + kValueColumns + " FROM orvel_entry";
        const std::string end = ") TO STDOUT (FORMAT binary)";
        std::vector<TPgConnection::TCopySource> sources;
        if (helper == nullptr) {
            sources.emplace_back(&connection_, copy + end);
        } else {
            const std::string half = "'(" + std::to_string(snapshot.pages / 2) + ",0)'::tid";
            sources.emplace_back(&connection_, copy + " WHERE ctid < " + half + end);
            sources.emplace_back(helper.get(), copy + " WHERE ctid >= " + half + end);
        }
        std::vector<TCopyBinaryReader> readers(sources.size());
        TPgConnection::CopyOut(sources,
                               [&readers, &take](std::size_t source, std::string_view piece) {
                                   readers[source].Feed(piece, take);
                               });
        for (const TCopyBinaryReader& reader : readers) {
            if (!reader.Finished()) {
                throw EInOutError::Server("Server error: the register's data arrived incomplete");
            }
        }
        rollBack();
        loaded.OrderAs(order);
        rows.ids = loaded.TakeIds();
        rows.versions = loaded.TakeVersions();
        return rows;
    } catch (...) {
        // A copy stopped halfway (the user stopped the Open) has been read to its end, so the
        // connections are ready for the next command.
        rollBack();
        throw;
    }
}

// The ids of the register's order, in the snapshot begun.
std::vector<std::int64_t> TSharedRegister::ReadOrder() {
    const TPgResult chunks =
        connection_.Exec("SELECT ids FROM orvel_order ORDER BY chunk", TPgParams(), true);
    std::vector<std::int64_t> ids;
    for (int row = 0; row < PQntuples(chunks.get()); ++row) {
        const std::vector<std::int64_t> chunk = UnpackedIds(CellBytes(chunks.get(), row, 0));
        ids.insert(ids.end(), chunk.begin(), chunk.end());
    }
    return ids;
}

// The server's estimate, for the progress shown; none before the table was first analysed.
void TSharedRegister::CheckSchemaVersion() {
    const TPgResult found = connection_.Exec(
        "SELECT CASE WHEN to_regclass('orvel_schema') IS NOT NULL THEN (SELECT version FROM "
        "orvel_schema) END");
    const std::string_view version = PQgetvalue(found.get(), 0, 0);
    if (version == std::to_string(kServerSchemaVersion)) {
        return;
    }
    if (!version.empty() && std::stoi(std::string(version)) < kServerSchemaVersion) {
        throw EInOutError::Server(
            "The server's register was made by an older ORVEL: the database's owner upgrades it "
            "with orvel --init-server");
    }
    throw EInOutError::Server(
        "The database holds no register of this version of ORVEL (orvel --init-server)");
}

std::uint64_t TSharedRegister::ExpectedEntries() {
    const TPgResult estimate = connection_.Exec(
        "SELECT greatest(reltuples, 0)::bigint FROM pg_class WHERE oid = 'orvel_entry'::regclass");
    return static_cast<std::uint64_t>(std::stoll(PQgetvalue(estimate.get(), 0, 0)));
}

TSharedRegister::TSnapshot TSharedRegister::BeginSnapshot(std::unique_ptr<TPgConnection>& helper) {
    // A table this large is read on two connections.
    constexpr std::int64_t kPagesForTwo = 1024;
    for (int attempt = 0;; ++attempt) {
        connection_.Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        CheckSchemaVersion();
        const TPgResult state = connection_.Exec(
            "SELECT last_seq, pg_relation_size('orvel_entry') / "
            "current_setting('block_size')::bigint FROM orvel_register");
        TSnapshot snapshot{.lastSeq = std::stoll(PQgetvalue(state.get(), 0, 0)),
                           .pages = std::stoll(PQgetvalue(state.get(), 0, 1))};
        if (snapshot.pages < kPagesForTwo) {
            helper.reset();
            return snapshot;
        }
        if (helper == nullptr) {
            helper = connection_.Another();
        }
        // Every change moves last_seq in its own transaction: two snapshots that see the
        // same last_seq see the same register.
        helper->Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        const TPgResult other = helper->Exec("SELECT last_seq FROM orvel_register");
        if (std::stoll(PQgetvalue(other.get(), 0, 0)) == snapshot.lastSeq) {
            return snapshot;
        }
        helper->Exec("ROLLBACK");
        connection_.Exec("ROLLBACK");
        if (attempt == 10) {
            // The register changes too fast for two views of it: read it on one.
            helper.reset();
            connection_.Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
            const TPgResult again = connection_.Exec("SELECT last_seq FROM orvel_register");
            return {.lastSeq = std::stoll(PQgetvalue(again.get(), 0, 0)), .pages = 0};
        }
    }
}

// None before the first change, or where the log no longer holds it.
std::string TSharedRegister::ChangeIdAt(std::int64_t seq) {
    const TPgResult logged = connection_.Exec(
        "SELECT change_id::text FROM orvel_change WHERE seq = $1", TPgParams().Int(seq));
    return PQntuples(logged.get()) == 1 ? PQgetvalue(logged.get(), 0, 0) : "";
}

void TSharedRegister::Install(TSharedRows rows) {
    mirror_.Replace(std::move(rows.registry), std::move(rows.ids), std::move(rows.versions));
    lastSeen_ = rows.lastSeen;
    lastSeenId_ = std::move(rows.lastSeenId);
    stale_ = false;
    switched_ = false;
    reloadDue_ = false;
    behind_ = false;
}

std::optional<TServerChange> TSharedRegister::Plan(const TChange& change,
                                                   const std::string& changeId) const {
    const Torvel& base = mirror_.Register();
    using TPlan = std::optional<TServerChange>;
    TServerChange plan;
    plan.arguments.Text(changeId);
    TPgParams& arguments = plan.arguments;
    // The entry's row as this copy has it: the server makes the change only on that version.
    const auto expected = [this, &arguments](std::int32_t index) -> TPgParams& {
        return arguments.Int(mirror_.IdAt(index)).Int(mirror_.VersionAt(index));
    };
    const auto put = [&](std::int32_t index, const TChange::TValues& stored) -> TPlan {
        if (!base.IsIndex(index)) {
            return std::nullopt;
        }
        AddValues(expected(index), stored);
        plan.function = "orvel_put";
        return std::move(plan);
    };
    const auto appended = [&](const Torvel& entries) -> TPlan {
        plan.inParts = true;
        plan.parts = AppendParts(changeId, entries);
        plan.function = "orvel_append";
        return std::move(plan);
    };
    return std::visit(
        TOverloaded{
            [&](const TChange::TAdd&) -> TPlan {
                AddValues(arguments, StoredValues(change));
                plan.function = "orvel_add";
                return std::move(plan);
            },
            [&](const TChange::TEdit& edit) -> TPlan {
                if (!base.IsIndex(edit.index)) {
                    return std::nullopt;
                }
                Torvel entry;
                entry.Insert(0, base.Views(edit.index));
                ApplyChange(entry, TChange::Edit(0, edit.values));
                return put(edit.index, ValuesOf(entry.Views(0)));
            },
            [&](const TChange::TPut& stored) { return put(stored.index, stored.stored); },
            [&](const TChange::TDelete& deletion) -> TPlan {
                if (!base.IsIndex(deletion.recordNumber - 1)) {
                    return std::nullopt;
                }
                expected(deletion.recordNumber - 1);
                plan.function = "orvel_delete";
                return std::move(plan);
            },
            [&](const TChange::TSort& sort) -> TPlan {
                if (FindSortKey(sort.key) == nullptr) {
                    return std::nullopt;
                }
                // Sorted here, where the register is in memory; the server keeps the order.
                const std::vector<std::uint32_t> order = base.SortOrder(sort.key);
                plan.sortedIds.resize(static_cast<std::size_t>(base.Count()));
                for (std::size_t i = 0; i < plan.sortedIds.size(); ++i) {
                    plan.sortedIds[i] =
                        mirror_.IdAt(static_cast<std::int32_t>(order.empty() ? i : order[i]));
                }
                plan.seen = lastSeen_;
                arguments.Int(static_cast<std::int32_t>(sort.key))
                    .Int(plan.seen)
                    .Bytes(PackedIds(plan.sortedIds));
                plan.function = "orvel_sort";
                return std::move(plan);
            },
            [&](const TChange::TInsert& insert) -> TPlan {
                if (insert.index < 0 || insert.index > base.Count()) {
                    return std::nullopt;
                }
                IdOrNull(arguments, insert.index > 0 ? mirror_.IdAt(insert.index - 1) : 0);
                IdOrNull(arguments, insert.index < base.Count() ? mirror_.IdAt(insert.index) : 0);
                AddValues(arguments, insert.stored);
                plan.function = "orvel_insert";
                return std::move(plan);
            },
            [&](const TChange::TReorder& reorder) -> TPlan {
                const std::vector<std::uint32_t>& order = reorder.formerIndexAt;
                plan.function = "orvel_reorder";
                std::int64_t seen = 0;
                if (const std::vector<std::int64_t>* replaced = TakenBack(order, seen)) {
                    arguments.Int(seen).Bytes(PackedIds(*replaced));
                    return std::move(plan);
                }
                // A permutation of the indices here, or nothing.
                if (order.size() != static_cast<std::size_t>(base.Count())) {
                    return std::nullopt;
                }
                std::vector<bool> taken(order.size(), false);
                std::vector<std::int64_t> ids;
                ids.reserve(order.size());
                for (const std::uint32_t index : order) {
                    if (index >= taken.size() || taken[index]) {
                        return std::nullopt;
                    }
                    taken[index] = true;
                    ids.push_back(mirror_.IdAt(static_cast<std::int32_t>(index)));
                }
                arguments.Int(lastSeen_).Bytes(PackedIds(ids));
                return std::move(plan);
            },
            [&](const TChange::TAppend& append) -> TPlan {
                return appended(StoredEntries(append.rows));
            },
            [&](const TChange::TAppendStored& append) -> TPlan {
                return appended(EntriesAsStored(append.stored));
            },
            [&](const TChange::TTruncate& truncate) -> TPlan {
                // The list's entries, which share its version: one another clerk added
                // or changed since has another, and the server refuses to take the list
                // back.
                if (truncate.keep < 0 || truncate.keep > base.Count()) {
                    return std::nullopt;
                }
                const std::int64_t version =
                    truncate.keep < base.Count() ? mirror_.VersionAt(truncate.keep) : 0;
                std::vector<std::int64_t> ids;
                for (std::int32_t index = base.Count() - 1; index >= truncate.keep; --index) {
                    ids.push_back(mirror_.IdAt(index));
                }
                plan.inParts = true;
                plan.parts = RemovalParts(changeId, ids, version);
                plan.function = "orvel_remove";
                return std::move(plan);
            }},
        change.what);
}

void TSharedRegister::Remember(const TServerChange& sort) {
    // Two Sorts' orders: 160 MB at ten million entries.
    constexpr std::size_t kKept = 2;
    TOrderSent sent{.sent = sort.sortedIds, .replaced = {}, .seen = sort.seen};
    sent.replaced.reserve(sort.sortedIds.size());
    for (std::int32_t i = 0; i < mirror_.Count(); ++i) {
        sent.replaced.push_back(mirror_.IdAt(i));
    }
    ordersSent_.push_front(std::move(sent));
    if (ordersSent_.size() > kKept) {
        ordersSent_.pop_back();
    }
}

// The ids the order puts back where it takes a Sort sent from here back, with the change
// they were seen after; none for another order.
const std::vector<std::int64_t>* TSharedRegister::TakenBack(const std::vector<std::uint32_t>& order,
                                                            std::int64_t& seen) const {
    for (const TOrderSent& sent : ordersSent_) {
        if (order.size() != sent.sent.size()) {
            continue;
        }
        bool takesBack = true;
        for (std::size_t i = 0; i < order.size() && takesBack; ++i) {
            takesBack = order[i] < sent.sent.size() && sent.sent[order[i]] == sent.replaced[i];
        }
        if (takesBack) {
            seen = sent.seen;
            return &sent.replaced;
        }
    }
    return nullptr;
}

TCommitResult TSharedRegister::Commit(const TChange& change, const std::string& changeId) {
    return Complete(Send(change, changeId));
}

TSentChange TSharedRegister::Send(const TChange& change, const std::string& changeId) {
    EnsureConnected();
    TSentChange sent;
    if (stale_) {
        // The change was meant for entries of a register that is not the server's.
        return TSentChange{
            .result = TCommitResult::ServerChanged, .news = ReadAnew(), .behind = false};
    }
    const std::optional<TServerChange> plan = Plan(change, changeId);
    if (!plan) {
        return TSentChange{.result = TCommitResult::NothingToChange, .news = {}, .behind = false};
    }
    bool applied = false;
    try {
        applied = MakeOnServer(connection_, *plan);
    } catch (const EInOutError&) {
        // The break may have come after the server made the change, taking only its
        // acknowledgement with it: the log says which.
        if (!connection_.IsLost()) {
            throw;
        }
        const bool found = FoundInLog(changeId);
        if (stale_) {
            return TSentChange{
                .result = TCommitResult::ServerChanged, .news = ReadAnew(), .behind = false};
        }
        if (!found) {
            throw;
        }
        applied = true;
    }
    sent.result = applied ? TCommitResult::Applied : TCommitResult::Conflict;
    if (applied && std::holds_alternative<TChange::TSort>(change.what)) {
        Remember(*plan);
    }
    // What the server has taken stays taken whatever happens after it: a copy that could not
    // follow is behind until the next Fetch brings it up to date.
    try {
        sent.news = ReadNews();
    } catch (const EInOutError&) {
        sent.behind = true;
    }
    return sent;
}

TCommitResult TSharedRegister::Complete(TSentChange sent) {
    TakeNews(std::move(sent.news));
    if (sent.behind) {
        behind_ = true;
    }
    return sent.result;
}

bool TSharedRegister::FoundInLog(const std::string& changeId) {
    if (connection_.Unanswered()) {
        return false;  // the server was there a moment ago and is not: nothing to ask now
    }
    try {
        EnsureConnected();
        if (stale_) {
            return false;  // another history: what the old server made is not here
        }
        const TPgResult found = connection_.Exec("SELECT 1 FROM orvel_change WHERE change_id = $1",
                                                 TPgParams().Text(changeId));
        return PQntuples(found.get()) > 0;
    } catch (const EInOutError&) {
        return false;  // not known yet: the command keeps its id for the retry
    }
}

bool TSharedRegister::Fetch() {
    const bool wasBehind = behind_;
    bool changed = TakeNews(ReadNews());
    if (reloadDue_) {
        changed = TakeNews(ReadNews()) || changed;
    }
    return changed || wasBehind;
}

TServerNews TSharedRegister::ReadAnew() {
    TServerNews news;
    news.anotherHistory = stale_;
    news.rows = ReadAll(nullptr);
    return news;
}

TServerNews TSharedRegister::ReadNews() {
    EnsureConnected();
    if (stale_ || reloadDue_) {
        return ReadAnew();
    }
    connection_.TakeNotifications();
    TServerNews news;
    news.log = connection_.Exec(
        std::string("SELECT seq, kind, entry_id, version, before_id, sort_key, ids, ") +
            kValueColumns + ", change_id::text FROM orvel_change WHERE seq > $1 ORDER BY seq",
        TPgParams().Int(lastSeen_), true);
    return news;
}

bool TSharedRegister::TakeNews(TServerNews news) {
    if (news.rows) {
        Install(std::move(*news.rows));
        switched_ = news.anotherHistory;
        return true;
    }
    if (news.log == nullptr) {
        return false;  // nothing was read
    }
    behind_ = false;
    const PGresult* log = news.log.get();
    const int rows = PQntuples(log);
    for (int row = 0; row < rows; ++row) {
        // A gap, an upload or a row that is not here: this copy cannot follow the log, and
        // reads the register anew.
        if (CellInt(log, row, 0) != lastSeen_ + 1 || !ApplyLogRow(log, row)) {
            reloadDue_ = true;
            behind_ = true;
            return true;
        }
        lastSeen_ = CellInt(log, row, 0);
        lastSeenId_ = CellBytes(log, row, 7 + kFieldCount);
    }
    return rows > 0;
}

bool TSharedRegister::ApplyLogRow(const PGresult* log, int row) {
    const auto kind = static_cast<int>(CellInt(log, row, 1));
    const std::int64_t entryId = CellInt(log, row, 2);
    const std::int64_t version = CellInt(log, row, 3);
    TValueViews values;
    for (int i = 0; i < kFieldCount; ++i) {
        values[i] = CellBytes(log, row, 7 + i);
    }
    switch (kind) {
        case static_cast<int>(TChangeKind::Add):
            mirror_.Append(entryId, version, values);
            return true;
        case static_cast<int>(TChangeKind::Put):
            return mirror_.Put(entryId, version, values);
        case static_cast<int>(TChangeKind::Delete):
            return mirror_.Remove(entryId);
        case static_cast<int>(TChangeKind::Sort):
            // The order the Sort made; a Sort logged before the order was kept apart from the
            // entries names only its key.
            if (PQgetisnull(log, row, 6) != 0) {
                mirror_.SortBy(static_cast<TSortKey>(CellInt(log, row, 5)));
            } else {
                mirror_.OrderAs(UnpackedIds(CellBytes(log, row, 6)));
            }
            return true;
        case static_cast<int>(TChangeKind::Insert):
            return mirror_.InsertBefore(CellInt(log, row, 4), entryId, version, values);
        case static_cast<int>(TChangeKind::Reorder):
            mirror_.OrderAs(UnpackedIds(CellBytes(log, row, 6)));
            return true;
        default:
            return false;
    }
}

std::vector<TEntryChange> TSharedRegister::History(std::int32_t index) {
    EnsureConnected();
    constexpr int kValues = 5;
    constexpr int kHasBefore = kValues + kFieldCount;
    const TPgResult log = connection_.Exec(
        std::string("SELECT seq, convert_to(to_char(made_at, 'YYYY-MM-DD HH24:MI:SS'), 'UTF8'), "
                    "convert_to(made_by::text, 'UTF8'), kind, coalesce(sort_key, 0), ") +
            kValueColumns +
            ", old_model IS NOT NULL, old_model, old_color, old_number, old_region, old_tex, "
            "old_surname, old_name, old_adress FROM orvel_entry_history($1)",
        TPgParams().Int(mirror_.IdAt(index)), true);
    const auto valuesFrom = [&log](int row, int first) {
        TChange::TValues values;
        for (int i = 0; i < kFieldCount; ++i) {
            values[static_cast<std::size_t>(i)] = CellBytes(log.get(), row, first + i);
        }
        return values;
    };
    std::vector<TEntryChange> changes;
    for (int row = 0; row < PQntuples(log.get()); ++row) {
        TEntryChange& change = changes.emplace_back();
        change.seq = CellInt(log.get(), row, 0);
        change.madeAt = CellBytes(log.get(), row, 1);
        change.madeBy = CellBytes(log.get(), row, 2);
        change.kind = static_cast<int>(CellInt(log.get(), row, 3));
        change.sortKey = static_cast<std::int32_t>(CellInt(log.get(), row, 4));
        if (PQgetisnull(log.get(), row, kValues) == 0) {
            change.after = valuesFrom(row, kValues);
        }
        if (CellBytes(log.get(), row, kHasBefore) == std::string_view("\1", 1)) {
            change.before = valuesFrom(row, kHasBefore + 1);
        }
    }
    return changes;
}

bool TSharedRegister::CanChange() {
    EnsureConnected();
    const TPgResult rights = connection_.Exec(
        "SELECT has_function_privilege('orvel_add(uuid, bytea, bytea, bytea, bytea, bytea, "
        "bytea, bytea, bytea)', 'EXECUTE')");
    return std::string_view(PQgetvalue(rights.get(), 0, 0)) == "t";
}

void TSharedRegister::Upload(const Torvel& source) {
    // The entries go in parts of this many, each one call.
    constexpr std::int32_t kEntriesACall = 4096;
    EnsureConnected();
    const std::string changeId = NewChangeId();
    connection_.Exec("BEGIN");
    try {
        const TPgResult filled = connection_.Exec("SELECT EXISTS (SELECT FROM orvel_entry)");
        if (std::string_view(PQgetvalue(filled.get(), 0, 0)) == "t") {
            throw EInOutError::Server(
                "The server's register is not empty: a folder can be uploaded only into an "
                "empty register");
        }
        connection_.Exec("SELECT orvel_upload_begin($1)", TPgParams().Text(changeId));
        for (std::int32_t first = 0; first < source.Count(); first += kEntriesACall) {
            const std::int32_t end = std::min(source.Count(), first + kEntriesACall);
            TPgParams params;
            params.Text(changeId);
            for (int field = 0; field < kFieldCount; ++field) {
                params.Text(ByteaArray(source, field, first, end));
            }
            connection_.Exec("SELECT orvel_upload_rows($1, $2, $3, $4, $5, $6, $7, $8, $9)",
                             params);
        }
        connection_.Exec("COMMIT");
    } catch (...) {
        if (!connection_.IsLost()) {
            connection_.Exec("ROLLBACK");
        }
        throw;
    }
}

void TSharedRegister::SaveCopy(const std::string& folder, TProgress* progress) const {
    TBaseFile base{InFolder(folder, kBaseFileName)};
    TTypeFile types{InFolder(folder, kTypeFileName)};
    SaveBaseFiles(base, types, mirror_.Register(), progress);
}
