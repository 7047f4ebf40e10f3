#include "server/ServerChange.h"

#include <algorithm>
#include <string_view>

#include "server/ServerTables.h"

namespace {

TPgParams& AddValues(TPgParams& params, const TChange::TValues& values) {
    for (const std::string& value : values) {
        params.Bytes(value);
    }
    return params;
}

TPgParams& IdOrNull(TPgParams& params, std::int64_t id) {
    return id == 0 ? params.Null() : params.Int(id);
}

// The statement that calls the function for the change, with its parameters after the id.
std::string Call(const TServerChange& plan, TPgParams& params) {
    switch (plan.kind) {
        case TChangeKind::Add:
            AddValues(params, plan.values);
            return "orvel_add($1, $2, $3, $4, $5, $6, $7, $8, $9)";
        case TChangeKind::Edit:
        case TChangeKind::Put:
            AddValues(params.Int(plan.id).Int(plan.version), plan.values);
            return "orvel_put($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)";
        case TChangeKind::Delete:
            params.Int(plan.id).Int(plan.version);
            return "orvel_delete($1, $2, $3)";
        case TChangeKind::Sort:
            params.Int(plan.key);
            return "orvel_sort($1, $2)";
        case TChangeKind::Insert:
            IdOrNull(params, plan.afterId);
            IdOrNull(params, plan.beforeId);
            AddValues(params, plan.values);
            return "orvel_insert($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)";
        case TChangeKind::Reorder:
            params.Bytes(PackedIds(plan.ids));
            return "orvel_reorder($1, $2)";
        case TChangeKind::Append:
        case TChangeKind::Truncate:
        case TChangeKind::AppendStored:
            break;  // in parts: MakeInParts
    }
    return {};
}

// The ids as an array of the server's.
std::string IdArray(const std::vector<std::int64_t>& ids, std::size_t first, std::size_t end) {
    std::string text = "{";
    for (std::size_t i = first; i < end; ++i) {
        text += (i > first ? "," : "") + std::to_string(ids[i]);
    }
    return text + "}";
}

// The call for the part of the list's entries from `first` to `end`.
std::string PartCall(const TServerChange& plan, std::size_t first, std::size_t end,
                     TPgParams& params) {
    params.Int(static_cast<std::int64_t>(first));
    if (plan.kind == TChangeKind::Truncate) {
        params.Text(IdArray(plan.ids, first, end)).Int(plan.version);
        return "orvel_remove($1, $2, $3, $4)";
    }
    for (int field = 0; field < kFieldCount; ++field) {
        params.Text(ByteaArray(plan.entries, field, static_cast<std::int32_t>(first),
                               static_cast<std::int32_t>(end)));
    }
    return "orvel_append($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)";
}

// A part refused ('conflict') takes back the parts before it with the transaction.
bool MakeInParts(TPgConnection& connection, const TServerChange& plan,
                 const std::string& changeId) {
    constexpr std::size_t kEntriesACall = 4096;
    const std::size_t count = plan.kind == TChangeKind::Truncate
                                  ? plan.ids.size()
                                  : static_cast<std::size_t>(plan.entries.Count());
    connection.Exec("BEGIN");
    try {
        for (std::size_t first = 0; first < count; first += kEntriesACall) {
            TPgParams params;
            params.Text(changeId);
            const std::string call =
                PartCall(plan, first, std::min(count, first + kEntriesACall), params);
            const TPgResult outcome = connection.Exec("SELECT outcome FROM " + call, params);
            if (std::string_view(PQgetvalue(outcome.get(), 0, 0)) != "applied") {
                connection.Exec("ROLLBACK");
                return false;
            }
        }
        connection.Exec("COMMIT");
    } catch (...) {
        if (!connection.IsLost()) {
            connection.Exec("ROLLBACK");
        }
        throw;
    }
    return true;
}

bool InParts(TChangeKind kind) {
    return kind == TChangeKind::Append || kind == TChangeKind::AppendStored ||
           kind == TChangeKind::Truncate;
}

}  // namespace

bool MakeOnServer(TPgConnection& connection, const TServerChange& plan,
                  const std::string& changeId) {
    if (InParts(plan.kind)) {
        return MakeInParts(connection, plan, changeId);
    }
    TPgParams params;
    params.Text(changeId);
    const std::string call = Call(plan, params);
    const TPgResult outcome = connection.Exec("SELECT outcome FROM " + call, params);
    return std::string_view(PQgetvalue(outcome.get(), 0, 0)) == "applied";
}
