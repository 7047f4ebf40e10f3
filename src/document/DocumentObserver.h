#pragma once

#include <cstdint>
#include <optional>

struct TChange;

// What changed the entries, for the views to follow.
struct TEntriesChanged {
    // The command's change, after which the table shows the whole register; none for the
    // changes restored from the journal at Open, after which the table stays as it is.
    const TChange* change = nullptr;
    // The entry to make current and scroll into view once the table shows the change: the one
    // added, changed or put back, after a Delete the one that took its place, after a sort
    // the first.
    std::optional<std::int32_t> current;
    // On a server, without a change of this window's: the entries are what the server holds
    // now, after other users' changes, and the table shows them all.
    bool remote = false;
    // On a server reached anew that is not the one whose changes the copy held (a standby
    // promoted behind it, another cluster): the register was loaded anew from it.
    bool serverChanged = false;
};

// Follows the register document: the windows show what it holds.
class TDocumentObserver {
public:
    virtual ~TDocumentObserver() = default;

    // The entries changed (their count may have).
    virtual void EntriesChanged(const TEntriesChanged& what) = 0;

    // The data became saved or unsaved.
    virtual void SavedChanged(bool saved) = 0;

    // The journal began or stopped protecting the unsaved changes.
    virtual void ProtectionChanged(bool protectedAgainstCrash) = 0;
};
