#include "files/Replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "files/FileDiscard.h"
#include "files/OsError.h"
#include "files/Paths.h"
#include "files/SysCalls.h"

namespace {

// Not every file system can swap two names; those get a plain rename without the undo.
bool ExchangeUnsupported(int err) {
    return err == EINVAL || err == ENOSYS || err == ENOTSUP;
}

// The system will not give the file that owner or group: not allowed for this user, an
// owner unknown inside a container (EINVAL), or no owners on the file system at all.
bool OwnerRefused(int err) {
    return err == EPERM || err == EINVAL || err == ENOTSUP;
}

}  // namespace

std::string TReplacement::TemporaryName(const std::string& target) {
    return HiddenSibling(target, "saving");
}

void TReplacement::RemoveLeftover(const std::string& name) noexcept {
    std::string target = name;
    char resolved[PATH_MAX];
    if (::realpath(name.c_str(), resolved) != nullptr) {
        target = resolved;
    }
    const std::string leftover = TemporaryName(target);
    struct stat info {};
    if (Sys().Lstat(leftover.c_str(), &info) == 0) {
        DiscardFile(leftover);
    }
}

TReplacement::TReplacement(const std::string& name) {
    ResolveTarget(name);
    temporary_.path = TemporaryName(target_);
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
    } else if (Sys().Exchange(temporary_.path.c_str(), target_.c_str()) == 0) {
        exchanged_ = true;
    } else if (!ExchangeUnsupported(errno)) {
        ThrowOsError(target_);
    } else {
        KeepBeforeRename();
        if (Sys().Rename(temporary_.path.c_str(), target_.c_str()) != 0) {
            ThrowOsError(target_);
        }
        temporary_.exists = false;
    }
    SyncFolderOf(target_);
}

// The rename that follows frees the old file: its second name must be there first.
void TReplacement::KeepBeforeRename() noexcept {
    if (keepAs_.empty()) {
        return;
    }
    if (Sys().Link(target_.c_str(), keepAs_.c_str()) == 0) {
        kept_ = true;
    } else {
        keepProblem_ = OsError(errno, keepAs_).what();
    }
}

std::string TReplacement::KeepReplaced() noexcept {
    if (keepAs_.empty() || !targetExists_ || !keepProblem_.empty()) {
        return keepProblem_;
    }
    if (!kept_ && exchanged_) {
        // After the swap the old file lies under the temporary name.
        if (Sys().Link(temporary_.path.c_str(), keepAs_.c_str()) == 0) {
            kept_ = true;
        } else if (errno == EPERM || errno == ENOTSUP) {
            // No second names on this file system: the old file moves instead.
            struct stat info {};
            if (Sys().Lstat(keepAs_.c_str(), &info) != 0 && errno == ENOENT &&
                Sys().Rename(temporary_.path.c_str(), keepAs_.c_str()) == 0) {
                temporary_.exists = false;
                kept_ = true;
            }
        }
        if (!kept_) {
            keepProblem_ = OsError(errno, keepAs_).what();
            return keepProblem_;
        }
        exchanged_ = false;  // the old file is kept; nothing to swap back any more
    }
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
    } else {
        return;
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
