#pragma once

#include <cstdint>
#include <string>

#include "server/Secret.h"

// What `orvel --verify-log` finds: the shared register's log walked from the chain's start,
// each row's hash computed here from its content and the row before it, and the entries held
// against the last state the log gives each of them.
struct TLogVerdict {
    bool intact = true;
    // The changes walked, and the first and last of them.
    std::int64_t rows = 0;
    std::int64_t firstSeq = 0;
    std::int64_t lastSeq = 0;
    // The hash of the last row (hexadecimal): noted down elsewhere, it makes even a chain
    // that its tamperer computed anew tell.
    std::string headHash;
    // What does not fit first, naming the row or the entry; empty while intact.
    std::string finding;
};

// Reads the log and the entries in one snapshot, with the rights of a reader. Throws
// EInOutError when the server cannot be read.
TLogVerdict VerifyLog(const std::string& conninfo, const TSecret& password = {});
