#include "files/Replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "files/OsError.h"
#include "files/SysCalls.h"

namespace {

constexpr int kAccessDenied = 5;

std::string BaseNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Not every file system can swap two names; those get a plain rename without the undo.
bool ExchangeUnsupported(int err) {
    return err == EINVAL || err == ENOSYS || err == ENOTSUP;
}

}  // namespace

std::string TReplacement::TemporaryName(const std::string& target) {
    const std::string folder = FolderOf(target);
    const std::string prefix = target.find('/') == std::string::npos ? "" : folder + "/";
    return prefix + "." + BaseNameOf(target) + ".saving";
}

TReplacement::TReplacement(const std::string& name) {
    ResolveTarget(name);
    temporary_.path = TemporaryName(target_);
    CreateTemporary();
}

TReplacement::TTemporary::~TTemporary() {
    if (exists) {
        Sys().Unlink(path.c_str());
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
        throw EInOutError(kAccessDenied);
    }
    // A file the user made read-only (or immutable) stays as it is, as an in-place write
    // would find it.
    if (Sys().Access(target_.c_str(), W_OK) != 0) {
        ThrowOsError(target_);
    }
    targetExists_ = true;
    mode_ = info.st_mode & 07777;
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
    if (targetExists_ && Sys().Fchmod(file_->Get(), mode_) != 0) {
        ThrowOsError(temporary_.path);
    }
}

void TReplacement::Finish() {
    file_->Fsync();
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
        if (Sys().Rename(temporary_.path.c_str(), target_.c_str()) != 0) {
            ThrowOsError(target_);
        }
        temporary_.exists = false;
    }
    SyncFolder();
}

void TReplacement::Rollback() noexcept {
    if (exchanged_) {
        exchanged_ = Sys().Exchange(temporary_.path.c_str(), target_.c_str()) != 0;
    } else if (created_) {
        created_ = Sys().Unlink(target_.c_str()) != 0;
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
        throw EInOutError(kAccessDenied);
    }
}

void TReplacement::SyncFolder() {
    TFd folder(FolderOf(target_), O_RDONLY | O_DIRECTORY);
    folder.Fsync();
    folder.Close();
}
