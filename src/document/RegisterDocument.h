#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/JournalKeeper.h"
#include "document/UndoHistory.h"
#include "files/BackgroundRelease.h"
#include "files/Backups.h"
#include "files/Files.h"
#include "files/RegisterLock.h"
#include "registry/AutoArray.h"
#include "registry/Change.h"
#include "server/SharedRegister.h"

class TDocumentObserver;
class TDocumentQuestions;
class TServerWait;
class TProgress;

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
    std::optional<TSharedRows> sharedRows;
    std::optional<TPreparedCopy> journalCopy;  // none, but where the journal starts from a copy
};

// The order a Sort puts the register in, computed for the key it sorts by.
struct TSortedOrder {
    std::int32_t key = 0;
    TGatheredOrder order;  // the register's slots in the new order, ready to be put in place
};

// A list's Append made ready on a worker (PrepareAppend): its entries built beforehand
// (AppendedEntries), and for a folder's register its journal record written.
struct TPreparedAppend {
    TChange change;
    std::vector<Torvel> entries;        // joined in this order
    bool protectedBefore = true;        // whether the changes were protected before the record
    std::exception_ptr journalFailure;  // what stopped the record: the change is not made
};

// The files as a Save wrote them.
struct TSavedFiles {
    TBaseFile baseFile;
    TTypeFile typeFile;
    std::string backupProblem;  // why the replaced "baza.txt" was not kept; empty when it was
};

// The register the windows show and change (the document of document and view): the entries,
// the files of their folder (the working folder, or one named at start or chosen later), the lock
// that tells a second copy of the program, the journal that keeps unsaved changes through a crash,
// and the thread that frees what Open replaces.
//
// Every change goes through Apply, which journals it, makes it, tells the observer and marks
// the data unsaved; Undo and Redo take the same way, with the change that takes the last one
// back or makes it again, and the history of changes outlives Save but not Open. Open and Save run
// in steps, so that the windows can show progress between them: the long work is a function of
// values, for a thread of its own, that hands back its result; the document takes the result on the
// caller's thread. Whatever the document must ask, it asks through TDocumentQuestions.
class TRegisterDocument {
public:
    using TOpenWork = std::function<TOpenedRegister(TProgress&)>;
    using TSaveWork = std::function<TSavedFiles(TProgress&)>;
    using TSortWork = std::function<TSortedOrder(TProgress&)>;
    using TCopyWork = std::function<bool(TProgress&)>;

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
    const std::string& BaseFileName() const { return baseFile_.name; }
    bool Saved() const { return saved_; }
    bool Protected() const { return journal_->Protected(); }
    // Empty for the working folder at start, and on a server.
    const std::string& Folder() const { return folder_; }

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
    void SwitchToServer(const std::string& connection, TSecret password = {});
    bool OnServer() const { return shared_ != nullptr; }
    // The server's database, for the caption; empty for a folder.
    std::string ServerDatabase() const;
    // False on a server whose connection is known lost; asks nothing of the server. Not
    // while ServerBusy.
    bool ServerAlive() const;
    // The connection string of the server; empty for a folder.
    std::string ServerConnInfo() const;
    // False on a server for a user who may only read the register.
    bool MayChange() const { return mayChange_; }
    // Readable when the server has news of other clients' changes; -1 for a folder.
    int ServerSocket() const;
    // True when a change the server made is not in the copy here yet (the connection broke
    // after its COMMIT): TakeServerNews brings it in.
    bool ServerBehind() const;
    // Brings in what other clients have changed since, telling the observer (the command's
    // change is none, the entries are whatever the server holds now). Only between commands.
    void TakeServerNews();
    // Every change of the server's log that touched the entry at `index`, newest first; none
    // for a folder's register, which keeps no log.
    std::vector<TEntryChange> EntryHistory(std::int32_t index);
    // Copies a folder's register into the server's, which must be empty, then loads it.
    TOpenWork FolderReadWork(const std::string& folder) const;
    void Upload(const TOpenedRegister& folderRegister);
    // Writes "baza.txt" and "typefile" of the register into a folder, as a Save there would.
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

    // ---- Save: BeginSave, the work, then SaveCompleted.
    // False when "baza.txt" changed on disk since and the user would rather keep it.
    bool BeginSave();
    // Nothing to write where no register is loaded. The work reads the register, which must
    // not change until it has ended.
    TSaveWork SaveWork() const;
    void SaveCompleted(TSavedFiles saved);

    // ---- The copies Saves keep of the "baza.txt" they replace.
    // Newest first.
    std::vector<TBackup> Backups() const;
    // Reads a copy as an Open reads "baza.txt"; the register's own files stay as they are.
    TOpenWork RestoreWork(const TBackup& backup) const;
    // The copy read becomes the current data, unsaved, for the next Save to write over the
    // register's files; the journal starts with the restore, so that a crash loses neither it
    // nor the changes after it. Only after an Open.
    void InstallRestored(TOpenedRegister restored);

    // ---- Changes
    // Journals the change, makes it, marks the data unsaved and tells the observer. Throws
    // EInOutError, with the register unchanged, when the change cannot be journaled. On a
    // server the change may not be made: another user changed its entries first, or the
    // server is another one now; the caller then reports no success.
    enum class TOutcome { Made, NotMade };
    TOutcome Apply(const TChange& change);
    // Takes back the last change made, or makes again the last one taken back, as a change of
    // its own. Nothing to do where NextUndo or NextRedo is none. Throws as Apply does, with
    // the register and the history unchanged.
    void Undo();
    void Redo();
    // What Undo would take back and Redo make again: none when nothing.
    const TUndoStep* NextUndo() const { return history_.NextUndo(); }
    const TUndoStep* NextRedo() const { return history_.NextRedo(); }

    // ---- A Sort in steps: the work computes the new order, then ApplySort makes the Sort.
    // The work only reads the register, which must not change until it has ended; it runs on
    // as many threads as pay, all of which report to its progress.
    TSortWork SortWork(std::int32_t key) const;
    // Makes TChange::Sort of the work's key exactly as Apply does, with the order the work
    // computed. Throws as Apply does.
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

    // Marks the data unsaved without a change.
    void MarkUnsaved();

    // The program ends: unsaved changes are given up, and the journal with them.
    void Leave();

private:
    // Makes a change in the register; returns the change that takes it back.
    using TMaker = std::function<std::optional<TChange>(Torvel&)>;

    // Journals the change, makes it, records it in the history and tells the observer.
    void ApplyMade(const TChange& change, const TMaker& make);
    // Journals the change, makes it and marks the data unsaved. Returns the change that takes
    // it back.
    std::optional<TChange> Make(const TChange& change, const TMaker& make);
    // Undo or Redo: makes the step's change, then moves the history past the step.
    void MakeStep(const TChange& change, void (TUndoHistory::*moved)());
    // Tells the observer of the change made, with the entry to show as current where there
    // is one.
    void Tell(const TChange& change, std::optional<std::int32_t> current);
    std::size_t HistoryBudget() const;
    void SetSaved(bool saved);
    void TellProtection(bool before);
    TBackupShelf Shelf() const;
    std::unique_ptr<Torvel> ReadKeptCopy(const TRestoredCopy& copy);
    void LeaveRegister();
    std::optional<TChange> Commit(const TChange& change);
    const std::string& ChangeIdFor(const TChange& change);
    void ServerSwitched();
    void Wait(const std::function<void()>& work);

    TDocumentQuestions& questions_;
    TDocumentObserver* observer_ = nullptr;
    TServerWait* wait_ = nullptr;
    bool busy_ = false;
    std::unique_ptr<Torvel> registry_;
    bool loaded_ = false;
    bool saved_ = true;
    std::string folder_;
    TBaseFile baseFile_;
    TTypeFile typeFile_;
    TRegisterLock lock_;
    std::optional<TJournalKeeper> journal_;     // of the folder's register
    std::optional<TPreparedCopy> journalCopy_;  // from Install to Recover
    TUndoHistory history_;
    TBackgroundRelease<Torvel> released_;  // the registers Opens have replaced
    // On a server: the shared register, whose copy here is registry_.
    std::unique_ptr<TSharedRegister> shared_;
    // The last change sent to the server while its outcome is unknown, with its id.
    struct TUnsettledChange {
        TChange change;
        std::string id;
    };
    std::optional<TUnsettledChange> unsettled_;
    bool mayChange_ = true;
};
