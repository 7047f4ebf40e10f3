#include "files/FolderStore.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "files/DocumentQuestions.h"
#include "files/EntryChange.h"
#include "os/FileDiscard.h"
#include "os/InOutError.h"
#include "os/Paths.h"
#include "os/Progress.h"
#include "os/Replacement.h"

namespace {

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
TOpenWork ReadBaseFile(std::string name, bool withJournalCopy) {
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

TOpenWork ReadFolderWork(const std::string& folder) {
    return ReadBaseFile(InFolder(folder, kBaseFileName), false);
}

TFolderStore::TFolderStore(TDocumentQuestions& questions, std::string folder)
    : questions_(questions),
      folder_(std::move(folder)),
      baseFile_{InFolder(folder_, kBaseFileName)},
      journal_(questions, baseFile_.name) {}

TStoreAbilities TFolderStore::Abilities() const {
    return {TStoreCan::Change, TStoreCan::Save, TStoreCan::KeepCopies, TStoreCan::AddLists};
}

TStorePlace TFolderStore::Where() const {
    return TFolderPlace{.folder = folder_, .baseFileName = baseFile_.name};
}

// A Save that a crash stopped after the old file had become its copy left the new one whole
// under a name of its own, which BeginOpen puts in place.
bool TFolderStore::Exists() const {
    struct stat info {};
    if (::stat(baseFile_.name.c_str(), &info) == 0) {
        return S_ISREG(info.st_mode);
    }
    return errno == ENOENT &&
           ::lstat(TReplacement::CompletedName(baseFile_.name).c_str(), &info) == 0 &&
           S_ISREG(info.st_mode);
}

bool TFolderStore::BeginOpen() {
    if (!lock_.Take(baseFile_.name) && !questions_.LoadBesideAnotherCopy()) {
        return false;
    }
    // Another copy that has the register loaded may be saving it right now.
    if (lock_.Held()) {
        TReplacement::PutCompletedInPlace(baseFile_.name);
    }
    return true;
}

TOpenWork TFolderStore::OpenWork() const {
    return ReadBaseFile(baseFile_.name, true);
}

// With no register loaded there is nothing to warn another copy of.
void TFolderStore::OpenStopped(bool loaded) {
    if (!loaded) {
        lock_.Release();
    }
}

std::unique_ptr<Torvel> TFolderStore::Install(TOpenedRegister opened) {
    baseFile_ = std::move(opened.baseFile);
    typeFile_ = std::move(opened.typeFile);
    journalCopy_ = std::move(opened.journalCopy);
    // What a Save that a crash or a power cut interrupted left beside the files: the register
    // has just been read whole, and the journal holds whatever was not saved. Another copy
    // that has the register loaded may be saving it right now, so only the lock's holder
    // tidies up.
    if (lock_.Held()) {
        TReplacement::RemoveLeftover(baseFile_.name);
        TReplacement::RemoveLeftover(typeFile_.name);
        DiscardFile(InFolder(Shelf().Folder(), kTypeFileName));  // of a restore killed midway
    }
    return std::move(opened.registry);
}

TStoreRecovery TFolderStore::Recover(Torvel& registry) {
    TJournalKeeper::TRecovery recovery =
        journal_.Opened(baseFile_.Identity().value(), registry,
                        [this](const TRestoredCopy& copy) { return ReadKeptCopy(copy); });
    TStoreRecovery recovered{.restored = recovery.restored,
                             .replacement = std::move(recovery.replacement),
                             .unwanted = nullptr};
    if (journalCopy_) {
        recovered.unwanted = std::move(journalCopy_->registry);  // prepared, but not wanted
        journalCopy_.reset();
    }
    return recovered;
}

// The journal takes the change first: one it refuses is not made.
TCommitted TFolderStore::Commit(const TChange& change, Torvel& registry, const TMaker& make,
                                std::optional<TChange>& undo) {
    journal_.Record(change);
    return CommitRecorded(change, registry, make, undo);
}

// The journal is the one thing of the store a worker uses, while the window's thread waits.
bool TFolderStore::RecordAhead(const TChange& change) {
    journal_.Write(change);
    return true;
}

void TFolderStore::RecordedAhead() {
    journal_.TellGap();
}

TCommitted TFolderStore::CommitRecorded(const TChange&, Torvel& registry, const TMaker& make,
                                        std::optional<TChange>& undo) {
    undo = make(registry);
    return undo ? TCommitted::Made : TCommitted::NothingToChange;
}

// Another copy of the program, or an editor, may have saved since this one loaded.
bool TFolderStore::BeginSave(bool loaded) {
    return !loaded || !ChangedSince(baseFile_.name, baseFile_.seen) ||
           questions_.ReplaceChangedFile();
}

TSaveWork TFolderStore::SaveWork(const Torvel* registry) const {
    return [registry, saved = TSavedFiles{baseFile_, typeFile_, {}},
            shelf = Shelf()](TProgress& progress) mutable {
        if (registry) {
            saved.backupProblem =
                SaveBaseFiles(saved.baseFile, saved.typeFile, *registry, &progress, &shelf);
        }
        return saved;
    };
}

void TFolderStore::SaveCompleted(TSavedFiles saved) {
    baseFile_ = std::move(saved.baseFile);
    typeFile_ = std::move(saved.typeFile);
    lock_.Renew(baseFile_.name);
    journal_.Saved(baseFile_.Identity());
}

std::vector<TBackup> TFolderStore::Backups() const {
    return Shelf().List();
}

TOpenWork TFolderStore::RestoreWork(const TBackup& backup) const {
    return [path = backup.path](TProgress& progress) { return ReadCopy(path, &progress); };
}

// The journal stays the one of "baza.txt" as last read or written, and starts with the
// restore: the next Open after a crash reads the copy again and makes the changes on it.
void TFolderStore::Restored(const TOpenedRegister& restored) {
    journal_.Restored(baseFile_.Identity().value(),
                      {.name = BaseNameOf(restored.baseFile.name),
                       .size = static_cast<std::uint64_t>(restored.baseFile.seen->size),
                       .hash = restored.baseFile.seenHash});
}

// A folder keeps no log of who changed what.
std::vector<TEntryChange> TFolderStore::History(std::int32_t) {
    return {};
}

void TFolderStore::Upload(const Torvel&) {
    throw EInOutError::NotOffered();
}

TCopyWork TFolderStore::CopyOutWork(const std::string&) const {
    throw EInOutError::NotOffered();
}

// What was loaded is given up: its journal removed and its lock released.
void TFolderStore::Leave() {
    journal_.Leaving();
    lock_.Release();
}

TBackupShelf TFolderStore::Shelf() const {
    return TBackupShelf(baseFile_.name);
}

// The copy the work read with "baza.txt", where it is the one asked for; else read now.
std::unique_ptr<Torvel> TFolderStore::ReadKeptCopy(const TRestoredCopy& copy) {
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
