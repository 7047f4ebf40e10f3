#pragma once

#include <string>
#include <vector>

// What the command line asks of the program: `orvel [FOLDER | FILE]`, `orvel --server CONNINFO`,
// `orvel --init-server CONNINFO`, `orvel --verify-log CONNINFO`, `--help`, `--version`.
struct TCommandLine {
    enum class TKind {
        Run,         // start on the register of `folder`, or of the server `connection` names
        InitServer,  // give the database `connection` names the shared register's tables
        VerifyLog,   // walk the hash chain of the shared register's log on `connection`
        Help,        // print the usage to standard output
        Version,     // print the version to standard output
        Refused,     // print `message` to standard error, exit with kRefusedStatus
    };
    static constexpr int kRefusedStatus = 2;

    TKind kind = TKind::Run;
    // Run: the register's folder, absolute and free of links; empty for the working folder.
    std::string folder;
    // Run on a server, InitServer, VerifyLog: a libpq connection string, URI or service name,
    // passed on as given (it may hold a password, so it is never printed).
    std::string connection;
    std::string message;
};

// Reads the arguments after the program's name. A folder names the register's folder; a file
// must be "baza.txt" and names its folder. Nothing is created or changed on disk.
TCommandLine ReadCommandLine(const std::vector<std::string>& arguments);

// The text of `--help`, for the program called `program`.
std::string UsageText(const std::string& program);
