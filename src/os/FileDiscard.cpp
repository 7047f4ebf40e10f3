/*
 * Removes files without making the caller wait for their storage to be freed, and finds out
 * whether a file is in use by probing its advisory lock. DiscardFile holds a descriptor across the
 * unlink and hands it to a background release, while RemoveUnlockedFiles probes each candidate
 * through LockedElsewhere before it unlinks it.
 */
#include "os/FileDiscard.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

#include "os/BackgroundRelease.h"
#include "os/Paths.h"
#include "os/SysCalls.h"

namespace {

// An open descriptor of an unlinked file: its last close is what frees the file.
struct TUnlinkedFile {
    int fd;
    ~TUnlinkedFile() { ::close(fd); }
};

}  // namespace

void DiscardFile(const std::string& path) noexcept {
    // The open has to come before the unlink, which takes away the name. O_NOFOLLOW refuses a
    // symbolic link, so only the link itself is removed; O_NONBLOCK keeps a named pipe from
    // stalling the call.
    const int fd = Sys().Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    Sys().Unlink(path.c_str());
    if (fd < 0) {
        return;
    }
    std::unique_ptr<TUnlinkedFile> file(new (std::nothrow) TUnlinkedFile{fd});
    if (!file) {
        ::close(fd);
        return;
    }
    static TBackgroundRelease<TUnlinkedFile> release;
    try {
        release.Release(std::move(file));
    } catch (...) {  // no thread or memory to be had: the file went on this thread
    }
}

bool LockedElsewhere(const std::string& path) noexcept {
    const int fd = Sys().Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // A free lock is taken by this very probe, and the close below gives it back. Only EWOULDBLOCK
    // counts as held.
    const bool held = Sys().Flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    Sys().Close(fd);
    return held;
}

void RemoveUnlockedFiles(const std::string& folder,
                         const std::function<bool(std::string_view)>& matches) noexcept {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing) {
        return;
    }
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        const std::string path = InFolder(folder, name);
        struct stat info {};
        // Lstat does not follow links, so symbolic links, like folders and pipes, fail the type
        // test and are never opened for the lock probe.
        if (matches(name) && Sys().Lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            !LockedElsewhere(path)) {
            Sys().Unlink(path.c_str());
        }
    }
}
