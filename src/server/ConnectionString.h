#pragma once

#include <string>
#include <utility>
#include <vector>

// How the connection to the server is protected, as the connect box offers it.
enum class TEncryption {
    VerifyCertificate,  // TLS, with the server's certificate checked against its name
    Require,            // TLS, with any certificate
    None,               // no TLS: the password and the entries cross the network readable
};

// Where a shared register lies, as the user names it in the connect box. An empty part is
// left to libpq's defaults (the environment, pg_service.conf, the local socket).
struct TServerAddress {
    std::string host;
    std::string port;
    std::string database;
    std::string user;
    TEncryption encryption = TEncryption::VerifyCertificate;

    bool operator==(const TServerAddress&) const = default;
};

// True where the host is this machine's Unix socket (no host, or a folder), which no TLS
// protects and none needs.
bool IsLocalSocket(const std::string& host);

// The libpq connection string for the address: each part one quoted value, so that nothing
// typed into a field can add a keyword of its own ("office password=x" stays a database name).
std::string ConnectionString(const TServerAddress& address);

// What the program asks of every connection unless the connection string, the environment
// or a service says otherwise: TLS with the server's certificate checked (so that no password
// goes to a server that is not the one named), a primary that takes changes (a multi-host
// string moves on past a standby), and a dead network noticed within ten seconds (keepalives,
// tcp_user_timeout, connect_timeout for each host).
using TConnectionOption = std::pair<std::string, std::string>;
std::vector<TConnectionOption> ConnectionDefaults(const std::string& conninfo);
