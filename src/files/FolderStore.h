#pragma once

#include <memory>
#include <optional>
#include <string>

#include "files/Backups.h"
#include "files/Files.h"
#include "files/JournalKeeper.h"
#include "files/RegisterLock.h"
#include "files/RegisterStore.h"

// The register of a folder: "baza.txt" and "typefile", the lock that tells a second copy of
// the program, the journal that keeps unsaved changes through a crash, and the copies each
// Save keeps of the file it replaces.
class TFolderStore : public TRegisterStore {
public:
    // An empty folder is the working folder at start.
    TFolderStore(TDocumentQuestions& questions, std::string folder);

    TStoreAbilities Abilities() const override;
    TStorePlace Where() const override;
    std::unique_ptr<Torvel> StartingRegister() override { return nullptr; }

    bool Exists() const override;
    bool BeginOpen() override;
    TOpenWork OpenWork() const override;
    void OpenStopped(bool loaded) override;
    std::unique_ptr<Torvel> Install(TOpenedRegister opened) override;
    TStoreRecovery Recover(Torvel& registry) override;

    bool RecordAhead(const TChange& change) override;
    void RecordedAhead() override;
    TCommitted CommitRecorded(const TChange& change, Torvel& registry, const TMaker& make,
                              std::optional<TChange>& undo) override;
    TCommitted Commit(const TChange& change, Torvel& registry, const TMaker& make,
                      std::optional<TChange>& undo) override;
    bool Protected() const override { return journal_.Protected(); }

    bool BeginSave(bool loaded) override;
    TSaveWork SaveWork(const Torvel* registry) const override;
    void SaveCompleted(TSavedFiles saved) override;

    std::vector<TBackup> Backups() const override;
    TOpenWork RestoreWork(const TBackup& backup) const override;
    void Restored(const TOpenedRegister& restored) override;

    int NewsSocket() const override { return -1; }
    bool Alive() const override { return false; }
    bool Behind() const override { return false; }
    std::string ConnInfo() const override { return {}; }
    TStoreNews TakeNews() override { return TStoreNews::None; }
    std::vector<TEntryChange> History(std::int32_t index) override;
    void Upload(const Torvel& folderRegister) override;
    TCopyWork CopyOutWork(const std::string& folder) const override;

    void Leave() override;

private:
    TBackupShelf Shelf() const;
    std::unique_ptr<Torvel> ReadKeptCopy(const TRestoredCopy& copy);

    TDocumentQuestions& questions_;
    std::string folder_;
    TBaseFile baseFile_;
    TTypeFile typeFile_;
    TRegisterLock lock_;
    TJournalKeeper journal_;
    std::optional<TPreparedCopy> journalCopy_;  // from Install to Recover
};

// An Open of another folder's "baza.txt", for a store to take in (Upload).
TOpenWork ReadFolderWork(const std::string& folder);
