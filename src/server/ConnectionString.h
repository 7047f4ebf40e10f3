#pragma once

#include <string>

// Where a shared register lies, as the user names it in the connect box. An empty part is
// left to libpq's defaults (the environment, pg_service.conf, the local socket).
struct TServerAddress {
    std::string host;
    std::string port;
    std::string database;
    std::string user;

    bool operator==(const TServerAddress&) const = default;
};

// The libpq connection string for the address: each part one quoted value, so that nothing
// typed into a field can add a keyword of its own ("office password=x" stays a database name).
std::string ConnectionString(const TServerAddress& address);
