#pragma once

#include <optional>
#include <set>
#include <string>

#include "files/BaseIdentity.h"
#include "files/Journal.h"

class TDocumentQuestions;
struct TRestoreOffer;
class Torvel;

// The register document's side of the change journal: what Open does with a journal left
// behind by a crash, when the journal starts, empties and goes, and when the user hears that
// the unsaved changes are not protected against a crash.
class TJournalKeeper {
public:
    TJournalKeeper(TDocumentQuestions& questions, const std::string& baseName);

    // After a completed Open. This copy's own journal goes, since the register was loaded
    // again. One left by a copy that has ended is offered back when it holds changes for this
    // very "baza.txt" (after it has been set aside whole, when damaged), set aside when it
    // belongs to another file or cannot be read, and removed when it holds nothing. The
    // journal of a copy still running is left alone. Then the journal starts for the register
    // as loaded. True when changes were restored into the register: the data are unsaved.
    bool Opened(const TBaseIdentity& base, Torvel& registry);

    // After a successful Save: the journal starts afresh for the file as saved.
    void Saved(std::optional<TBaseIdentity> base);

    // Leaving the program: what was not saved is given up, and the journal with it.
    void Leaving();

    // Writes the change to the journal before the caller makes it. Throws EInOutError when
    // the change must not be made. The first time the changes stop being protected for a
    // reason, the user is told why.
    void Record(const TChange& change);

    bool Protected() const { return journal_.Gap() == TJournal::TGap::None; }

private:
    bool Settle(TFoundJournal found, const TBaseIdentity& base, Torvel& registry);
    bool OfferDamaged(TFoundJournal found, const TBaseIdentity& base, Torvel& registry);
    bool Offer(const TRestoreOffer& offer, const TFoundJournal& found, Torvel& registry);
    std::string SetAside(const TFoundJournal& found);
    void TellGap();

    TDocumentQuestions& questions_;
    TJournal journal_;
    std::set<TJournal::TGap> told_;  // since the Open
};
