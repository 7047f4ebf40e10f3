#pragma once

#include <cstdint>
#include <optional>

struct TChange;

// Which entries of the register a change touched, in register positions (0-based), so that a
// view can follow it entry by entry instead of showing everything anew.
struct TTableChange {
    enum class TKind {
        Reset,     // any entry may have changed, and their count: show them all anew
        Changed,   // the values of `count` entries from `entry` on
        Inserted,  // `count` entries now at `entry` on, those after them moved up as many
        Removed,   // `count` entries once at `entry` on, those after them moved down as many
    };
    TKind kind = TKind::Reset;
    std::int32_t entry = 0;
    std::int32_t count = 0;

    static TTableChange Reset() { return {}; }
    static TTableChange Changed(std::int32_t entry) { return {TKind::Changed, entry, 1}; }
    static TTableChange Inserted(std::int32_t entry, std::int32_t count) {
        return {TKind::Inserted, entry, count};
    }
    static TTableChange Removed(std::int32_t entry, std::int32_t count) {
        return {TKind::Removed, entry, count};
    }
    bool operator==(const TTableChange&) const = default;
};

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
    // Which entries the command's change touched; a reset for everything else.
    TTableChange table = TTableChange::Reset();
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
