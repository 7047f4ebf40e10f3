#include "document/RegisterDocument.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "document/DocumentObserver.h"
#include "document/DocumentQuestions.h"
#include "document/ServerWait.h"
#include "files/FileDiscard.h"
#include "files/InOutError.h"
#include "files/Paths.h"
#include "files/Progress.h"
#include "files/Replacement.h"
#include "registry/AutoArray.h"
#include "registry/TwoThreads.h"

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
        case TChangeKind::Append:
        case TChangeKind::AppendStored:
            entry = count;  // the first entry brought in
            count += change.number;
            break;
        case TChangeKind::Truncate:
            count = change.number;
            entry = count - 1;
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
        case TChangeKind::Append:
        case TChangeKind::Truncate:
        case TChangeKind::AppendStored:
            break;
    }
    return std::nullopt;
}

// A copy on the shelf read as an Open reads "baza.txt". The records go beside the copy, only
// on the way in: the register's own "typefile" stays as it is. Whatever a link or an earlier
// restore left under that name goes first.
TOpenedRegister ReadCopy(const std::string& path, TProgress* progress) {
    struct TScratch {
        std::string name;
        ~TScratch() { DiscardFile(name); }
    } scratch{SiblingOf(path, kTypeFileName)};
    DiscardFile(scratch.name);
    TOpenedRegister restored{.registry = nullptr,
                             .baseFile = {path},
                             .typeFile = {},
                             .sharedRows = {},
                             .journalCopy = {}};
    OpenBaseFiles(restored.baseFile, restored.typeFile, restored.registry, progress);
    return restored;
}

// The copy a journal's restore names, from the shelf of the register `baseName`, read as a
// restore reads it; none where the shelf lists no such copy or it no longer holds the bytes
// the journal names. Only a copy the shelf lists: a journal's bytes never lead elsewhere.
// Throws EInOutError where it cannot be read.
std::unique_ptr<Torvel> ReadNamedCopy(const std::string& baseName, const TRestoredCopy& copy,
                                      TProgress* progress) {
    for (const TBackup& backup : TBackupShelf(baseName).List()) {
        if (BaseNameOf(backup.path) == copy.name) {
            TOpenedRegister read = ReadCopy(backup.path, progress);
            const bool same = read.baseFile.seen &&
                              static_cast<std::uint64_t>(read.baseFile.seen->size) == copy.size &&
                              read.baseFile.seenHash == copy.hash;
            return same ? std::move(read.registry) : nullptr;
        }
    }
    return nullptr;
}

// Where the journal beside the register read starts from a kept copy, the copy as well, so
// that the recovery finds it read. Only a head start: whatever stops it here, the recovery
// reads the copy again and tells what fails.
void PrepareJournalCopy(TOpenedRegister& opened, TProgress& progress) {
    const std::optional<TRestoredCopy> restored =
        RestoreAtStartOf(JournalName(opened.baseFile.name), opened.baseFile.Identity().value());
    if (!restored) {
        return;
    }
    try {
        if (auto registry = ReadNamedCopy(opened.baseFile.name, *restored, &progress)) {
            opened.journalCopy = TPreparedCopy{.copy = *restored, .registry = std::move(registry)};
        }
    } catch (const EInOutError&) {  // read again, and told, by the recovery
    }
}

// An Open of the "baza.txt" of that name, as a function of values for a thread of its own;
// with the copy its journal starts from, where asked.
TRegisterDocument::TOpenWork ReadBaseFile(std::string name, bool withJournalCopy) {
    return [name = std::move(name), withJournalCopy](TProgress& progress) {
        TOpenedRegister opened{.registry = nullptr,
                               .baseFile = {name},
                               .typeFile = {},
                               .sharedRows = {},
                               .journalCopy = {}};
        OpenBaseFiles(opened.baseFile, opened.typeFile, opened.registry, &progress);
        if (withJournalCopy) {
            PrepareJournalCopy(opened, progress);
        }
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

// A Save that a crash stopped after the old file had become its copy left the new one whole
// under a name of its own, which BeginOpen puts in place.
bool TRegisterDocument::BaseFileExists() const {
    if (shared_) {
        return true;
    }
    struct stat info {};
    if (::stat(baseFile_.name.c_str(), &info) == 0) {
        return S_ISREG(info.st_mode);
    }
    return errno == ENOENT &&
           ::lstat(TReplacement::CompletedName(baseFile_.name).c_str(), &info) == 0 &&
           S_ISREG(info.st_mode);
}

bool TRegisterDocument::BeginOpen() {
    if (shared_) {
        return true;
    }
    if (!lock_.Take(baseFile_.name) && !questions_.LoadBesideAnotherCopy()) {
        return false;
    }
    // Another copy that has the register loaded may be saving it right now.
    if (lock_.Held()) {
        TReplacement::PutCompletedInPlace(baseFile_.name);
    }
    return true;
}

// The work reads through the server's connection, which nothing else uses until it ends.
TRegisterDocument::TOpenWork TRegisterDocument::OpenWork() const {
    if (shared_) {
        return [shared = shared_.get()](TProgress& progress) {
            return TOpenedRegister{.registry = nullptr,
                                   .baseFile = {},
                                   .typeFile = {},
                                   .sharedRows = shared->ReadAll(&progress),
                                   .journalCopy = {}};
        };
    }
    return ReadBaseFile(baseFile_.name, true);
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
    journalCopy_ = std::move(opened.journalCopy);
    loaded_ = true;
    history_.Clear();
    // What a Save that a crash or a power cut interrupted left beside the files: the register
    // has just been read whole, and the journal holds whatever was not saved. Another copy
    // that has the register loaded may be saving it right now, so only the lock's holder
    // tidies up.
    if (lock_.Held()) {
        TReplacement::RemoveLeftover(baseFile_.name);
        TReplacement::RemoveLeftover(typeFile_.name);
        DiscardFile(InFolder(Shelf().Folder(), kTypeFileName));  // of a restore killed midway
    }
}

void TRegisterDocument::Recover() {
    if (shared_) {
        return;  // the server kept every change
    }
    const bool before = Protected();
    TJournalKeeper::TRecovery recovery =
        journal_->Opened(baseFile_.Identity().value(), *registry_,
                         [this](const TRestoredCopy& copy) { return ReadKeptCopy(copy); });
    if (recovery.replacement) {
        released_.Release(std::exchange(registry_, std::move(recovery.replacement)));
    }
    if (journalCopy_) {
        released_.Release(std::move(journalCopy_->registry));  // prepared, but not wanted
        journalCopy_.reset();
    }
    TellProtection(before);
    if (recovery.restored) {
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
    lock_.Renew(baseFile_.name);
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

// On the worker; the journal is the document's one thing that only the window's thread may
// not use meanwhile, and it asks nothing here. On a server the server stores the entries, and
// the copy here follows from its log.
TPreparedAppend TRegisterDocument::PrepareAppend(TEntryRows rows) {
    TPreparedAppend prepared;
    prepared.change = TChange::Append(std::move(rows));
    prepared.protectedBefore = Protected();
    if (shared_) {
        return prepared;
    }
    // The record goes mostly to the disk, the entries to the processors: both at once.
    const auto journal = [this, &prepared] {
        try {
            journal_->Write(prepared.change);
        } catch (const EInOutError&) {
            prepared.journalFailure = std::current_exception();
        }
    };
    RunOnTwoThreads(journal,
                    [&prepared] { prepared.entries = AppendedEntries(prepared.change.rows); });
    return prepared;
}

// The record is written: what is left is quick. The change moves into the history, which the
// observer then reads it from.
void TRegisterDocument::ApplyAppend(TPreparedAppend prepared) {
    if (shared_) {
        Apply(prepared.change);
        return;
    }
    journal_->TellGap();
    TellProtection(prepared.protectedBefore);
    if (prepared.journalFailure) {
        std::rethrow_exception(prepared.journalFailure);
    }
    const std::optional<std::int32_t> current = AffectedEntry(prepared.change, Count());
    const std::int32_t keep = registry_->Count();
    for (const Torvel& entries : prepared.entries) {
        registry_->Append(entries);
    }
    saved_ = false;
    history_.Record(std::move(prepared.change), TChange::Truncate(keep), HistoryBudget());
    Tell(history_.NextUndo()->change, current);
}

TRegisterDocument::TOutcome TRegisterDocument::Apply(const TChange& change) {
    if (shared_) {
        const std::optional<std::int32_t> current = AffectedEntry(change, Count());
        std::optional<TChange> undo = Commit(change);
        if (!undo) {
            return TOutcome::NotMade;
        }
        history_.Record(change, std::move(*undo), HistoryBudget());
        Tell(change, current);
        return TOutcome::Made;
    }
    ApplyMade(change, [&change](Torvel& registry) { return ApplyChange(registry, change); });
    return TOutcome::Made;
}

void TRegisterDocument::ApplyMade(const TChange& change, const TMaker& make) {
    const std::optional<std::int32_t> current = AffectedEntry(change, Count());
    std::optional<TChange> undo = Make(change, make);
    if (undo) {
        history_.Record(change, std::move(*undo), HistoryBudget());
    }
    Tell(change, current);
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

std::vector<TEntryChange> TRegisterDocument::EntryHistory(std::int32_t index) {
    if (!shared_ || !loaded_ || index < 0 || index >= shared_->Register().Count()) {
        return {};
    }
    return shared_->History(index);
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
    return ReadBaseFile(InFolder(folder, kBaseFileName), false);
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
    return TBackupShelf(baseFile_.name);
}

// The copy the work read with "baza.txt", where it is the one asked for; else read now.
std::unique_ptr<Torvel> TRegisterDocument::ReadKeptCopy(const TRestoredCopy& copy) {
    if (journalCopy_ && journalCopy_->copy == copy) {
        std::unique_ptr<Torvel> registry = std::move(journalCopy_->registry);
        journalCopy_.reset();
        return registry;
    }
    if (auto registry = ReadNamedCopy(baseFile_.name, copy, nullptr)) {
        return registry;
    }
    throw EInOutError(EInOutError::kFileNotFound);
}

std::vector<TBackup> TRegisterDocument::Backups() const {
    return Shelf().List();
}

TRegisterDocument::TOpenWork TRegisterDocument::RestoreWork(const TBackup& backup) const {
    return [path = backup.path](TProgress& progress) { return ReadCopy(path, &progress); };
}

void TRegisterDocument::InstallRestored(TOpenedRegister restored) {
    released_.Release(std::exchange(registry_, std::move(restored.registry)));
    history_.Clear();  // its steps belong to the register replaced
    saved_ = false;
    if (observer_) {
        observer_->EntriesChanged({.change = nullptr, .current = std::nullopt, .remote = false});
    }
    SetSaved(false);
    // The journal stays the one of "baza.txt" as last read or written, and starts with the
    // restore: the next Open after a crash reads the copy again and makes the changes on it.
    const bool before = Protected();
    journal_->Restored(baseFile_.Identity().value(),
                       {.name = BaseNameOf(restored.baseFile.name),
                        .size = static_cast<std::uint64_t>(restored.baseFile.seen->size),
                        .hash = restored.baseFile.seenHash});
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
