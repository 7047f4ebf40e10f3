#pragma once

#include <string>
#include <vector>

#include "server/PgConnection.h"

// A change in the terms the server works in: the schema's function that makes it and its
// arguments, the client's change id first, then the rows it expects, by id and version, and
// the values it stores.
struct TServerChange {
    const char* function = "";
    TPgParams arguments;
    // A list goes in parts (none for an empty one), each a call of `function` with its own
    // arguments (the change id first), in one transaction.
    bool inParts = false;
    std::vector<TPgParams> parts;
    // A Sort's order as sent, made from the register as it was after the change `seen` of the
    // log: kept so that its Undo takes it back.
    std::vector<std::int64_t> sortedIds;
    std::int64_t seen = 0;
};

// Makes the change on the server by one call of the schema's function for it, which checks
// the rows it expects, makes the change and logs it under the client's id, in one statement;
// a list's entries appended or removed, by one call for each part of them, in one transaction.
// False, having changed nothing, when the rows are no longer as it expects them; true also
// when the log holds the change under that id already (a retry after a lost
// acknowledgement), which is then not made again.
bool MakeOnServer(TPgConnection& connection, const TServerChange& change);
