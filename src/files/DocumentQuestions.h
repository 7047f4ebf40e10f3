#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "files/Journal.h"

// Changes a crash left in the journal, offered back at Open.
struct TRestoreOffer {
    std::size_t changes = 0;     // readable ones, the journal's intact beginning
    std::int64_t changedAt = 0;  // the journal's last change, seconds since the epoch
    std::size_t unreadable = 0;  // records after the damage; none for an intact journal
    std::string keptAs;          // where a damaged journal was set aside whole
    std::string restoredFrom;    // the kept copy the changes start from; empty for "baza.txt"
};

// A journal found at Open that cannot be applied, and where it was set aside.
struct TJournalSetAside {
    bool otherBase = false;  // it belongs to another "baza.txt"; else it cannot be read
    std::int64_t changedAt = 0;
    std::string journal;  // its name
    std::string keptAs;
};

// Why the unsaved changes are not protected against a crash.
struct TUnprotected {
    TJournal::TGap gap = TJournal::TGap::None;
    std::string reason;  // CannotCreate: the system's reason
    std::string keptAs;  // SetAside: where the spoilt journal went
};

// What the register document and its store ask and tell the user. The windows answer, each in
// its own words; the document and the store only decide what follows from the answer.
class TDocumentQuestions {
public:
    virtual ~TDocumentQuestions() = default;

    // Another copy of the program has this register loaded: load it all the same?
    virtual bool LoadBesideAnotherCopy() = 0;

    // Another program has changed "baza.txt" since this one read or wrote it: replace it?
    virtual bool ReplaceChangedFile() = 0;

    // Restore the changes a crash left? Only a plain No should give them up.
    virtual bool RestoreChanges(const TRestoreOffer& offer) = 0;

    virtual void JournalSetAside(const TJournalSetAside& notice) = 0;

    // Told once for each reason, from the Open on.
    virtual void ChangesUnprotected(const TUnprotected& why) = 0;

    // On a server: another user changed or deleted the entry with this record number (none:
    // the entries of an order to put back) since this window showed it, so the change was not
    // made; the table shows the register as it is now.
    virtual void ChangedElsewhere(std::optional<std::int32_t> number) = 0;
};
