#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "files/Files.h"
#include "files/Journal.h"
#include "files/StoreTerms.h"
#include "registry/AutoArray.h"
#include "registry/Change.h"

class TDocumentQuestions;
class TProgress;
struct TBackup;
struct TEntryChange;
struct TSharedRows;

// A kept copy read together with "baza.txt", because the journal beside it starts from that
// copy: the recovery after the Open then need not read it on the window's thread.
struct TPreparedCopy {
    TRestoredCopy copy;
    std::unique_ptr<Torvel> registry;
};

// A register as an Open reads it: the entries, and the state of the files they came from; or,
// for a register shared on a server, the rows the entries are.
struct TOpenedRegister {
    std::unique_ptr<Torvel> registry;
    TBaseFile baseFile;
    TTypeFile typeFile;
    std::shared_ptr<TSharedRows> sharedRows;
    std::optional<TPreparedCopy> journalCopy;  // none, but where the journal starts from a copy
};

// The order a Sort puts the register in, computed for the key it sorts by.
struct TSortedOrder {
    TSortKey key = TSortKey::Model;
    TGatheredOrder order;  // the register's slots in the new order, ready to be put in place
};

// A list's Append made ready on a worker (PrepareAppend): its entries built beforehand
// (AppendedEntries), and, where the store records changes ahead (a folder's journal), its
// record written.
struct TPreparedAppend {
    TChange change;
    std::vector<Torvel> entries;       // joined in this order
    bool protectedBefore = true;       // whether the changes were protected before the record
    bool recorded = false;             // the store recorded it ahead: only its making is left
    std::exception_ptr recordFailure;  // what stopped the record: the change is not made
};

// The files as a Save wrote them.
struct TSavedFiles {
    TBaseFile baseFile;
    TTypeFile typeFile;
    std::string backupProblem;  // why the replaced "baza.txt" was not kept; empty when it was
};

// What became of a change the store was given.
enum class TCommitted {
    Made,
    NothingToChange,  // no entry, key or order to work on
    Beaten,           // another user changed its entries first: the copy here follows theirs
    ServerSwitched,   // the server is another one now: the register was loaded anew from it
};

// What the news of other users brought.
enum class TStoreNews { None, Changed, ServerSwitched };

// What the recovery after an Open made of the register loaded.
struct TStoreRecovery {
    bool restored = false;                // changes were put back: the data are unsaved
    std::unique_ptr<Torvel> replacement;  // the register to make current instead, where any
    std::unique_ptr<Torvel> unwanted;     // read beforehand, and not needed after all
};

// Where the register document keeps its register: a folder's files with their lock, journal
// and kept copies, or a register shared on a server. The document holds the register in
// memory, the undo history and the observer, and goes through its store for everything that
// reaches the outside; what a store can do beyond that, it says (Abilities), so that no one
// asks which store it is. A command its abilities leave out is refused with EInOutError
// (kNotOffered); what it does not keep has a plain answer (no kept copies, no news, no
// history).
class TRegisterStore {
public:
    // Makes a change in the register in memory, the way the window's command makes it;
    // returns the change that takes it back.
    using TMaker = std::function<std::optional<TChange>(Torvel&)>;
    // Where the store's talk with a server runs; the caller waits for its end.
    using TWait = std::function<void(const std::function<void()>&)>;

    virtual ~TRegisterStore() = default;

    virtual TStoreAbilities Abilities() const = 0;
    virtual TStorePlace Where() const = 0;
    // The register the document shows from the start: an empty one that a server's copy
    // fills in place, or none where an Open brings the first.
    virtual std::unique_ptr<Torvel> StartingRegister() = 0;

    // ---- Open: Exists, BeginOpen, the work, then Install and Recover; or OpenStopped.
    virtual bool Exists() const = 0;
    // False when the user would rather not load it.
    virtual bool BeginOpen() = 0;
    virtual TOpenWork OpenWork() const = 0;
    virtual void OpenStopped(bool loaded) = 0;
    // What the Open read becomes the store's; returns the register to make current, none
    // where the store filled the current one in place.
    virtual std::unique_ptr<Torvel> Install(TOpenedRegister opened) = 0;
    virtual TStoreRecovery Recover(Torvel& registry) = 0;

    // ---- Changes
    // Makes the change where the store keeps it and in `registry`, with `make` where the store
    // makes it here; `undo` is what takes it back where it was made. Throws EInOutError, with
    // everything as it was, when the store cannot take it.
    virtual TCommitted Commit(const TChange& change, Torvel& registry, const TMaker& make,
                              std::optional<TChange>& undo) = 0;
    // A long change recorded on a worker before it is made, so that the window's thread then
    // only makes it (CommitRecorded): true where the store recorded it, false where it records
    // a change as it makes it. Asks nothing; throws EInOutError where it cannot record it.
    virtual bool RecordAhead(const TChange& change) = 0;
    // On the window's thread after RecordAhead, whatever became of it: what the recording
    // left unprotected is told.
    virtual void RecordedAhead() = 0;
    // Commit of a change RecordAhead recorded.
    virtual TCommitted CommitRecorded(const TChange& change, Torvel& registry, const TMaker& make,
                                      std::optional<TChange>& undo) = 0;
    // False while a change would not outlive a crash.
    virtual bool Protected() const = 0;

    // ---- Save (TStoreCan::Save): BeginSave, the work, then SaveCompleted.
    // False when the user would rather keep a file changed meanwhile.
    virtual bool BeginSave(bool loaded) = 0;
    virtual TSaveWork SaveWork(const Torvel* registry) const = 0;
    virtual void SaveCompleted(TSavedFiles saved) = 0;

    // ---- Kept copies (TStoreCan::KeepCopies), newest first.
    virtual std::vector<TBackup> Backups() const = 0;
    virtual TOpenWork RestoreWork(const TBackup& backup) const = 0;
    // The copy read is the register now, unsaved.
    virtual void Restored(const TOpenedRegister& restored) = 0;

    // ---- Others' changes (TStoreCan::News)
    // Readable when there is news; -1 where none comes.
    virtual int NewsSocket() const = 0;
    // False where the connection is known lost.
    virtual bool Alive() const = 0;
    // True when a change made there is not in the copy here yet.
    virtual bool Behind() const = 0;
    virtual std::string ConnInfo() const = 0;
    virtual TStoreNews TakeNews() = 0;
    // TStoreCan::History: every change of the entry at `index`, newest first.
    virtual std::vector<TEntryChange> History(std::int32_t index) = 0;
    // TStoreCan::Upload: a folder's register becomes the store's, which must be empty.
    virtual void Upload(const Torvel& folderRegister) = 0;
    // TStoreCan::CopyOut: writes "baza.txt" and "typefile" into a folder.
    virtual TCopyWork CopyOutWork(const std::string& folder) const = 0;

    // The program ends, or another store takes this one's place: what was not saved is given
    // up, and whatever the store holds outside is let go.
    virtual void Leave() = 0;
};
