#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "files/BaseIdentity.h"
#include "files/Journal.h"

class TDocumentQuestions;
struct TRestoreOffer;
class Torvel;

// The folder store's side of the change journal: what Open does with a journal left
// behind by a crash, when the journal starts, empties and goes, and when the user hears that
// the unsaved changes are not protected against a crash.
class TJournalKeeper {
public:
    // Reads the kept copy a journal's changes start from, as a restore reads it. Throws
    // EInOutError where it is gone or no longer holds the bytes the journal names.
    using TCopyReader = std::function<std::unique_ptr<Torvel>(const TRestoredCopy&)>;

    // What Opened made of the register loaded.
    struct TRecovery {
        bool restored = false;  // changes were put back: the data are unsaved
        // Where the changes started from a kept copy: the copy with the changes, which
        // replaces the register loaded.
        std::unique_ptr<Torvel> replacement;
    };

    TJournalKeeper(TDocumentQuestions& questions, const std::string& baseName);

    // After a completed Open. This copy's own journal goes, since the register was loaded
    // again, and so do new journals a crash left unnamed. One left by a copy that has ended
    // is offered back when it holds changes for this very "baza.txt" (when damaged, after it
    // has been set aside whole and its readable beginning has become the journal), set aside
    // when it belongs to another file or cannot be read, and removed when it holds nothing or
    // the user gives it up. The journal of a copy still running is left alone. Then the
    // journal goes on for the register as loaded. Whatever fails on the way leaves the
    // journal on disk as it was and the changes unprotected, which the user is told.
    TRecovery Opened(const TBaseIdentity& base, Torvel& registry, const TCopyReader& readCopy);

    // After a successful Save: the journal starts afresh for the file as saved.
    void Saved(std::optional<TBaseIdentity> base);

    // The data in memory were replaced by the kept copy: the journal starts with the restore,
    // for the "baza.txt" last read or written.
    void Restored(const TBaseIdentity& base, TRestoredCopy copy);

    // Leaving the program: what was not saved is given up, and the journal with it.
    void Leaving();

    // Writes the change to the journal before the caller makes it. Throws EInOutError when
    // the change must not be made. The first time the changes stop being protected for a
    // reason, the user is told why.
    void Record(const TChange& change);
    // Record in two halves, for a change journaled on a worker while the window's thread
    // waits: Write only writes and throws as Record does, asking nothing; TellGap then tells,
    // on the window's thread, what the writing left unprotected.
    void Write(const TChange& change) { journal_.Append(change); }
    void TellGap();

    bool Protected() const { return journal_.Gap() == TJournal::TGap::None; }

private:
    TRecovery Settle(TFoundJournal found, const TBaseIdentity& base, Torvel& registry,
                     const TCopyReader& readCopy);
    TRecovery OfferIntact(TFoundJournal found, const TBaseIdentity& base, Torvel& registry,
                          const TCopyReader& readCopy);
    TRecovery OfferDamaged(TFoundJournal found, const TBaseIdentity& base, Torvel& registry,
                           const TCopyReader& readCopy);
    std::optional<TRecovery> Start(const TFoundJournal& found, const TBaseIdentity& base,
                                   const TCopyReader& readCopy);
    static void Replay(const TJournalContents& contents, Torvel& registry, TRecovery& recovery);
    void NoticeSetAside(const TFoundJournal& found, bool otherBase, const std::string& keptAs);
    std::string SetAside(const TFoundJournal& found);

    TDocumentQuestions& questions_;
    TJournal journal_;
    std::set<TJournal::TGap> told_;  // since the Open
};
