#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/UndoHistory.h"
#include "files/StoreTerms.h"

class TDocumentObserver;
class TDocumentQuestions;
class TRegisterStore;
class TSecret;
class TServerWait;
class Torvel;
struct TBackup;
struct TEntryChange;
struct TPreparedAppend;
template <typename T>
class TBackgroundRelease;

// What became of a change the document was asked to make.
enum class TChangeOutcome {
    Made,
    NothingToChange,   // it found no entry, key or order to work on
    ChangedElsewhere,  // on a server: another user changed its entries first, or the server
                       // is another one now; the register here follows the server's
};

// Held by a task that reads the register off the window's thread, from when it is handed the
// register until it ends: meanwhile the document refuses every change (TRegisterDocument::
// ReadLease).
class TReadLease {
public:
    explicit TReadLease(std::shared_ptr<const int> token) : token_(std::move(token)) {}

private:
    std::shared_ptr<const int> token_;
};

// The register the windows show and change (the document of document and view): the entries
// in memory, the history of changes that Undo and Redo take back and make again, and the store
// that keeps the register (TRegisterStore: a folder's files with their lock, journal and kept
// copies, or a server's shared register), chosen in one place (MakeStore) at start and by
// SwitchFolder and SwitchToServer. The document never asks which store it has: what a store
// can do beyond keeping the register, it says (Can).
//
// Every change goes through Apply, which has the store take it, makes it, tells the observer
// and marks the data unsaved where the store saves; Undo and Redo take the same way, with the
// change that takes the last one back or makes it again, and the history of changes outlives
// Save but not Open. Open and Save run in steps, so that the windows can show progress between
// them: the long work is a function of values, for a thread of its own, that hands back its
// result; the document takes the result on the caller's thread. Whatever the document must
// ask, it asks through TDocumentQuestions.
class TRegisterDocument {
public:
    using TOpenWork = ::TOpenWork;
    using TSaveWork = ::TSaveWork;
    using TSortWork = ::TSortWork;
    using TCopyWork = ::TCopyWork;

    // The register of `folder`; an empty folder is the working folder at start.
    explicit TRegisterDocument(TDocumentQuestions& questions, std::string folder = {});
    ~TRegisterDocument();
    TRegisterDocument(const TRegisterDocument&) = delete;
    TRegisterDocument& operator=(const TRegisterDocument&) = delete;

    void SetObserver(TDocumentObserver* observer) { observer_ = observer; }
    // Where the talk with a server runs (connecting, every change, the news); on the
    // caller's thread where none is set.
    void SetServerWait(TServerWait* wait) { wait_ = wait; }
    // True while the talk with the server runs: nothing else may use the server meanwhile.
    bool ServerBusy() const { return busy_; }

    // None before the first Open.
    const Torvel* Register() const { return registry_.get(); }
    // For a view that reads whichever register is current as it paints.
    const std::unique_ptr<Torvel>& RegisterPointer() const { return registry_; }
    std::int32_t Count() const;
    bool Loaded() const { return loaded_; }
    bool Saved() const { return saved_; }
    bool Protected() const;

    // What the register's store can do, and where it keeps the register.
    bool Can(TStoreCan can) const;
    TStoreAbilities Abilities() const;
    TStorePlace Where() const;
    // The folder's "baza.txt" as last read or written; empty on a server.
    std::string BaseFileName() const;
    // Empty for the working folder at start, and on a server.
    std::string Folder() const;

    // The register of another folder becomes the document's, as at start: nothing loaded,
    // the data saved. What was loaded is given up, its lock released and its journal removed,
    // as on leaving the program.
    void SwitchFolder(std::string folder);

    // ---- A register shared on a PostgreSQL server instead of a folder's
    // The shared register becomes the document's, as SwitchFolder makes a folder's: nothing
    // loaded, nothing unsaved. Every change is then made on the server when it is applied, so
    // the data are never unsaved; there is no lock, journal or Save, and Open loads the shared
    // register. Throws EInOutError, with the document as it was, when the server cannot be
    // reached.
    void SwitchToServer(const std::string& connection, TSecret password);
    void SwitchToServer(const std::string& connection);
    // False where the connection to a server is known lost, and for a folder; asks nothing
    // of the server. Not while ServerBusy.
    bool ServerAlive() const;
    // The connection string of the server; empty for a folder.
    std::string ServerConnInfo() const;
    // Readable when the store has news of other clients' changes (TStoreCan::News); -1 where
    // none comes.
    int ServerSocket() const;
    // True when a change the server made is not in the copy here yet (the connection broke
    // after its COMMIT): TakeServerNews brings it in.
    bool ServerBehind() const;
    // Brings in what other clients have changed since, telling the observer (the command's
    // change is none, the entries are whatever the server holds now). Only between commands.
    void TakeServerNews();
    // Every change of the server's log that touched the entry at `index`, newest first; none
    // for a store that keeps no log (TStoreCan::History).
    std::vector<TEntryChange> EntryHistory(std::int32_t index);
    // Reads a folder's register, for Upload.
    TOpenWork FolderReadWork(const std::string& folder) const;
    // Copies a folder's register into the store's, which must be empty, then loads it
    // (TStoreCan::Upload).
    void Upload(const TOpenedRegister& folderRegister);
    // Writes "baza.txt" and "typefile" of the register into a folder, as a Save there would
    // (TStoreCan::CopyOut).
    TCopyWork CopyToFolderWork(const std::string& folder) const;

    // ---- Open: BaseFileExists, BeginOpen, the work, then Install and Recover; or
    // OpenStopped where the work failed or the user stopped it.
    bool BaseFileExists() const;
    // Takes the register's lock; where another copy holds it, asks whether to load all the
    // same. False when the user would rather not.
    bool BeginOpen();
    TOpenWork OpenWork() const;
    void OpenStopped();
    // The register read becomes current; the one it replaces is freed in the background.
    void Install(TOpenedRegister opened);
    // Deals with what a crash left in the journal, which may put changes back, and starts the
    // journal for the register as loaded.
    void Recover();

    // ---- Save (TStoreCan::Save): BeginSave, the work, then SaveCompleted.
    // False when "baza.txt" changed on disk since and the user would rather keep it, and
    // where the store never keeps anything unsaved.
    bool BeginSave();
    // Nothing to write where no register is loaded. The work reads the register, which must
    // not change until it has ended.
    TSaveWork SaveWork() const;
    void SaveCompleted(TSavedFiles saved);

    // ---- The copies Saves keep of the "baza.txt" they replace (TStoreCan::KeepCopies).
    // Newest first.
    std::vector<TBackup> Backups() const;
    // Reads a copy as an Open reads "baza.txt"; the register's own files stay as they are.
    TOpenWork RestoreWork(const TBackup& backup) const;
    // The copy read becomes the current data, unsaved, for the next Save to write over the
    // register's files; the journal starts with the restore, so that a crash loses neither it
    // nor the changes after it. Only after an Open.
    void InstallRestored(TOpenedRegister restored);

    // ---- Changes
    // Has the store take the change, makes it, tells the observer and marks the data unsaved
    // where the store saves, and says whether it was made: only then may the caller report a
    // success. Throws EInOutError, with the register unchanged, when the store cannot take the
    // change (a folder's journal refuses it), and while a task holds a read lease
    // (EInOutError::kRegisterBeingRead). On a server the change is not made where another
    // user changed its entries first or the server is another one now.
    TChangeOutcome Apply(const TChange& change);
    // Takes back the last change made, or makes again the last one taken back, as a change of
    // its own. Nothing to do where NextUndo or NextRedo is none. Throws as Apply does, with
    // the register and the history unchanged; a step that was not made stays to be taken.
    TChangeOutcome Undo();
    TChangeOutcome Redo();
    // What Undo would take back and Redo make again: none when nothing.
    const TUndoStep* NextUndo() const { return history_.NextUndo(); }
    const TUndoStep* NextRedo() const { return history_.NextRedo(); }

    // ---- A Sort in steps: the work computes the new order, then ApplySort makes the Sort.
    // The work only reads the register, which must not change until it has ended; it runs on
    // as many threads as pay, all of which report to its progress.
    TSortWork SortWork(TSortKey key) const;
    // Makes TChange::Sort of the work's key exactly as Apply does, with the order the work
    // computed (where the store makes it here). Throws as Apply does.
    void ApplySort(TSortedOrder sorted);
    // ---- A list's Append in steps: PrepareAppend on a worker, then ApplyAppend.
    // Builds the entries of the rows and, for a folder's register, writes the change's
    // journal record, the long part of making it, so that the window's thread only joins
    // them. Asks nothing; nothing else may use the document until ApplyAppend has taken the
    // result, which must follow, since the journal holds the change already.
    TPreparedAppend PrepareAppend(TEntryRows rows);
    // Makes the Append with its entries built beforehand, through the same door as
    // Apply(prepared.change), joining them instead of adding them one by one. Throws what
    // stopped the journal record, with the register unchanged.
    void ApplyAppend(TPreparedAppend prepared);

    // ---- The register read off the window's thread
    // For a task that reads the register on a thread of its own: while the lease lives, every
    // change is refused. The works the document hands out (Save, Sort, copy to a folder) hold
    // one until they end.
    TReadLease ReadLease() const { return TReadLease(leaseToken_); }
    bool BeingRead() const { return leaseToken_.use_count() > 1; }

    // Marks the data unsaved without a change, where the store saves.
    void MarkUnsaved();

    // The program ends: unsaved changes are given up, and the journal with them.
    void Leave();

private:
    // Makes a change in the register; returns the change that takes it back.
    using TMaker = std::function<std::optional<TChange>(Torvel&)>;

    // Every change comes through here first.
    void RefuseWhileRead() const;
    // Has the store take the change and make it, records it in the history and tells the
    // observer.
    // `recordedAhead`: the store recorded the change already (PrepareAppend).
    TChangeOutcome ApplyMade(const TChange& change, const TMaker& make, bool recordedAhead = false);
    // Has the store take the change and make it; marks the data unsaved where it saves.
    TChangeOutcome Commit(const TChange& change, const TMaker& make, std::optional<TChange>& undo,
                          bool recordedAhead = false);
    // Undo or Redo: makes the step's change, then moves the history past the step.
    TChangeOutcome MakeStep(const TChange& change, void (TUndoHistory::*moved)());
    // Tells the observer of the change made, with the entry to show as current where there
    // is one.
    void Tell(const TChange& change, std::optional<std::int32_t> current);
    void TellRemote(bool serverChanged);
    std::size_t HistoryBudget() const;
    void SetSaved(bool saved);
    void TellProtection(bool before);
    void SwitchTo(std::unique_ptr<TRegisterStore> store);
    void ServerSwitched();
    void Wait(const std::function<void()>& work);
    void Release(std::unique_ptr<Torvel> registry);

    TDocumentQuestions& questions_;
    TDocumentObserver* observer_ = nullptr;
    TServerWait* wait_ = nullptr;
    bool busy_ = false;
    std::unique_ptr<Torvel> registry_;
    bool loaded_ = false;
    bool saved_ = true;
    TUndoHistory history_;
    std::shared_ptr<const int> leaseToken_ = std::make_shared<const int>(0);
    std::unique_ptr<TBackgroundRelease<Torvel>> released_;  // the registers Opens have replaced
    std::unique_ptr<TRegisterStore> store_;  // after released_: gone before the registers
};
