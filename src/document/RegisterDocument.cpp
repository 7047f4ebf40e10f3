#include "document/RegisterDocument.h"

#include <algorithm>
#include <utility>

#include "document/DocumentObserver.h"
#include "document/ServerWait.h"
#include "document/StoreChoice.h"
#include "files/Backups.h"
#include "files/DocumentQuestions.h"
#include "files/FolderStore.h"
#include "files/RegisterStore.h"
#include "os/BackgroundRelease.h"
#include "os/InOutError.h"
#include "os/Progress.h"
#include "registry/AutoArray.h"
#include "registry/TwoThreads.h"
#include "server/Secret.h"
#include "server/SharedRegister.h"

namespace {

// The entry to make current after the change, given the number of entries before it: the one
// added, changed or put back; after a Delete the one that took its place; after a list the
// first entry brought in; after a sort the first.
std::optional<std::int32_t> AffectedEntry(const TChange& change, std::int32_t count) {
    struct TAfter {
        std::int32_t entry;
        std::int32_t count;  // the entries after the change
    };
    const auto appended = [count](const TEntryRows& rows) {
        return TAfter{count, count + static_cast<std::int32_t>(rows.Count())};
    };
    const TAfter after = std::visit(
        TOverloaded{
            [count](const TChange::TAdd&) {
                return TAfter{count, count + 1};
            },
            [count](const TChange::TEdit& edit) {
                return TAfter{edit.index, count};
            },
            [count](const TChange::TPut& put) {
                return TAfter{put.index, count};
            },
            [count](const TChange::TInsert& insert) {
                return TAfter{insert.index, count + 1};
            },
            [count](const TChange::TDelete& deletion) {
                return TAfter{std::min(deletion.recordNumber - 1, count - 2), count - 1};
            },
            [&appended](const TChange::TAppend& append) { return appended(append.rows); },
            [&appended](const TChange::TAppendStored& append) { return appended(append.stored); },
            [](const TChange::TTruncate& truncate) {
                return TAfter{truncate.keep - 1, truncate.keep};
            },
            [count](const TChange::TSort&) {
                return TAfter{0, count};
            },
            [count](const TChange::TReorder&) {
                return TAfter{0, count};
            }},
        change.what);
    if (after.entry < 0 || after.entry >= after.count) {
        return std::nullopt;
    }
    return after.entry;
}

// The entries a change made here touched, told from the count of entries after it.
TTableChange TableChangeOf(const TChange& change, std::int32_t count) {
    const auto appended = [count](const TEntryRows& rows) {
        const auto added = static_cast<std::int32_t>(rows.Count());
        return TTableChange::Inserted(count - added, added);
    };
    return std::visit(
        TOverloaded{
            [count](const TChange::TAdd&) { return TTableChange::Inserted(count - 1, 1); },
            [](const TChange::TEdit& edit) { return TTableChange::Changed(edit.index); },
            [](const TChange::TPut& put) { return TTableChange::Changed(put.index); },
            [](const TChange::TInsert& insert) { return TTableChange::Inserted(insert.index, 1); },
            [](const TChange::TDelete& deletion) {
                return TTableChange::Removed(deletion.recordNumber - 1, 1);
            },
            [&appended](const TChange::TAppend& append) { return appended(append.rows); },
            [&appended](const TChange::TAppendStored& append) { return appended(append.stored); },
            [](const TChange::TTruncate&) { return TTableChange::Reset(); },
            [](const TChange::TSort&) { return TTableChange::Reset(); },
            [](const TChange::TReorder&) { return TTableChange::Reset(); }},
        change.what);
}

// The record number a change by number worked on, as the user knows it; none for an order or
// a list.
std::optional<std::int32_t> ChangedNumber(const TChange& change) {
    using TNumber = std::optional<std::int32_t>;
    return std::visit(
        TOverloaded{
            [](const TChange::TEdit& edit) -> TNumber { return edit.index + 1; },
            [](const TChange::TPut& put) -> TNumber { return put.index + 1; },
            [](const TChange::TInsert& insert) -> TNumber { return insert.index + 1; },
            [](const TChange::TDelete& deletion) -> TNumber { return deletion.recordNumber; },
            [](const TChange::TAdd&) -> TNumber { return std::nullopt; },
            [](const TChange::TSort&) -> TNumber { return std::nullopt; },
            [](const TChange::TReorder&) -> TNumber { return std::nullopt; },
            [](const TChange::TAppend&) -> TNumber { return std::nullopt; },
            [](const TChange::TTruncate&) -> TNumber { return std::nullopt; },
            [](const TChange::TAppendStored&) -> TNumber { return std::nullopt; }},
        change.what);
}

// A work that reads the register holds a lease on it until it ends.
template <typename TResult>
std::function<TResult(TProgress&)> Leased(std::function<TResult(TProgress&)> work,
                                          TReadLease lease) {
    return [work = std::move(work), lease = std::move(lease)](TProgress& progress) mutable {
        const TReadLease reading = std::move(lease);
        return work(progress);
    };
}

}  // namespace

TRegisterDocument::TRegisterDocument(TDocumentQuestions& questions, std::string folder)
    : questions_(questions),
      released_(std::make_unique<TBackgroundRelease<Torvel>>()),
      store_(MakeStore(TFolderAddress{std::move(folder)}, questions,
                       [this](const std::function<void()>& work) { Wait(work); })) {}

TRegisterDocument::~TRegisterDocument() = default;

std::int32_t TRegisterDocument::Count() const {
    return registry_ ? registry_->Count() : 0;
}

bool TRegisterDocument::Protected() const {
    return store_->Protected();
}

bool TRegisterDocument::Can(TStoreCan can) const {
    return store_->Abilities().Has(can);
}

TStoreAbilities TRegisterDocument::Abilities() const {
    return store_->Abilities();
}

TStorePlace TRegisterDocument::Where() const {
    return store_->Where();
}

std::string TRegisterDocument::BaseFileName() const {
    const TStorePlace place = Where();
    const auto* folder = std::get_if<TFolderPlace>(&place);
    return folder ? folder->baseFileName : std::string();
}

std::string TRegisterDocument::Folder() const {
    const TStorePlace place = Where();
    const auto* folder = std::get_if<TFolderPlace>(&place);
    return folder ? folder->folder : std::string();
}

bool TRegisterDocument::BaseFileExists() const {
    return store_->Exists();
}

bool TRegisterDocument::BeginOpen() {
    return store_->BeginOpen();
}

TRegisterDocument::TOpenWork TRegisterDocument::OpenWork() const {
    return store_->OpenWork();
}

void TRegisterDocument::OpenStopped() {
    store_->OpenStopped(loaded_);
}

void TRegisterDocument::Install(TOpenedRegister opened) {
    RefuseWhileRead();
    if (std::unique_ptr<Torvel> fresh = store_->Install(std::move(opened))) {
        Release(std::exchange(registry_, std::move(fresh)));
    }
    loaded_ = true;
    history_.Clear();
}

void TRegisterDocument::Recover() {
    const bool before = Protected();
    TStoreRecovery recovery = store_->Recover(*registry_);
    if (recovery.replacement) {
        Release(std::exchange(registry_, std::move(recovery.replacement)));
    }
    Release(std::move(recovery.unwanted));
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
    return store_->BeginSave(registry_ != nullptr);
}

TRegisterDocument::TSaveWork TRegisterDocument::SaveWork() const {
    return Leased(store_->SaveWork(registry_.get()), ReadLease());
}

void TRegisterDocument::SaveCompleted(TSavedFiles saved) {
    const bool before = Protected();
    store_->SaveCompleted(std::move(saved));
    SetSaved(true);
    TellProtection(before);
}

TRegisterDocument::TSortWork TRegisterDocument::SortWork(TSortKey key) const {
    const Torvel* registry = registry_.get();
    return [registry, key, lease = ReadLease()](TProgress& progress) mutable {
        const TReadLease reading = std::move(lease);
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

// Where the store makes the Sort here, it puts the order the work computed in place; a server
// sorts itself, and the copy here follows it.
void TRegisterDocument::ApplySort(TSortedOrder sorted) {
    RefuseWhileRead();
    ApplyMade(TChange::Sort(sorted.key), [&sorted](Torvel& registry) {
        return ApplySortOrder(registry, std::move(sorted.order));
    });
}

// On the worker: the store records the change ahead where it can (asking nothing), while the
// entries are built. On a server the server stores the entries as it makes the change, and the
// copy here follows from its log.
TPreparedAppend TRegisterDocument::PrepareAppend(TEntryRows rows) {
    TPreparedAppend prepared;
    prepared.change = TChange::Append(std::move(rows));
    prepared.protectedBefore = Protected();
    const TEntryRows& list = std::get<TChange::TAppend>(prepared.change.what).rows;
    // The record goes mostly to the disk, the entries to the processors: both at once.
    const auto record = [this, &prepared] {
        try {
            prepared.recorded = store_->RecordAhead(prepared.change);
        } catch (const EInOutError&) {
            prepared.recordFailure = std::current_exception();
        }
    };
    RunOnTwoThreads(record, [&prepared, &list] { prepared.entries = AppendedEntries(list); });
    return prepared;
}

// The record is written: what is left is quick. The change moves into the history, which the
// observer then reads it from.
void TRegisterDocument::ApplyAppend(TPreparedAppend prepared) {
    RefuseWhileRead();
    store_->RecordedAhead();
    TellProtection(prepared.protectedBefore);
    if (prepared.recordFailure) {
        std::rethrow_exception(prepared.recordFailure);
    }
    const auto join = [&prepared](Torvel& registry) -> std::optional<TChange> {
        const std::int32_t keep = registry.Count();
        for (const Torvel& entries : prepared.entries) {
            registry.Append(entries);
        }
        return TChange::Truncate(keep);
    };
    ApplyMade(prepared.change, join, prepared.recorded);
}

TChangeOutcome TRegisterDocument::Apply(const TChange& change) {
    RefuseWhileRead();
    return ApplyMade(change, [&change](Torvel& registry) { return ApplyChange(registry, change); });
}

// A change that found nothing to work on in a store that saves was journaled all the same,
// and is told as it always was: the command still refreshes the table and marks the data
// unsaved.
TChangeOutcome TRegisterDocument::ApplyMade(const TChange& change, const TMaker& make,
                                            bool recordedAhead) {
    const std::optional<std::int32_t> current = AffectedEntry(change, Count());
    std::optional<TChange> undo;
    const TChangeOutcome outcome = Commit(change, make, undo, recordedAhead);
    if (outcome == TChangeOutcome::Made) {
        history_.Record(change, std::move(*undo), HistoryBudget());
    }
    if (outcome == TChangeOutcome::Made ||
        (outcome == TChangeOutcome::NothingToChange && Can(TStoreCan::Save))) {
        Tell(change, current);
    }
    return outcome;
}

TChangeOutcome TRegisterDocument::Undo() {
    RefuseWhileRead();
    const TUndoStep* step = history_.NextUndo();
    return step ? MakeStep(step->undo, &TUndoHistory::Undone) : TChangeOutcome::NothingToChange;
}

TChangeOutcome TRegisterDocument::Redo() {
    RefuseWhileRead();
    const TUndoStep* step = history_.NextRedo();
    return step ? MakeStep(step->change, &TUndoHistory::Redone) : TChangeOutcome::NothingToChange;
}

// The change lives in the history, which only moves past the step once it is made.
TChangeOutcome TRegisterDocument::MakeStep(const TChange& change, void (TUndoHistory::*moved)()) {
    const std::optional<std::int32_t> current = AffectedEntry(change, Count());
    std::optional<TChange> undo;
    const TChangeOutcome outcome = Commit(
        change, [&change](Torvel& registry) { return ApplyChange(registry, change); }, undo);
    if (outcome != TChangeOutcome::Made) {
        return outcome;  // the step stays to be taken
    }
    (history_.*moved)();
    Tell(change, current);
    return outcome;
}

void TRegisterDocument::RefuseWhileRead() const {
    if (BeingRead()) {
        throw EInOutError::RegisterBeingRead();
    }
}

// Unsaved before anyone is told, so that a view failing to follow cannot leave changed data
// taken for saved. Where another user changed the entries first, the user is told once the
// table shows what the server holds.
TChangeOutcome TRegisterDocument::Commit(const TChange& change, const TMaker& make,
                                         std::optional<TChange>& undo, bool recordedAhead) {
    const bool before = Protected();
    TCommitted committed = TCommitted::NothingToChange;
    try {
        committed = recordedAhead ? store_->CommitRecorded(change, *registry_, make, undo)
                                  : store_->Commit(change, *registry_, make, undo);
    } catch (...) {
        TellProtection(before);
        throw;
    }
    if (Can(TStoreCan::Save)) {
        saved_ = false;
    }
    TellProtection(before);
    switch (committed) {
        case TCommitted::Made:
            return TChangeOutcome::Made;
        case TCommitted::NothingToChange:
            return TChangeOutcome::NothingToChange;
        case TCommitted::ServerSwitched:
            ServerSwitched();
            return TChangeOutcome::ChangedElsewhere;
        case TCommitted::Beaten:
            break;
    }
    TellRemote(false);
    questions_.ChangedElsewhere(ChangedNumber(change));
    return TChangeOutcome::ChangedElsewhere;
}

bool TRegisterDocument::ServerBehind() const {
    return store_->Behind();
}

// Once the history is up to date, so that the views see what can be taken back.
void TRegisterDocument::Tell(const TChange& change, std::optional<std::int32_t> current) {
    // On a server the copy may have taken others' changes with it: the views show it anew.
    if (observer_) {
        observer_->EntriesChanged({.change = &change,
                                   .current = current,
                                   .remote = false,
                                   .serverChanged = false,
                                   .table = Can(TStoreCan::News) ? TTableChange::Reset()
                                                                 : TableChangeOf(change, Count())});
    }
    MarkUnsaved();
}

// The entries are what the server holds now.
void TRegisterDocument::TellRemote(bool serverChanged) {
    if (observer_) {
        observer_->EntriesChanged({.change = nullptr,
                                   .current = std::nullopt,
                                   .remote = true,
                                   .serverChanged = serverChanged});
    }
}

// Beyond the steps it always keeps, the history may hold a tenth of what the register's
// text takes.
std::size_t TRegisterDocument::HistoryBudget() const {
    return registry_ ? registry_->MemoryBytes() / 10 : 0;
}

// A store that keeps nothing unsaved is never unsaved.
void TRegisterDocument::MarkUnsaved() {
    if (Can(TStoreCan::Save)) {
        SetSaved(false);
    }
}

void TRegisterDocument::Leave() {
    store_->Leave();
}

void TRegisterDocument::SwitchFolder(std::string folder) {
    SwitchTo(MakeStore(TFolderAddress{std::move(folder)}, questions_,
                       [this](const std::function<void()>& work) { Wait(work); }));
}

// The server is reached first, so that a failure leaves the document as it was.
void TRegisterDocument::SwitchToServer(const std::string& connection, TSecret password) {
    SwitchTo(MakeStore(TSharedAddress{.connection = connection, .password = std::move(password)},
                       questions_, [this](const std::function<void()>& work) { Wait(work); }));
}

void TRegisterDocument::SwitchToServer(const std::string& connection) {
    SwitchToServer(connection, TSecret());
}

// What was loaded is given up as on leaving: the store lets go of what it holds outside, and
// goes before the register it may keep its copy in.
void TRegisterDocument::SwitchTo(std::unique_ptr<TRegisterStore> store) {
    const bool before = Protected();
    store_->Leave();
    store_ = std::move(store);
    Release(std::exchange(registry_, store_->StartingRegister()));
    history_.Clear();
    loaded_ = false;
    TellProtection(before);
    SetSaved(true);
}

bool TRegisterDocument::ServerAlive() const {
    return store_->Alive();
}

std::string TRegisterDocument::ServerConnInfo() const {
    return store_->ConnInfo();
}

int TRegisterDocument::ServerSocket() const {
    return store_->NewsSocket();
}

std::vector<TEntryChange> TRegisterDocument::EntryHistory(std::int32_t index) {
    if (!loaded_) {
        return {};
    }
    return store_->History(index);
}

void TRegisterDocument::TakeServerNews() {
    if (!loaded_ || busy_) {
        return;
    }
    switch (store_->TakeNews()) {
        case TStoreNews::None:
            return;
        case TStoreNews::Changed:
            TellRemote(false);
            return;
        case TStoreNews::ServerSwitched:
            ServerSwitched();
            return;
    }
}

// The register was loaded anew from a server of another history: what the history named were
// entries of a register that is no more.
void TRegisterDocument::ServerSwitched() {
    history_.Clear();
    TellRemote(true);
}

TRegisterDocument::TOpenWork TRegisterDocument::FolderReadWork(const std::string& folder) const {
    return ReadFolderWork(folder);
}

// The register is filled anew: the history goes with the entries it named.
void TRegisterDocument::Upload(const TOpenedRegister& folderRegister) {
    RefuseWhileRead();
    store_->Upload(*folderRegister.registry);
    loaded_ = true;
    history_.Clear();
    TellRemote(false);
}

TRegisterDocument::TCopyWork TRegisterDocument::CopyToFolderWork(const std::string& folder) const {
    return Leased(store_->CopyOutWork(folder), ReadLease());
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

void TRegisterDocument::Release(std::unique_ptr<Torvel> registry) {
    released_->Release(std::move(registry));
}

std::vector<TBackup> TRegisterDocument::Backups() const {
    return store_->Backups();
}

TRegisterDocument::TOpenWork TRegisterDocument::RestoreWork(const TBackup& backup) const {
    return store_->RestoreWork(backup);
}

void TRegisterDocument::InstallRestored(TOpenedRegister restored) {
    RefuseWhileRead();
    Release(std::exchange(registry_, std::move(restored.registry)));
    history_.Clear();  // its steps belong to the register replaced
    saved_ = false;
    if (observer_) {
        observer_->EntriesChanged({.change = nullptr, .current = std::nullopt, .remote = false});
    }
    SetSaved(false);
    const bool before = Protected();
    store_->Restored(restored);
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
