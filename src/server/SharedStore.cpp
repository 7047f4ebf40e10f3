#include "server/SharedStore.h"

#include <utility>

#include "files/Backups.h"
#include "os/InOutError.h"
#include "server/SharedRegister.h"

TSharedStore::TSharedStore(const std::string& connection, TSecret password, TWait wait)
    : wait_(std::move(wait)), starting_(std::make_unique<Torvel>()) {
    wait_([this, &connection, &password] {
        shared_ =
            std::make_unique<TSharedRegister>(connection, std::move(password), starting_.get());
        mayChange_ = shared_->CanChange();
    });
}

TSharedStore::~TSharedStore() = default;

// A reader sees, searches, prints and copies out, and changes nothing.
TStoreAbilities TSharedStore::Abilities() const {
    if (!mayChange_) {
        return {TStoreCan::CopyOut, TStoreCan::News, TStoreCan::History};
    }
    return {TStoreCan::Change, TStoreCan::Upload,  TStoreCan::CopyOut,
            TStoreCan::News,   TStoreCan::History, TStoreCan::AddLists};
}

// A server keeps no copies of its own: its database's owner backs it up.
std::vector<TBackup> TSharedStore::Backups() const {
    return {};
}

TStorePlace TSharedStore::Where() const {
    return TServerPlace{.database = shared_->Database()};
}

std::unique_ptr<Torvel> TSharedStore::StartingRegister() {
    return std::move(starting_);
}

// The work reads through the server's connection, which nothing else uses until it ends.
TOpenWork TSharedStore::OpenWork() const {
    return [shared = shared_.get()](TProgress& progress) {
        return TOpenedRegister{
            .registry = nullptr,
            .baseFile = {},
            .typeFile = {},
            .sharedRows = std::make_shared<TSharedRows>(shared->ReadAll(&progress)),
            .journalCopy = {}};
    };
}

std::unique_ptr<Torvel> TSharedStore::Install(TOpenedRegister opened) {
    shared_->Install(std::move(*opened.sharedRows));
    return nullptr;  // the copy here is filled in place
}

// Made on the server, which brings the copy here up to date. What takes the change back is
// worked out first, from the entries as this window shows them.
TCommitted TSharedStore::Commit(const TChange& change, Torvel& registry, const TMaker&,
                                std::optional<TChange>& undo) {
    undo = UndoOf(registry, change);
    const std::string& id = ChangeIdFor(change);
    TSentChange sent;
    wait_([this, &sent, &change, &id] { sent = shared_->Send(change, id); });
    const TCommitResult result = shared_->Complete(std::move(sent));
    unsettled_.reset();  // made or refused: the next command is a new change
    switch (result) {
        case TCommitResult::Applied:
            return undo ? TCommitted::Made : TCommitted::NothingToChange;
        case TCommitResult::NothingToChange:
            return TCommitted::NothingToChange;
        case TCommitResult::ServerChanged:
            shared_->TakeServerSwitched();
            return TCommitted::ServerSwitched;
        case TCommitResult::Conflict:
            break;
    }
    return TCommitted::Beaten;
}

// A change whose outcome the server never told keeps its id, so that the clerk pressing
// again sends the same change under the same id and the server makes it once.
const std::string& TSharedStore::ChangeIdFor(const TChange& change) {
    if (!unsettled_ || !(unsettled_->change == change)) {
        unsettled_ = TUnsettledChange{.change = change, .id = NewChangeId()};
    }
    return unsettled_->id;
}

TSaveWork TSharedStore::SaveWork(const Torvel*) const {
    throw EInOutError::NotOffered();
}

void TSharedStore::SaveCompleted(TSavedFiles) {
    throw EInOutError::NotOffered();
}

TOpenWork TSharedStore::RestoreWork(const TBackup&) const {
    throw EInOutError::NotOffered();
}

void TSharedStore::Restored(const TOpenedRegister&) {
    throw EInOutError::NotOffered();
}

int TSharedStore::NewsSocket() const {
    return shared_->Socket();
}

bool TSharedStore::Alive() const {
    return shared_->Alive();
}

bool TSharedStore::Behind() const {
    return shared_->Behind();
}

std::string TSharedStore::ConnInfo() const {
    return shared_->ConnInfo();
}

// A log the copy could not follow leaves it behind: the second reading is whole.
TStoreNews TSharedStore::TakeNews() {
    bool changed = shared_->Behind();
    for (int reading = 0; reading < 2 && (reading == 0 || shared_->Behind()); ++reading) {
        TServerNews news;
        wait_([this, &news] { news = shared_->ReadNews(); });
        changed = shared_->TakeNews(std::move(news)) || changed;
    }
    if (!changed) {
        return TStoreNews::None;
    }
    if (shared_->TakeServerSwitched()) {
        // What an unsettled change named were entries of a register that is no more.
        unsettled_.reset();
        return TStoreNews::ServerSwitched;
    }
    return TStoreNews::Changed;
}

std::vector<TEntryChange> TSharedStore::History(std::int32_t index) {
    if (index < 0 || index >= shared_->Register().Count()) {
        return {};
    }
    return shared_->History(index);
}

// The register is filled anew: it is read back whole.
void TSharedStore::Upload(const Torvel& folderRegister) {
    std::optional<TSharedRows> rows;
    wait_([this, &folderRegister, &rows] {
        shared_->Upload(folderRegister);
        rows = shared_->ReadAll(nullptr);
    });
    shared_->Install(std::move(*rows));
}

TCopyWork TSharedStore::CopyOutWork(const std::string& folder) const {
    return [shared = shared_.get(), folder](TProgress& progress) {
        shared->SaveCopy(folder, &progress);
        return true;
    };
}
