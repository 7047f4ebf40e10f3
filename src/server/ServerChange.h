#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "registry/Change.h"
#include "server/PgConnection.h"

// A change in the terms the server works in: the rows it expects, by id and version, and
// the values it stores.
struct TServerChange {
    TChangeKind kind = TChangeKind::Add;
    std::int64_t id = 0;
    std::int64_t version = 0;
    // Insert: the rows it goes between (0: none, at that end).
    std::int64_t afterId = 0;
    std::int64_t beforeId = 0;
    std::int32_t key = 0;
    // Sort and Reorder: the ids in their new order, made from the register as it was after
    // the change `seen` of the log.
    std::vector<std::int64_t> ids;
    std::int64_t seen = 0;
    TChange::TValues values;
};

// Makes the change on the server by one call of the schema's function for it, which checks
// the rows it expects, makes the change and logs it under the client's id, in one statement.
// False, having changed nothing, when the rows are no longer as it expects them; true also
// when the log holds the change under that id already (a retry after a lost
// acknowledgement), which is then not made again.
bool MakeOnServer(TPgConnection& connection, const TServerChange& change,
                  const std::string& changeId);
