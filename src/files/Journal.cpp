#include "files/Journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <exception>

#include "os/FileDiscard.h"
#include "os/FileIo.h"
#include "os/OsError.h"
#include "os/Paths.h"
#include "os/SysCalls.h"

namespace {

// Only the user who works with the register may read what was typed into it.
constexpr mode_t kJournalMode = 0600;

// A name no other copy of the program, and no other journal of this one, is writing.
std::string FreshName(const std::string& path) {
    static std::atomic<unsigned> made{0};
    return path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
}

// Gives the file under `fresh` the name `path`, but only where that name is free: another
// copy's journal under it must stay as it is. False when it is taken.
bool NameIfFree(const std::string& fresh, const std::string& path) {
    if (Sys().Link(fresh.c_str(), path.c_str()) == 0) {
        Sys().Unlink(fresh.c_str());
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    if (!LinksUnsupported(errno)) {
        ThrowOsError(path);
    }
    struct stat info {};
    if (Sys().Lstat(path.c_str(), &info) == 0) {
        return false;
    }
    if (Sys().Rename(fresh.c_str(), path.c_str()) != 0) {
        ThrowOsError(path);
    }
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

TJournal::TJournal(std::string path) : path_(std::move(path)) {}

TJournal::~TJournal() {
    Close();
}

void TJournal::Begin(std::optional<TBaseIdentity> base) {
    if (file_ && OwnFileUnderName()) {
        GiveUpFile(file_);
    }
    Close();
    base_ = base;
    restored_.reset();
    changes_.clear();
    gap_ = TGap::None;
    gapReason_.clear();
    setAsideName_.clear();
}

void TJournal::Discard(TFoundJournal found) {
    try {
        RemoveJournal(path_);
        return;
    } catch (const EInOutError&) {
        // emptied below instead, as this copy's own file would be
    }
    auto writable = std::make_shared<TFd>(path_, O_WRONLY | O_NOFOLLOW | O_NONBLOCK);
    struct stat opened {};
    struct stat locked {};
    if (Sys().Fstat(writable->Get(), &opened) != 0 ||
        Sys().Fstat(found.file->Get(), &locked) != 0) {
        ThrowOsError(path_);
    }
    if (!SameFile(opened, locked)) {
        throw EInOutError(EInOutError::kAccessDenied);  // replaced under this copy's lock
    }
    GiveUpFile(writable);
}

// The file under the journal's name, this copy's, whose changes are saved or given up: it
// goes, or where it cannot, it is emptied, which leaves nothing in it to offer, and the next
// file this journal makes takes its place.
void TJournal::GiveUpFile(const std::shared_ptr<TFd>& file) noexcept {
    try {
        RemoveJournal(path_);
        return;
    } catch (const EInOutError&) {
        stale_ = file;
    }
    if (Sys().Ftruncate(file->Get(), 0) == 0) {
        Sys().Fdatasync(file->Get());
    }
}

void TJournal::Continue(const TBaseIdentity& base, TFoundJournal found) {
    auto file = std::make_shared<TFd>(path_, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK);
    struct stat written {};
    struct stat locked {};
    if (Sys().Fstat(file->Get(), &written) != 0 || Sys().Fstat(found.file->Get(), &locked) != 0) {
        ThrowOsError(path_);
    }
    if (!SameFile(written, locked)) {
        throw EInOutError(EInOutError::kAccessDenied);  // replaced under this copy's lock
    }
    Begin(base);
    restored_ = std::move(found.contents.restored);
    changes_ = std::move(found.contents.changes);
    file_ = std::move(file);
    lockHolder_ = std::move(found.file);
    size_ = found.contents.validBytes;
}

void TJournal::TakeOver(const TBaseIdentity& base, const TJournalContents& contents) {
    const std::string bytes = EncodeJournal(base, contents.restored, contents.changes);
    std::string fresh;
    auto file = WriteFresh(bytes, fresh);
    // The found file is this copy's, by its lock: the new one replaces it in one step, so that
    // the name holds either of them at every moment.
    if (Sys().Rename(fresh.c_str(), path_.c_str()) != 0) {
        const int err = errno;
        Sys().Unlink(fresh.c_str());
        throw OsError(err, path_);
    }
    SyncFolderOf(path_);
    Begin(base);
    restored_ = contents.restored;
    changes_ = contents.changes;
    Adopt(std::move(file), bytes.size());
}

void TJournal::Restored(const TBaseIdentity& base, TRestoredCopy copy) {
    Begin(base);
    restored_ = std::move(copy);
    WriteAnew();
}

void TJournal::BeginWithout(const TBaseIdentity& base, std::string reason) {
    Close();
    base_ = base;
    restored_.reset();
    changes_.clear();
    setAsideName_.clear();
    gap_ = TGap::CannotCreate;
    gapReason_ = std::move(reason);
}

void TJournal::Append(const TChange& change) {
    if (!base_) {
        return;
    }
    if (file_) {
        AppendRecord(change);
        changes_.push_back(change);
        return;
    }
    changes_.push_back(change);
    WriteAnew();
}

// Every change since Begin in a new file. Where it cannot be made, the changes go on in
// memory alone and the gap says why; the next change tries again. Only a journal that
// another running copy holds is that copy's; any other file under the name that this copy
// may not replace is a journal that cannot be made.
void TJournal::WriteAnew() {
    try {
        if (CreateFile(EncodeJournal(*base_, restored_, changes_))) {
            gap_ = TGap::None;
        } else if (LockedElsewhere(path_)) {
            gap_ = TGap::NameTaken;
        } else {
            gap_ = TGap::CannotCreate;
            gapReason_ = EInOutError(EInOutError::kAccessDenied).what();
        }
    } catch (const EInOutError& error) {
        gap_ = TGap::CannotCreate;
        gapReason_ = error.what();
    }
}

// The bytes in a new file under a name of its own, durable, locked by this copy.
std::shared_ptr<TFd> TJournal::WriteFresh(const std::string& bytes, std::string& fresh) {
    fresh = FreshName(path_);
    auto file = std::make_shared<TFd>(fresh, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW,
                                      kJournalMode);
    try {
        // A file nobody else can know of yet: the lock is always had, where there are locks.
        Sys().Flock(file->Get(), LOCK_EX | LOCK_NB);
        WriteAll(*file, bytes);
        file->Fdatasync();
    } catch (const EInOutError&) {
        Sys().Unlink(fresh.c_str());
        throw;
    }
    return file;
}

// The new file is written whole under a name of its own and then linked to the journal's:
// a crash leaves either no journal or the new one with all of its records.
bool TJournal::CreateFile(const std::string& bytes) {
    std::string fresh;
    auto file = WriteFresh(bytes, fresh);
    bool named = false;
    try {
        named = NameIfFree(fresh, path_) || ReplaceStale(fresh);
    } catch (const EInOutError&) {
        Sys().Unlink(fresh.c_str());
        throw;
    }
    if (!named) {
        Sys().Unlink(fresh.c_str());
        return false;
    }
    SyncFolderOf(path_);
    Adopt(std::move(file), bytes.size());
    return true;
}

// This copy's own file that could not be removed is replaced, not taken for another's.
bool TJournal::ReplaceStale(const std::string& fresh) {
    struct stat own {};
    struct stat named {};
    if (!stale_ || Sys().Fstat(stale_->Get(), &own) != 0 ||
        Sys().Lstat(path_.c_str(), &named) != 0 || !SameFile(own, named)) {
        return false;
    }
    if (Sys().Rename(fresh.c_str(), path_.c_str()) != 0) {
        ThrowOsError(path_);
    }
    stale_.reset();
    return true;
}

void TJournal::Adopt(std::shared_ptr<TFd> file, std::size_t size) {
    file_ = std::move(file);
    size_ = size;
}

std::uint64_t TJournal::NextOrdinal() const {
    return changes_.size() + (restored_ ? 1 : 0);
}

void TJournal::AppendRecord(const TChange& change) {
    const std::string record = EncodeJournalRecord(change, NextOrdinal());
    try {
        WriteAll(*file_, record);
        file_->Fdatasync();
    } catch (const EInOutError&) {
        // Whatever part of the record reached the file goes again, so that the next change
        // follows the last whole one. Should even that fail, the file holds a change that was
        // never made, and is no longer the register's journal.
        if (Sys().Ftruncate(file_->Get(), static_cast<off_t>(size_)) != 0) {
            SetOwnFileAside();
        }
        throw;
    }
    size_ += record.size();
}

// Keeps the spoilt file for whoever wants to look at it, but away from the journal's name,
// so that no replay ever applies its last record. Where it cannot be moved, it goes: every
// change it held is still in memory and is written anew with the next one.
void TJournal::SetOwnFileAside() noexcept {
    setAsideName_.clear();
    if (OwnFileUnderName()) {
        try {
            setAsideName_ = SetJournalAside(path_, static_cast<std::int64_t>(std::time(nullptr)));
        } catch (const std::exception&) {
            Sys().Unlink(path_.c_str());
        }
    }
    Close();
    gap_ = TGap::SetAside;
}

bool TJournal::OwnFileUnderName() const {
    struct stat own {};
    struct stat named {};
    return file_ && Sys().Fstat(file_->Get(), &own) == 0 &&
           Sys().Lstat(path_.c_str(), &named) == 0 && SameFile(own, named);
}

void TJournal::Close() noexcept {
    file_.reset();
    lockHolder_.reset();
    size_ = 0;
}
