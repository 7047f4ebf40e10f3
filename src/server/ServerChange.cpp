#include "server/ServerChange.h"

#include <optional>
#include <string_view>

#include "files/InOutError.h"
#include "server/ServerTables.h"

namespace {

const std::string kGapText = std::to_string(kGap);

// PostgreSQL's text form of a bigint[] parameter.
std::string IdArray(const std::vector<std::int64_t>& ids) {
    std::string text = "{";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += std::to_string(ids[i]);
    }
    return text + "}";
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

// Numbers the register's order anew, as ORDER BY `orderBy` gives it, in even steps.
void Renumber(TPgConnection& connection, const std::string& orderBy) {
    connection.Exec("UPDATE orvel_entry e SET position = s.place * " + kGapText +
                    " FROM (SELECT id, row_number() OVER (ORDER BY " + orderBy +
                    ") AS place FROM orvel_entry) s WHERE e.id = s.id");
}

// Where Insert's entry goes between its neighbours; none when they are not neighbours.
std::optional<std::int64_t> InsertPosition(TPgConnection& connection, const TServerChange& plan) {
    TPgParams ends;
    IdOrNull(ends, plan.afterId);
    IdOrNull(ends, plan.beforeId);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The neighbours must still be there and next to each other.
        const TPgResult between = connection.Exec(
            "WITH ends AS (SELECT (SELECT position FROM orvel_entry WHERE id = $1) AS low, "
            "(SELECT position FROM orvel_entry WHERE id = $2) AS high) "
            "SELECT ($1::bigint IS NULL OR low IS NOT NULL) AND ($2::bigint IS NULL OR high IS "
            "NOT NULL) AND NOT EXISTS (SELECT FROM orvel_entry WHERE (low IS NULL OR position > "
            "low) AND (high IS NULL OR position < high)), low, high FROM ends",
            ends);
        if (std::string_view(PQgetvalue(between.get(), 0, 0)) != "t") {
            return std::nullopt;
        }
        const bool atStart = PQgetisnull(between.get(), 0, 1) != 0;
        const bool atEnd = PQgetisnull(between.get(), 0, 2) != 0;
        const std::int64_t low = atStart ? 0 : std::stoll(PQgetvalue(between.get(), 0, 1));
        const std::int64_t high = atEnd ? 0 : std::stoll(PQgetvalue(between.get(), 0, 2));
        if (atStart || atEnd) {
            return atStart ? (atEnd ? kGap : high - kGap) : low + kGap;
        }
        if (high - low >= 2) {
            return low + (high - low) / 2;
        }
        Renumber(connection, "position");
    }
    throw EInOutError::Server("Server error: no room in the register's order");
}
}  // namespace

bool MakeOnServer(TPgConnection& connection, const TServerChange& plan, std::int64_t seq,
                  const std::string& changeId) {
    // The log row: what a client replays, in the order of the columns below.
    std::int64_t entryId = plan.id;
    std::int64_t version = 0;
    std::int64_t beforeId = 0;
    bool logValues = false;
    TChangeKind logged = plan.kind;
    switch (plan.kind) {
        case TChangeKind::Add: {
            TPgParams params;
            const TPgResult added =
                connection.Exec(std::string("INSERT INTO orvel_entry (position, ") + kValueColumns +
                                    ") SELECT coalesce(max(position), 0) + " + kGapText +
                                    ", $1, $2, $3, $4, $5, $6, $7, $8 "
                                    "FROM orvel_entry RETURNING id",
                                AddValues(params, plan.values));
            entryId = std::stoll(PQgetvalue(added.get(), 0, 0));
            version = 1;
            logValues = true;
            break;
        }
        case TChangeKind::Edit:
        case TChangeKind::Put: {
            TPgParams params;
            params.Int(plan.id).Int(plan.version);
            const TPgResult put = connection.Exec(
                "UPDATE orvel_entry SET version = version + 1, model = $3, color = $4, "
                "number = $5, region = $6, tex = $7, surname = $8, name = $9, adress = $10 "
                "WHERE id = $1 AND version = $2 RETURNING version",
                AddValues(params, plan.values));
            if (PQntuples(put.get()) == 0) {
                return false;
            }
            version = std::stoll(PQgetvalue(put.get(), 0, 0));
            logged = TChangeKind::Put;
            logValues = true;
            break;
        }
        case TChangeKind::Delete: {
            const TPgResult deleted =
                connection.Exec("DELETE FROM orvel_entry WHERE id = $1 AND version = $2",
                                TPgParams().Int(plan.id).Int(plan.version));
            if (std::string_view(PQcmdTuples(deleted.get())) != "1") {
                return false;
            }
            break;
        }
        case TChangeKind::Sort:
            // Stable: equal keys keep their order. bytea compares as unsigned bytes.
            Renumber(connection, std::string(SortColumn(plan.key)) + ", position");
            break;
        case TChangeKind::Insert: {
            const std::optional<std::int64_t> position = InsertPosition(connection, plan);
            if (!position) {
                return false;
            }
            TPgParams params;
            params.Int(*position);
            const TPgResult inserted =
                connection.Exec(std::string("INSERT INTO orvel_entry (position, ") + kValueColumns +
                                    ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) RETURNING id",
                                AddValues(params, plan.values));
            entryId = std::stoll(PQgetvalue(inserted.get(), 0, 0));
            version = 1;
            beforeId = plan.beforeId;
            logValues = true;
            break;
        }
        case TChangeKind::Reorder: {
            const std::string ids = IdArray(plan.ids);
            // The same entries as here, no more and no fewer.
            const TPgResult same = connection.Exec(
                "SELECT count(*) = $2 AND count(*) FILTER (WHERE id = ANY($1::bigint[])) = $2 "
                "FROM orvel_entry",
                TPgParams().Text(ids).Int(static_cast<std::int64_t>(plan.ids.size())));
            if (std::string_view(PQgetvalue(same.get(), 0, 0)) != "t") {
                return false;
            }
            connection.Exec(
                "UPDATE orvel_entry e SET position = o.place * " + kGapText +
                    " FROM unnest($1::bigint[]) WITH ORDINALITY AS o(id, place) WHERE e.id = o.id",
                TPgParams().Text(ids));
            break;
        }
    }
    TPgParams log;
    log.Int(seq).Text(changeId).Int(static_cast<int>(logged));
    IdOrNull(log, entryId);
    IdOrNull(log, version);
    IdOrNull(log, beforeId);
    plan.kind == TChangeKind::Sort ? log.Int(plan.key) : log.Null();
    plan.kind == TChangeKind::Reorder ? log.Bytes(PackedIds(plan.ids)) : log.Null();
    for (const std::string& value : plan.values) {
        logValues ? log.Bytes(value) : log.Null();
    }
    connection.Exec(
        std::string("INSERT INTO orvel_change (seq, change_id, kind, entry_id, version, "
                    "before_id, sort_key, ids, ") +
            kValueColumns +
            ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16)",
        log);
    return true;
}
