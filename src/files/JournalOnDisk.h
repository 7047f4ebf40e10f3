#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "files/JournalFormat.h"

class TFd;

// The journal of a register lives beside it: ".baza.txt.journal" for "baza.txt".
std::string JournalName(const std::string& baseName);

// What lies under the journal's name when a register is opened.
//
// A journal belongs to the copy of the program that writes it: the writer holds an advisory
// lock (flock) on it for as long as it writes, and the system lets the lock go when that copy
// ends, however it ends. A journal found locked is another live copy's and is left alone.
// One found free is locked in turn for as long as `file` is kept, so that no other copy takes
// it up while this one deals with it.
struct TFoundJournal {
    enum class TState {
        Missing,   // nothing there
        Empty,     // a file of no bytes
        Unusable,  // no regular file, not readable, or no journal's header
        Readable,  // a journal; it may hold no change, and may be damaged after its beginning
        Held,      // the journal another running copy writes
    };
    TState state = TState::Missing;
    TJournalContents contents;   // when Readable
    std::string bytes;           // the whole file, when Readable and damaged
    std::int64_t changedAt = 0;  // the last change, seconds since the epoch; when not Missing
    std::shared_ptr<TFd> file;   // open and locked by this copy; for a regular file not Held

    // A journal whose changes may be offered: readable, holding changes, and this copy's to
    // take. Bytes after the header that tell no change make a damaged journal, not an empty one.
    bool HoldsChanges() const { return state == TState::Readable && contents.Records() > 0; }
    bool Damaged() const { return state == TState::Readable && contents.Damaged(); }
};

// Looks at the journal without changing anything but its lock. Never throws: whatever is there,
// a link, a folder, a pipe, a file the user may not read or any bytes at all, is only
// classified. Links are not followed and nothing waits on a pipe or on a lock.
TFoundJournal FindJournal(const std::string& path);

// The restore a journal for `base` starts with, where it starts with one; read without a lock
// and without waiting, for a head start only. Never throws: none for anything else.
std::optional<TRestoredCopy> RestoreAtStartOf(const std::string& path,
                                              const TBaseIdentity& base) noexcept;

// Moves whatever lies under the journal's name to a name of its own, dated by its last
// change ("<name>.YYYYMMDD-HHMMSS", local time, with "-2", "-3"… should that be taken), and
// returns that name. A link is moved, not what it points to. Throws EInOutError.
std::string SetJournalAside(const std::string& path, std::int64_t changedAt);

// Writes `bytes`, a journal's as found, under a name of its own dated as SetJournalAside
// dates it, and returns that name; the journal itself stays as it is. Throws EInOutError.
std::string CopyJournalAside(const std::string& path, std::int64_t changedAt,
                             const std::string& bytes);

// Removes the journal; nothing there is no error. Throws EInOutError.
void RemoveJournal(const std::string& path);

// Removes the new journals ("<name>.new-…") that a copy ended before it could give them the
// journal's name; one still locked is being made by a running copy and stays. Never throws.
void RemoveUnfinishedJournals(const std::string& path) noexcept;
