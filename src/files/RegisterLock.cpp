#include "files/RegisterLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "files/Paths.h"

namespace {

// The register behind a symbolic link is locked where it really is, so that two working
// folders linking one register see each other.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// Opened for writing where allowed: a network file system locks only files open for writing.
// O_NOFOLLOW and O_NONBLOCK: a link or a named pipe planted under the name is no lock file.
int OpenLockFile(const std::string& name) {
    constexpr int kFlags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = ::open(name.c_str(), O_RDWR | kFlags, 0666);
    return fd >= 0 || errno != EACCES ? fd : ::open(name.c_str(), O_RDONLY | kFlags, 0666);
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
    const int fd = OpenLockFile(LockName(path));
    if (fd < 0) {
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return !heldElsewhere;
    }
    fd_ = fd;
    return true;
}

void TRegisterLock::Release() {
    if (Held()) {
        ::close(fd_);  // closing lets the lock go
        fd_ = -1;
    }
}
