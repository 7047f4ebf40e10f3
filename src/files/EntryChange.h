#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "registry/Change.h"

// One change of a store's log that touched an entry, as "История записи" shows it.
struct TEntryChange {
    std::int64_t seq = 0;
    // The time of the change, "YYYY-MM-DD HH:MM:SS" in the server's time zone.
    std::string madeAt;
    // The login of the session that made it, in UTF-8.
    std::string madeBy;
    // The log's kind: TChangeKind's number (an Edit is logged as a Put), or the log's own kind
    // of a register filled anew by an upload (kUploadKind).
    int kind = 0;
    std::int32_t sortKey = 0;
    // The entry's values before and after the change, where it had or kept them.
    std::optional<TChange::TValues> before;
    std::optional<TChange::TValues> after;
};
