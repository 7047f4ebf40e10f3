#include "files/FileDiscard.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <new>

#include "files/BackgroundRelease.h"
#include "files/SysCalls.h"

namespace {

// An open descriptor of an unlinked file: its last close is what frees the file.
struct TUnlinkedFile {
    int fd;
    ~TUnlinkedFile() { ::close(fd); }
};

}  // namespace

void DiscardFile(const std::string& path) noexcept {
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
