#include "os/OsError.h"
#include "os/Paths.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

// A folder removed while the program runs still answers stat, with no links left.
bool FolderExists(const std::string& path) {
    struct stat info {};
    return ::stat(FolderOf(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_nlink > 0;
}

}  // namespace

EInOutError OsError(int err, const std::string& path) {
    switch (err) {
        case ENOENT:
            return EInOutError(FolderExists(path) ? EInOutError::kFileNotFound
                                                  : EInOutError::kInvalidFilename);
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return EInOutError(EInOutError::kInvalidFilename);
        case EMFILE:
        case ENFILE:
            return EInOutError(EInOutError::kTooManyOpenFiles);
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ENXIO:  // a named pipe nobody reads, or a device or socket under a file's name
            return EInOutError(EInOutError::kAccessDenied);
        case ENOSPC:
        case EDQUOT:
            return EInOutError(EInOutError::kDiskFull);
        default:
            return EInOutError::Unlisted(err);
    }
}

void ThrowOsError(const std::string& path) {
    throw OsError(errno, path);
}
