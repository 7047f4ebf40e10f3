#include "files/Journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <exception>

#include "files/FileIo.h"
#include "files/OsError.h"
#include "files/Paths.h"
#include "files/SysCalls.h"

namespace {

// Only the user who works with the register may read what was typed into it.
constexpr mode_t kJournalMode = 0600;

// A name no other copy of the program, and no other journal of this one, is writing.
std::string FreshName(const std::string& path) {
    static std::atomic<unsigned> made{0};
    return path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
}

// Some file systems (FAT, some network and FUSE ones) have no second names for a file.
bool LinksUnsupported(int err) {
    return err == EPERM || err == ENOTSUP || err == ENOSYS || err == EXDEV;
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

std::string JournalBytes(const TBaseIdentity& base, const std::vector<TChange>& changes) {
    std::string bytes = EncodeJournalHeader(base);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        bytes += EncodeJournalRecord(changes[i], i);
    }
    return bytes;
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
    std::exception_ptr failure;
    if (file_ && OwnFileUnderName()) {
        try {
            RemoveJournal(path_);
        } catch (const EInOutError&) {
            failure = std::current_exception();
        }
    }
    Close();
    base_ = base;
    changes_.clear();
    gap_ = TGap::None;
    gapReason_.clear();
    setAsideName_.clear();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void TJournal::Continue(const TBaseIdentity& base, TFoundJournal found) {
    Begin(base);
    changes_ = std::move(found.contents.changes);
    auto file = std::make_shared<TFd>(path_, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK);
    struct stat written {};
    struct stat locked {};
    if (Sys().Fstat(file->Get(), &written) != 0 || Sys().Fstat(found.file->Get(), &locked) != 0) {
        ThrowOsError(path_);
    }
    if (!SameFile(written, locked)) {
        throw EInOutError(EInOutError::kAccessDenied);  // replaced under this copy's lock
    }
    file_ = std::move(file);
    lockHolder_ = std::move(found.file);
    size_ = found.contents.validBytes;
}

void TJournal::Restart(const TBaseIdentity& base, std::vector<TChange> changes) {
    Begin(base);
    changes_ = std::move(changes);
    if (!changes_.empty()) {
        WriteAnew();
    }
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
// memory alone and the gap says why; the next change tries again.
void TJournal::WriteAnew() {
    try {
        gap_ = CreateFile(JournalBytes(*base_, changes_)) ? TGap::None : TGap::NameTaken;
    } catch (const EInOutError& error) {
        gap_ = TGap::CannotCreate;
        gapReason_ = error.what();
    }
}

// The new file is written whole under a name of its own and then linked to the journal's:
// a crash leaves either no journal or the new one with all of its records.
bool TJournal::CreateFile(const std::string& bytes) {
    const std::string fresh = FreshName(path_);
    auto file = std::make_shared<TFd>(fresh, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW,
                                      kJournalMode);
    bool named = false;
    try {
        // A file nobody else can know of yet: the lock is always had, where there are locks.
        Sys().Flock(file->Get(), LOCK_EX | LOCK_NB);
        WriteAll(*file, bytes);
        file->Fdatasync();
        named = NameIfFree(fresh, path_);
    } catch (const EInOutError&) {
        Sys().Unlink(fresh.c_str());
        throw;
    }
    if (!named) {
        Sys().Unlink(fresh.c_str());
        return false;
    }
    SyncFolderOf(path_);
    file_ = std::move(file);
    size_ = bytes.size();
    return true;
}

void TJournal::AppendRecord(const TChange& change) {
    const std::string record = EncodeJournalRecord(change, changes_.size());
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
