#include "files/RegisterLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "os/Paths.h"
#include "os/SysCalls.h"

namespace {

// The register behind a symbolic link is locked where it really is, so that two working
// folders linking one register see each other.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

constexpr int kLockFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Opened for writing where allowed: a network file system locks only files open for writing.
// O_NOFOLLOW and O_NONBLOCK: a link or a named pipe planted under the name is no lock file.
int OpenLockFile(const std::string& name) {
    const int fd = Sys().Open(name.c_str(), O_RDWR | O_CREAT | kLockFlags, 0666);
    return fd >= 0 || errno != EACCES ? fd : Sys().Open(name.c_str(), O_RDONLY | kLockFlags, 0666);
}

// "baza.txt" itself, as every copy that reads it can open it.
int OpenDataFile(const std::string& path) {
    return Sys().Open(RealPath(path).c_str(), O_RDONLY | kLockFlags, 0);
}

}  // namespace

std::string TRegisterLock::LockName(const std::string& path) {
    return HiddenSibling(RealPath(path), "lock");
}

TRegisterLock::~TRegisterLock() {
    Release();
}

bool TRegisterLock::Take(const std::string& path) {
    if (Held()) {
        return true;
    }
    bool onDataFile = false;
    int fd = OpenLockFile(LockName(path));
    if (fd < 0) {
        fd = OpenDataFile(path);
        onDataFile = true;
    }
    if (fd < 0) {
        return true;
    }
    if (Sys().Flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool heldElsewhere = errno == EWOULDBLOCK;
        Sys().Close(fd);
        return !heldElsewhere;
    }
    fd_ = fd;
    onDataFile_ = onDataFile;
    return true;
}

// The new file is locked before the old lock goes, so that at no moment is neither held; a
// new file another copy locked first keeps the old lock, which still warns whoever opened
// the register before this Save.
void TRegisterLock::Renew(const std::string& path) {
    if (!Held() || !onDataFile_) {
        return;
    }
    const int fd = OpenDataFile(path);
    if (fd < 0) {
        return;
    }
    if (Sys().Flock(fd, LOCK_EX | LOCK_NB) != 0) {
        Sys().Close(fd);
        return;
    }
    Sys().Close(fd_);
    fd_ = fd;
}

void TRegisterLock::Release() {
    if (Held()) {
        Sys().Close(fd_);  // closing lets the lock go
        fd_ = -1;
        onDataFile_ = false;
    }
}
