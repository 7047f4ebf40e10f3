#pragma once

#include <QString>
#include <cstdint>
#include <set>
#include <string>

#include "files/Files.h"
#include "files/Journal.h"

class TDialogs;
class Torvel;

// The main window's side of the change journal: what Open does with a journal left behind
// by a crash, when the journal starts, empties and goes, and what the user is told when the
// unsaved changes are not protected against a crash.
class TJournalKeeper {
public:
    TJournalKeeper(TDialogs& dialogs, const std::string& baseName);

    // After a completed Open. This copy's own journal goes, since the register was loaded
    // again. One left by a copy that has ended is offered back when it holds changes for this
    // very "baza.txt" (after it has been set aside whole, when damaged), set aside when it
    // belongs to another file or cannot be read, and removed when it holds nothing. The
    // journal of a copy still running is left alone. Then the journal starts for the register
    // as loaded. True when changes were restored into the register: the data are unsaved.
    bool Opened(const TBaseFile& BaseFile, Torvel& AutoBase);

    // After a successful Save: the journal starts afresh for the file as saved.
    void Saved(const TBaseFile& BaseFile);

    // Leaving the program: what was not saved is given up, and the journal with it.
    void Leaving();

    // Writes the change to the journal before the caller makes it. Throws EInOutError when
    // the change must not be made. The first time the changes stop being protected for a
    // reason, the user is told why.
    void Record(const TChange& change);

    // While the unsaved changes are not protected against a crash, a short text saying so.
    QString UnprotectedStatus() const;

private:
    bool Settle(TFoundJournal found, const TBaseIdentity& base, Torvel& AutoBase);
    bool OfferDamaged(TFoundJournal found, const TBaseIdentity& base, Torvel& AutoBase);
    bool Offer(const QString& question, const TFoundJournal& found, Torvel& AutoBase);
    QString SetAside(const TFoundJournal& found);
    void TellGap();

    TDialogs& dialogs_;
    TJournal journal_;
    std::set<TJournal::TGap> told_;  // since the Open
};

// "ДД.ММ.ГГГГ ЧЧ:ММ" in local time.
QString JournalDate(std::int64_t secondsSinceEpoch);
