#include "document/RegisterDocument.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "document/DocumentObserver.h"
#include "document/DocumentQuestions.h"
#include "document/ServerWait.h"
#include "files/FileDiscard.h"
#include "files/Paths.h"
#include "files/Progress.h"
#include "files/Replacement.h"
#include "registry/AutoArray.h"

namespace {

// The entry to make current after the change, given the number of entries before it: the one
// added, changed or put back; after a Delete the one that took its place; after a sort the
// first.
std::optional<std::int32_t> AffectedEntry(const TChange& change, std::int32_t count) {
    std::int32_t entry = 0;
    switch (change.kind) {
        case TChangeKind::Add:
            entry = count;
            ++count;
            break;
        case TChangeKind::Edit:
        case TChangeKind::Put:
            entry = change.number;
            break;
        case TChangeKind::Insert:
            entry = change.number;
            ++count;
            break;
        case TChangeKind::Delete:
            --count;
            entry = std::min(change.number - 1, count - 1);
            break;
        case TChangeKind::Sort:
        case TChangeKind::Reorder:
            break;
    }
    if (entry < 0 || entry >= count) {
        return std::nullopt;
    }
    return entry;
}

// The record number a change by number worked on, as the user knows it; none for an order.
std::optional<std::int32_t> ChangedNumber(const TChange& change) {
    switch (change.kind) {
        case TChangeKind::Edit:
        case TChangeKind::Put:
        case TChangeKind::Insert:
            return change.number + 1;
        case TChangeKind::Delete:
            return change.number;
        case TChangeKind::Add:
        case TChangeKind::Sort:
        case TChangeKind::Reorder:
            break;
    }
    return std::nullopt;
}

// An Open of the "baza.txt" of that name, as a function of values for a thread of its own.
TRegisterDocument::TOpenWork ReadBaseFile(std::string name) {
    return [name = std::move(name)](TProgress& progress) {
        TOpenedRegister opened{
            .registry = nullptr, .baseFile = {name}, .typeFile = {}, .sharedRows = {}};
        OpenBaseFiles(opened.baseFile, opened.typeFile, opened.registry, &progress);
        return opened;
    };
}

}  // namespace

TRegisterDocument::TRegisterDocument(TDocumentQuestions& questions, std::string folder)
    : questions_(questions),
      folder_(std::move(folder)),
      baseFile_{InFolder(folder_, kBaseFileName)},
      journal_(std::in_place, questions, baseFile_.name) {}

TRegisterDocument::~TRegisterDocument() = default;

std::int32_t TRegisterDocument::Count() const {
    return registry_ ? registry_->Count() : 0;
}

bool TRegisterDocument::BaseFileExists() const {
    if (shared_) {
        return true;
    }
    struct stat info {};
    return ::stat(baseFile_.name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool TRegisterDocument::BeginOpen() {
    return shared_ || lock_.Take(baseFile_.name) || questions_.LoadBesideAnotherCopy();
}

// The work reads through the server's connection, which nothing else uses until it ends.
TRegisterDocument::TOpenWork TRegisterDocument::OpenWork() const {
    if (shared_) {
        return [shared = shared_.get()](TProgress& progress) {
            return TOpenedRegister{.registry = nullptr,
                                   .baseFile = {},
                                   .typeFile = {},
                                   .sharedRows = shared->ReadAll(&progress)};
        };
    }
    return ReadBaseFile(baseFile_.name);
}

// With no register loaded there is nothing to warn another copy of.
void TRegisterDocument::OpenStopped() {
    if (!loaded_ && !shared_) {
        lock_.Release();
    }
}

void TRegisterDocument::Install(TOpenedRegister opened) {
    if (shared_) {
        shared_->Install(std::move(*opened.sharedRows));
        loaded_ = true;
        history_.Clear();
        return;
    }
    released_.Release(std::exchange(registry_, std::move(opened.registry)));
    baseFile_ = std::move(opened.baseFile);
    typeFile_ = std::move(opened.typeFile);
    loaded_ = true;
    history_.Clear();
    // What a Save that a crash or a power cut interrupted left beside the files: the register
    // has just been read whole, and the journal holds whatever was not saved. Another copy
    // that has the register loaded may be saving it right now, so only the lock's holder
    // tidies up.
    if (lock_.Held()) {
        TReplacement::RemoveLeftover(baseFile_.name);
        TReplacement::RemoveLeftover(typeFile_.name);
    }
}

void TRegisterDocument::Recover() {
    if (shared_) {
        return;  // the server kept every change
    }
    const bool before = Protected();
    const bool restored = journal_->Opened(baseFile_.Identity().value(), *registry_);
    TellProtection(before);
    if (restored) {
        saved_ = false;
        if (observer_) {
            observer_->EntriesChanged(
                {.change = nullptr, .current = std::nullopt, .remote = false});
        }
        SetSaved(false);
    }
}

bool TRegisterDocument::BeginSave() {
    if (shared_) {
        return false;  // nothing is ever unsaved there
    }
    // Another copy of the program, or an editor, may have saved since this one loaded.
    return !registry_ || !ChangedSince(baseFile_.name, baseFile_.seen) ||
           questions_.ReplaceChangedFile();
}

TRegisterDocument::TSaveWork TRegisterDocument::SaveWork() const {
    const Torvel* registry = registry_.get();
    return [registry, saved = TSavedFiles{baseFile_, typeFile_, {}},
            shelf = Shelf()](TProgress& progress) mutable {
        if (registry) {
            saved.backupProblem =
                SaveBaseFiles(saved.baseFile, saved.typeFile, *registry, &progress, &shelf);
        }
        return saved;
    };
}

void TRegisterDocument::SaveCompleted(TSavedFiles saved) {
    baseFile_ = std::move(saved.baseFile);
    typeFile_ = std::move(saved.typeFile);
    SetSaved(true);
    const bool before = Protected();
    journal_->Saved(baseFile_.Identity());
    TellProtection(before);
}

TRegisterDocument::TSortWork TRegisterDocument::SortWork(std::int32_t key) const {
    const Torvel* registry = registry_.get();
    return [registry, key](TProgress& progress) {
        TSortedOrder sorted{.key = key, .order = {}};
        if (registry) {
            sorted.order = registry->Gather(
                registry->SortOrder(key, [&progress](std::uint64_t done, std::uint64_t total) {
                    progress.Report(done, total);
                }));
        }
        return sorted;
    };
}

// On a server the server sorts, and the copy here follows it.
void TRegisterDocument::ApplySort(TSortedOrder sorted) {
    if (shared_) {
        Apply(TChange::Sort(sorted.key));
        return;
    }
    ApplyMade(TChange::Sort(sorted.key), [&sorted](Torvel& registry) {
        return ApplySortOrder(registry, std::move(sorted.order));
    });
}

void TRegisterDocument::Apply(const TChange& change) {
    if (shared_) {
        if (std::optional<TChange> undo = Commit(change)) {
            history_.Record(change, std::move(*undo), HistoryBudget());
            Tell(change, std::nullopt);
        }
        return;
    }
    ApplyMade(change, [&change](Torvel& registry) { return ApplyChange(registry, change); });
}

void TRegisterDocument::ApplyMade(const TChange& change, const TMaker& make) {
    std::optional<TChange> undo = Make(change, make);
    if (undo) {
        history_.Record(change, std::move(*undo), HistoryBudget());
    }
    Tell(change, std::nullopt);
}

void TRegisterDocument::Undo() {
    if (const TUndoStep* step = history_.NextUndo()) {
        MakeStep(step->undo, &TUndoHistory::Undone);
    }
}

void TRegisterDocument::Redo() {
    if (const TUndoStep* step = history_.NextRedo()) {
        MakeStep(step->change, &TUndoHistory::Redone);
    }
}

// The change lives in the history, which only moves past the step.
void TRegisterDocument::MakeStep(const TChange& change, void (TUndoHistory::*moved)()) {
    const std::optional<std::int32_t> current = AffectedEntry(change, Count());
    if (shared_) {
        if (!Commit(change)) {
            return;  // another user came first: the step stays to be taken
        }
    } else {
        Make(change, [&change](Torvel& registry) { return ApplyChange(registry, change); });
    }
    (history_.*moved)();
    Tell(change, current);
}

std::optional<TChange> TRegisterDocument::Make(const TChange& change, const TMaker& make) {
    const bool before = Protected();
    try {
        journal_->Record(change);
    } catch (...) {
        TellProtection(before);
        throw;
    }
    std::optional<TChange> undo = make(*registry_);
    // Unsaved before anyone is told, so that a view failing to follow cannot leave changed
    // data taken for saved.
    saved_ = false;
    TellProtection(before);
    return undo;
}

// Made on the server, which brings the copy here up to date. What takes the change back is
// worked out first, from the entries as this window shows them. None where the change was
// not made: nothing to work on, or another user changed the entries first, which the user is
// told once the table shows what the server holds.
std::optional<TChange> TRegisterDocument::Commit(const TChange& change) {
    std::optional<TChange> undo = UndoOf(*registry_, change);
    const std::string& id = ChangeIdFor(change);
    TSentChange sent;
    Wait([this, &sent, &change, &id] { sent = shared_->Send(change, id); });
    const TCommitResult result = shared_->Complete(std::move(sent));
    unsettled_.reset();  // made or refused: the next command is a new change
    switch (result) {
        case TCommitResult::Applied:
            return undo;
        case TCommitResult::NothingToChange:
            return std::nullopt;
        case TCommitResult::ServerChanged:
            ServerSwitched();
            return std::nullopt;
        case TCommitResult::Conflict:
            break;
    }
    if (observer_) {
        observer_->EntriesChanged({.change = nullptr, .current = std::nullopt, .remote = true});
    }
    questions_.ChangedElsewhere(ChangedNumber(change));
    return std::nullopt;
}

// A change whose outcome the server never told keeps its id, so that the clerk pressing
// again sends the same change under the same id and the server makes it once.
const std::string& TRegisterDocument::ChangeIdFor(const TChange& change) {
    if (!unsettled_ || !(unsettled_->change == change)) {
        unsettled_ = TUnsettledChange{.change = change, .id = NewChangeId()};
    }
    return unsettled_->id;
}

bool TRegisterDocument::ServerBehind() const {
    return shared_ && shared_->Behind();
}

// Once the history is up to date, so that the views see what can be taken back.
void TRegisterDocument::Tell(const TChange& change, std::optional<std::int32_t> current) {
    if (observer_) {
        observer_->EntriesChanged({.change = &change, .current = current, .remote = false});
    }
    if (!shared_) {
        SetSaved(false);
    }
}

// Beyond the steps it always keeps, the history may hold a tenth of what the register's
// text takes.
std::size_t TRegisterDocument::HistoryBudget() const {
    return registry_ ? registry_->MemoryBytes() / 10 : 0;
}

// On a server nothing is ever unsaved.
void TRegisterDocument::MarkUnsaved() {
    if (!shared_) {
        SetSaved(false);
    }
}

void TRegisterDocument::Leave() {
    journal_->Leaving();
}

void TRegisterDocument::SwitchFolder(std::string folder) {
    const bool before = Protected();
    shared_.reset();  // before the register it keeps its copy in
    LeaveRegister();
    mayChange_ = true;
    folder_ = std::move(folder);
    baseFile_ = {InFolder(folder_, kBaseFileName)};
    typeFile_ = {};
    journal_.emplace(questions_, baseFile_.name);
    TellProtection(before);
    SetSaved(true);
}

// What was loaded is given up, its lock released and its journal removed.
void TRegisterDocument::LeaveRegister() {
    journal_->Leaving();
    lock_.Release();
    released_.Release(std::move(registry_));
    history_.Clear();
    loaded_ = false;
}

// The server is reached first, so that a failure leaves the document as it was.
void TRegisterDocument::SwitchToServer(const std::string& connection, TSecret password) {
    auto registry = std::make_unique<Torvel>();
    std::unique_ptr<TSharedRegister> shared;
    bool mayChange = false;
    Wait([&] {
        shared = std::make_unique<TSharedRegister>(connection, std::move(password), registry.get());
        mayChange = shared->CanChange();
    });
    const bool before = Protected();
    shared_.reset();
    LeaveRegister();
    shared_ = std::move(shared);
    unsettled_.reset();
    registry_ = std::move(registry);
    mayChange_ = mayChange;
    folder_.clear();
    TellProtection(before);
    SetSaved(true);
}

std::string TRegisterDocument::ServerDatabase() const {
    return shared_ ? shared_->Database() : std::string();
}

bool TRegisterDocument::ServerAlive() const {
    return shared_ && shared_->Alive();
}

std::string TRegisterDocument::ServerConnInfo() const {
    return shared_ ? shared_->ConnInfo() : std::string();
}

int TRegisterDocument::ServerSocket() const {
    return shared_ ? shared_->Socket() : -1;
}

void TRegisterDocument::TakeServerNews() {
    if (!shared_ || !loaded_ || busy_) {
        return;
    }
    bool changed = shared_->Behind();
    // A log the copy could not follow leaves it behind: the second reading is whole.
    for (int reading = 0; reading < 2 && (reading == 0 || shared_->Behind()); ++reading) {
        TServerNews news;
        Wait([this, &news] { news = shared_->ReadNews(); });
        changed = shared_->TakeNews(std::move(news)) || changed;
    }
    if (!changed) {
        return;
    }
    if (shared_->TakeServerSwitched()) {
        ServerSwitched();
    } else if (observer_) {
        observer_->EntriesChanged({.change = nullptr, .current = std::nullopt, .remote = true});
    }
}

// The register was loaded anew from a server of another history: what the history and an
// unsettled change named were entries of a register that is no more.
void TRegisterDocument::ServerSwitched() {
    shared_->TakeServerSwitched();
    history_.Clear();
    unsettled_.reset();
    if (observer_) {
        observer_->EntriesChanged(
            {.change = nullptr, .current = std::nullopt, .remote = true, .serverChanged = true});
    }
}

TRegisterDocument::TOpenWork TRegisterDocument::FolderReadWork(const std::string& folder) const {
    return ReadBaseFile(InFolder(folder, kBaseFileName));
}

void TRegisterDocument::Upload(const TOpenedRegister& folderRegister) {
    // The register is filled anew: it is read back whole.
    std::optional<TSharedRows> rows;
    Wait([this, &folderRegister, &rows] {
        shared_->Upload(*folderRegister.registry);
        rows = shared_->ReadAll(nullptr);
    });
    shared_->Install(std::move(*rows));
    loaded_ = true;
    history_.Clear();
    if (observer_) {
        observer_->EntriesChanged({.change = nullptr, .current = std::nullopt, .remote = true});
    }
}

TRegisterDocument::TCopyWork TRegisterDocument::CopyToFolderWork(const std::string& folder) const {
    return [shared = shared_.get(), folder](TProgress& progress) {
        shared->SaveCopy(folder, &progress);
        return true;
    };
}

// One talk with the server at a time: the window's thread may take events meanwhile.
void TRegisterDocument::Wait(const std::function<void()>& work) {
    busy_ = true;
    try {
        if (wait_ != nullptr) {
            wait_->Run(work);
        } else {
            work();
        }
    } catch (...) {
        busy_ = false;
        throw;
    }
    busy_ = false;
}

TBackupShelf TRegisterDocument::Shelf() const {
    return TBackupShelf(baseFile_.name, backupClock_);
}

std::vector<TBackup> TRegisterDocument::Backups() const {
    return Shelf().List();
}

TRegisterDocument::TOpenWork TRegisterDocument::RestoreWork(const TBackup& backup) const {
    return [path = backup.path](TProgress& progress) {
        // The records go beside the copy, only on the way in: the register's own "typefile"
        // stays as it is. Whatever a link or an earlier restore left under the name goes first.
        struct TScratch {
            std::string name;
            ~TScratch() { DiscardFile(name); }
        } scratch{SiblingOf(path, kTypeFileName)};
        DiscardFile(scratch.name);
        TOpenedRegister restored{
            .registry = nullptr, .baseFile = {path}, .typeFile = {}, .sharedRows = {}};
        OpenBaseFiles(restored.baseFile, restored.typeFile, restored.registry, &progress);
        return restored;
    };
}

void TRegisterDocument::InstallRestored(TOpenedRegister restored) {
    released_.Release(std::exchange(registry_, std::move(restored.registry)));
    history_.Clear();  // its steps belong to the register replaced
    saved_ = false;
    if (observer_) {
        observer_->EntriesChanged({.change = nullptr, .current = std::nullopt, .remote = false});
    }
    SetSaved(false);
    // The journal follows the copy now in memory, not "baza.txt": after a crash the next
    // Open sets it aside instead of applying its changes to another register.
    const bool before = Protected();
    journal_->Saved(restored.baseFile.Identity());
    TellProtection(before);
}

void TRegisterDocument::SetSaved(bool saved) {
    saved_ = saved;
    if (observer_) {
        observer_->SavedChanged(saved);
    }
}

void TRegisterDocument::TellProtection(bool before) {
    if (observer_ && Protected() != before) {
        observer_->ProtectionChanged(Protected());
    }
}
