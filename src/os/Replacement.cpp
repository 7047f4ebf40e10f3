#include "os/Replacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "os/FileDiscard.h"
#include "os/OsError.h"
#include "os/Paths.h"
#include "os/SysCalls.h"

namespace {

// Not every file system can swap two names; those get a plain rename without the undo.
bool ExchangeUnsupported(int err) {
    return err == EINVAL || err == ENOSYS || err == ENOTSUP;
}

// The file a link leads to, where it can be found; else the name as it is.
std::string Resolved(const std::string& name) {
    char resolved[PATH_MAX];
    return ::realpath(name.c_str(), resolved) != nullptr ? std::string(resolved) : name;
}

// The system will not give the file that owner or group: not allowed for this user, an
// owner unknown inside a container (EINVAL), or no owners on the file system at all.
bool OwnerRefused(int err) {
    return err == EPERM || err == EINVAL || err == ENOTSUP;
}

}  // namespace

std::string TReplacement::TemporaryName(const std::string& target, std::string_view kind) {
    return HiddenSibling(target, kind);
}

std::string TReplacement::CompletedName(const std::string& target) {
    return HiddenSibling(target, "saved");
}

void TReplacement::RemoveLeftover(const std::string& name) noexcept {
    const std::string target = Resolved(name);
    for (const std::string& leftover : {TemporaryName(target), CompletedName(target)}) {
        struct stat info {};
        if (Sys().Lstat(leftover.c_str(), &info) == 0) {
            DiscardFile(leftover);
        }
    }
}

void TReplacement::PutCompletedInPlace(const std::string& name) noexcept {
    const std::string target = Resolved(name);
    const std::string completed = CompletedName(target);
    struct stat info {};
    if (Sys().Lstat(target.c_str(), &info) != 0 && errno == ENOENT &&
        Sys().Lstat(completed.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        Sys().Rename(completed.c_str(), target.c_str()) == 0) {
        try {
            SyncFolderOf(target);
        } catch (const EInOutError&) {  // in place; only its durability is left to the system
        }
    }
}

TReplacement::TReplacement(const std::string& name, std::string_view kind) {
    ResolveTarget(name);
    temporary_.path = TemporaryName(target_, kind);
    CreateTemporary();
}

// After a swap the temporary name holds the old file, a register's worth of bytes to free.
TReplacement::TTemporary::~TTemporary() {
    if (exists) {
        DiscardFile(path);
    }
}

void TReplacement::ResolveTarget(const std::string& name) {
    target_ = name;
    struct stat info {};
    if (Sys().Lstat(name.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return;
        }
        ThrowOsError(name);
    }
    if (S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(name.c_str(), resolved) == nullptr) {
            ThrowOsError(name);
        }
        target_ = resolved;
        if (Sys().Stat(target_.c_str(), &info) != 0) {
            ThrowOsError(target_);
        }
    }
    if (!S_ISREG(info.st_mode)) {
        throw EInOutError(EInOutError::kAccessDenied);
    }
    // A file the user made read-only (or immutable) stays as it is, as an in-place write
    // would find it.
    if (Sys().Access(target_.c_str(), W_OK) != 0) {
        ThrowOsError(target_);
    }
    targetExists_ = true;
    mode_ = info.st_mode & 07777;
    owner_ = info.st_uid;
    group_ = info.st_gid;
}

void TReplacement::CreateTemporary() {
    if (Sys().Unlink(temporary_.path.c_str()) != 0 && errno != ENOENT) {
        ThrowOsError(temporary_.path);
    }
    // O_EXCL with O_NOFOLLOW: the file written is one this save created, never what a link
    // left under the temporary name points to.
    file_ = std::make_unique<TFd>(temporary_.path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
    temporary_.exists = true;
    // Locked while it is written, so that whoever tidies the folder up knows it is in use;
    // where the file system has no locks, there is nobody to tell.
    Sys().Flock(file_->Get(), LOCK_EX | LOCK_NB);
    struct stat info {};
    if (Sys().Fstat(file_->Get(), &info) != 0) {
        ThrowOsError(temporary_.path);
    }
    temporaryId_ = {info.st_dev, info.st_ino};
    if (targetExists_) {
        // The owner first: a change of owner clears the set-user-ID and set-group-ID bits.
        KeepOwner(info);
        if (Sys().Fchmod(file_->Get(), mode_) != 0) {
            ThrowOsError(temporary_.path);
        }
    }
}

// A folder shared through a group stays usable by every member only if the files keep
// their group; root, saving for somebody, must not leave files only root may write.
void TReplacement::KeepOwner(const struct stat& temporary) {
    if (temporary.st_uid == owner_ && temporary.st_gid == group_) {
        return;
    }
    if (Sys().Fchown(file_->Get(), owner_, group_) == 0) {
        return;
    }
    if (!OwnerRefused(errno)) {
        ThrowOsError(temporary_.path);
    }
    // Not allowed to give the file away: the group alone, which a member of it may set.
    if (Sys().Fchown(file_->Get(), static_cast<uid_t>(-1), group_) != 0 && !OwnerRefused(errno)) {
        ThrowOsError(temporary_.path);
    }
}

void TReplacement::Finish() {
    file_->Fsync();
    written_ = IdentityOf(*file_);
    file_->Close();
}

void TReplacement::Commit() {
    RequireOwnTemporary();
    if (!targetExists_) {
        if (Sys().Rename(temporary_.path.c_str(), target_.c_str()) != 0) {
            ThrowOsError(target_);
        }
        temporary_.exists = false;
        created_ = true;
    } else if (!keepAs_.empty() && !LinkCopy()) {
        CommitByRenames();
    } else if (Sys().Exchange(temporary_.path.c_str(), target_.c_str()) == 0) {
        exchanged_ = true;
    } else if (!ExchangeUnsupported(errno)) {
        ThrowOsError(target_);
    } else {
        if (Sys().Rename(temporary_.path.c_str(), target_.c_str()) != 0) {
            ThrowOsError(target_);
        }
        temporary_.exists = false;
    }
    SyncFolderOf(target_);
}

// The copy is named before the old file leaves the target's name, so that at no moment is
// it only under the temporary name, which the next Open or Save clears away. False where the
// file system has no second names; any other failure costs only the copy, as KeepReplaced
// then tells.
bool TReplacement::LinkCopy() noexcept {
    if (Sys().Link(target_.c_str(), keepAs_.c_str()) == 0) {
        linkedCopy_ = true;
        return true;
    }
    if (LinksUnsupported(errno)) {
        return false;
    }
    keepProblem_ = OsError(errno, keepAs_).what();
    return true;
}

// Without second names the old file itself becomes the copy, and the new one then takes the
// target's name. The new file is first moved to the name that says it is whole: a crash
// between the two moves leaves no target, the copy on the shelf and the whole new file,
// which the next Open puts in place (PutCompletedInPlace); what lies under the temporary
// name may be cut short and is never used.
void TReplacement::CommitByRenames() {
    const std::string completed = CompletedName(target_);
    if (Sys().Rename(temporary_.path.c_str(), completed.c_str()) != 0) {
        ThrowOsError(completed);
    }
    temporary_.path = completed;
    SyncFolderOf(target_);
    if (Sys().Rename(target_.c_str(), keepAs_.c_str()) != 0) {
        keepProblem_ = OsError(errno, keepAs_).what();
    } else {
        movedToCopy_ = true;
        SyncFolderOf(keepAs_);
    }
    if (Sys().Rename(temporary_.path.c_str(), target_.c_str()) != 0) {
        ThrowOsError(target_);
    }
    temporary_.exists = false;
}

std::string TReplacement::KeepReplaced() noexcept {
    if (keepAs_.empty() || !targetExists_ || !keepProblem_.empty()) {
        return keepProblem_;
    }
    exchanged_ = false;  // the old file is kept; nothing to swap back any more
    try {
        SyncFolderOf(keepAs_);
        SyncFolderOf(target_);
    } catch (const EInOutError& error) {
        keepProblem_ = error.what();
    }
    return keepProblem_;
}

void TReplacement::Rollback() noexcept {
    if (exchanged_) {
        exchanged_ = Sys().Exchange(temporary_.path.c_str(), target_.c_str()) != 0;
    } else if (created_) {
        created_ = Sys().Unlink(target_.c_str()) != 0;
    } else if (movedToCopy_ && temporary_.exists) {
        // The old file went to the copy's name, and the new one never took the target's.
        movedToCopy_ = Sys().Rename(keepAs_.c_str(), target_.c_str()) != 0;
    } else if (!linkedCopy_) {
        return;
    }
    // The copy of a file that stays the current one is only a second name for it.
    if (linkedCopy_ && !exchanged_ && Sys().Unlink(keepAs_.c_str()) == 0) {
        linkedCopy_ = false;
    }
    try {
        SyncFolderOf(target_);
    } catch (const EInOutError&) {
        // The error on its way to the user is the one that tells what went wrong; the undo
        // is in place and only its durability is left to the system.
    }
}

// Another save that shares the temporary name (a second program, or the other file of this
// save behind a link to the same target) has put its own file there; the name is no longer
// this save's to move.
void TReplacement::RequireOwnTemporary() const {
    struct stat info {};
    if (Sys().Lstat(temporary_.path.c_str(), &info) != 0) {
        ThrowOsError(temporary_.path);
    }
    if (std::pair(info.st_dev, info.st_ino) != temporaryId_) {
        throw EInOutError(EInOutError::kAccessDenied);
    }
}
