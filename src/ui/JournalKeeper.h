#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "files/Files.h"
#include "files/Journal.h"

class TDialogs;
class TMainLink;
class Torvel;

// The main window's side of the change journal: what Open does with a journal left behind
// by a crash, and when the journal starts, empties and goes.
class TJournalKeeper {
public:
    TJournalKeeper(TDialogs& dialogs, TMainLink& main, const std::string& baseName);

    // After a completed Open. A journal this run kept goes, since the register was loaded
    // again. One left by an earlier run is offered back when it holds changes for this very
    // "baza.txt", set aside when it belongs to another file or cannot be read, and removed
    // when it holds nothing. Then the journal starts for the register as loaded.
    void Opened(const TBaseFile& BaseFile, Torvel& AutoBase);

    // After a successful Save: the journal starts afresh for the file as saved.
    void Saved(const TBaseFile& BaseFile);

    // Leaving the program: what was not saved is given up, and the journal with it.
    void Leaving();

    // Writes the change to the journal before the caller makes it. Throws EInOutError.
    void Record(const TChange& change);

private:
    void Settle(const TFoundJournal& found, const TBaseIdentity& base, Torvel& AutoBase);
    bool Offer(const TFoundJournal& found, Torvel& AutoBase);
    void SetAside(const TFoundJournal& found);

    TDialogs& dialogs_;
    TMainLink& main_;
    TJournal journal_;
    // The file under the journal's name has been dealt with by this run: only then may it be
    // replaced or removed.
    bool owned_ = false;
};

// "ДД.ММ.ГГГГ ЧЧ:ММ" in local time.
QString JournalDate(std::int64_t secondsSinceEpoch);
