/*
 * Makes one planned change on the server through a single SELECT of the schema function for its
 * kind. MakeOnServer binds the change id as $1, then Call adds the remaining parameters and
 * returns the matching call text. Parameters are positional, so the order in which each case adds
 * them must agree with its placeholders.
 */
#include "server/ServerChange.h"

#include <string_view>

#include "server/ServerTables.h"

namespace {

TPgParams& AddValues(TPgParams& params, const TChange::TValues& values) {
    for (const std::string& value : values) {
        params.Bytes(value);
    }
    return params;
}

// Zero stands for no neighbour, as for an insert at either end of the register, and goes as SQL
// NULL.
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
            // The id and version are bound while the argument is evaluated, so they become $2 and
            // $3 and the eight values $4 to $11.
            AddValues(params.Int(plan.id).Int(plan.version), plan.values);
            return "orvel_put($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)";
        case TChangeKind::Delete:
            params.Int(plan.id).Int(plan.version);
            return "orvel_delete($1, $2, $3)";
        case TChangeKind::Sort:
            params.Int(plan.key).Int(plan.seen).Bytes(PackedIds(plan.ids));
            return "orvel_sort($1, $2, $3, $4)";
        case TChangeKind::Insert:
            IdOrNull(params, plan.afterId);
            IdOrNull(params, plan.beforeId);
            AddValues(params, plan.values);
            return "orvel_insert($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)";
        case TChangeKind::Reorder:
            params.Int(plan.seen).Bytes(PackedIds(plan.ids));
            return "orvel_reorder($1, $2, $3)";
        case TChangeKind::Append:
        case TChangeKind::Truncate:
        case TChangeKind::AppendStored:
            break;  // Plan never makes one: no list is brought into a shared register
    }
    return {};
}

}  // namespace

bool MakeOnServer(TPgConnection& connection, const TServerChange& plan,
                  const std::string& changeId) {
    TPgParams params;
    params.Text(changeId);
    const std::string call = Call(plan, params);
    const TPgResult outcome = connection.Exec("SELECT outcome FROM " + call, params);
    // Any outcome other than applied gives false.
    return std::string_view(PQgetvalue(outcome.get(), 0, 0)) == "applied";
}
