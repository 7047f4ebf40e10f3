/*
 * Tells files apart by device and inode instead of by name, and uses that to guard files opened
 * for writing. OpenDataFileToRewrite opens without cutting, then checks the descriptor's type and
 * compares it with the file to keep; OpenEmptyDataFile empties the file only after that. A writer
 * that overwrites in place calls CutAtWritten as its last step, to drop the old bytes beyond its
 * own.
 */
#include "os/FileIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os/FileIo.h"
#include "os/OsError.h"
#include "os/SysCalls.h"

namespace {

TFileIdentity FromStat(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

struct stat StatOf(const TFd& file) {
    struct stat info {};
    if (Sys().Fstat(file.Get(), &info) != 0) {
        ThrowOsError(file.Path());
    }
    return info;
}

}  // namespace

std::optional<TFileIdentity> IdentityOf(const std::string& path) {
    struct stat info {};
    if (Sys().Stat(path.c_str(), &info) != 0) {
        // Only ENOENT means absence. Another failure, such as a folder that may not be searched,
        // throws, so that a file which cannot be examined is not taken for a missing one.
        if (errno == ENOENT) {
            return std::nullopt;
        }
        ThrowOsError(path);
    }
    return FromStat(info);
}

TFileIdentity IdentityOf(const TFd& file) {
    return FromStat(StatOf(file));
}

TFileIdentity RegularFileIdentity(const TFd& file) {
    const struct stat info = StatOf(file);
    if (!S_ISREG(info.st_mode)) {
        throw EInOutError(EInOutError::kAccessDenied);
    }
    return FromStat(info);
}

void RequireSeparateFiles(const std::string& first, const std::string& second) {
    const auto one = IdentityOf(first);
    // The second name is looked up only when the first exists: a missing file cannot be the same
    // as another.
    const auto other = one ? IdentityOf(second) : std::nullopt;
    if (other && one->SameFile(*other)) {
        throw EInOutError(EInOutError::kAccessDenied);
    }
}

bool ChangedSince(const std::string& path, const std::optional<TFileIdentity>& seen) {
    const auto now = IdentityOf(path);
    return seen && now && !now->SameState(*seen);
}

std::unique_ptr<TFd> OpenDataFileToRewrite(const std::string& path, const std::string& keep,
                                           int access) {
    // Opened without O_TRUNC: the checks below see the very file that is then written. A
    // named pipe with nobody at its other end fails at once, with ENXIO (code 5).
    auto file = std::make_unique<TFd>(path, access | O_CREAT | kDataFileFlags);
    const struct stat info = StatOf(*file);
    // Looked up after the open, so that a file just created is also caught when `keep` is the same
    // name. A `keep` that leads nowhere conflicts with nothing.
    const auto kept = IdentityOf(keep);
    if (!S_ISREG(info.st_mode) || (kept && kept->SameFile(FromStat(info)))) {
        throw EInOutError(EInOutError::kAccessDenied);
    }
    return file;
}

std::unique_ptr<TFd> OpenEmptyDataFile(const std::string& path, const std::string& keep,
                                       int access) {
    auto file = OpenDataFileToRewrite(path, keep, access);
    if (Sys().Ftruncate(file->Get(), 0) != 0) {
        ThrowOsError(path);
    }
    return file;
}

void CutAtWritten(const TFd& file) {
    // Seeking by 0 reports the offset without moving it: 300 bytes written over a file of 1000 cut
    // it to 300. Bytes still in a TFileWriter are not counted, so flush it first.
    const off_t written = ::lseek(file.Get(), 0, SEEK_CUR);
    if (written < 0 || Sys().Ftruncate(file.Get(), written) != 0) {
        ThrowOsError(file.Path());
    }
}
