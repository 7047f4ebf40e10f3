#include "server/ServerChange.h"

#include <string_view>

bool MakeOnServer(TPgConnection& connection, const TServerChange& change) {
    std::string call = std::string("SELECT outcome FROM ") + change.function + '(';
    for (int argument = 1; argument <= change.arguments.Count(); ++argument) {
        call += (argument == 1 ? "$" : ", $") + std::to_string(argument);
    }
    call += ')';
    const TPgResult outcome = connection.Exec(call, change.arguments);
    return std::string_view(PQgetvalue(outcome.get(), 0, 0)) == "applied";
}
