#include "server/ServerChange.h"

#include <string_view>

namespace {

bool Applied(TPgConnection& connection, const char* function, const TPgParams& arguments) {
    std::string call = std::string("SELECT outcome FROM ") + function + '(';
    for (int argument = 1; argument <= arguments.Count(); ++argument) {
        call += (argument == 1 ? "$" : ", $") + std::to_string(argument);
    }
    call += ')';
    const TPgResult outcome = connection.Exec(call, arguments);
    return std::string_view(PQgetvalue(outcome.get(), 0, 0)) == "applied";
}

// A part refused ('conflict') takes back the parts before it with the transaction.
bool AppliedInParts(TPgConnection& connection, const TServerChange& change) {
    connection.Exec("BEGIN");
    try {
        for (const TPgParams& part : change.parts) {
            if (!Applied(connection, change.function, part)) {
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

}  // namespace

bool MakeOnServer(TPgConnection& connection, const TServerChange& change) {
    return change.inParts ? AppliedInParts(connection, change)
                          : Applied(connection, change.function, change.arguments);
}
