#pragma once

#include <memory>
#include <optional>
#include <string>

#include "files/RegisterStore.h"

class TSecret;
class TSharedRegister;

// The register shared on a PostgreSQL server: every change is made there when it is
// committed, so nothing is ever unsaved; other users' changes come as news.
class TSharedStore : public TRegisterStore {
public:
    // Reaches the server first: throws EInOutError where it cannot be reached.
    TSharedStore(const std::string& connection, TSecret password, TWait wait);
    ~TSharedStore() override;

    TStoreAbilities Abilities() const override;
    TStorePlace Where() const override;
    std::unique_ptr<Torvel> StartingRegister() override;

    bool Exists() const override { return true; }
    bool BeginOpen() override { return true; }
    TOpenWork OpenWork() const override;
    void OpenStopped(bool) override {}
    std::unique_ptr<Torvel> Install(TOpenedRegister opened) override;
    TStoreRecovery Recover(Torvel&) override { return {}; }  // the server kept every change

    bool RecordAhead(const TChange&) override { return false; }
    void RecordedAhead() override {}
    TCommitted CommitRecorded(const TChange& change, Torvel& registry, const TMaker& make,
                              std::optional<TChange>& undo) override {
        return Commit(change, registry, make, undo);
    }
    TCommitted Commit(const TChange& change, Torvel& registry, const TMaker& make,
                      std::optional<TChange>& undo) override;
    bool Protected() const override { return true; }

    bool BeginSave(bool) override { return false; }  // nothing is ever unsaved here
    TSaveWork SaveWork(const Torvel* registry) const override;
    void SaveCompleted(TSavedFiles saved) override;

    std::vector<TBackup> Backups() const override;
    TOpenWork RestoreWork(const TBackup& backup) const override;
    void Restored(const TOpenedRegister& restored) override;

    int NewsSocket() const override;
    bool Alive() const override;
    bool Behind() const override;
    std::string ConnInfo() const override;
    TStoreNews TakeNews() override;
    std::vector<TEntryChange> History(std::int32_t index) override;
    void Upload(const Torvel& folderRegister) override;
    TCopyWork CopyOutWork(const std::string& folder) const override;

    void Leave() override {}

private:
    const std::string& ChangeIdFor(const TChange& change);

    TWait wait_;
    // The register the server's copy fills, until the document takes it.
    std::unique_ptr<Torvel> starting_;
    std::unique_ptr<TSharedRegister> shared_;
    bool mayChange_ = false;
    // The last change sent to the server while its outcome is unknown, with its id.
    struct TUnsettledChange {
        TChange change;
        std::string id;
    };
    std::optional<TUnsettledChange> unsettled_;
};
