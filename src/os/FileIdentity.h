#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string>

class TFd;

// What tells one file from another (device and inode) and one state of a file from the next
// (size and modification time). Names are followed through symbolic links, as every open
// and every save follows them.
struct TFileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool SameFile(const TFileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
    bool SameState(const TFileIdentity& other) const {
        return SameFile(other) && size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

// The file a name leads to; none when nothing is there.
std::optional<TFileIdentity> IdentityOf(const std::string& path);

// The file an open descriptor reads or writes.
TFileIdentity IdentityOf(const TFd& file);

// The file an open descriptor reads, which must be a regular file: anything else (a folder,
// a device) is refused with code 5.
TFileIdentity RegularFileIdentity(const TFd& file);

// Refuses with code 5 when both names lead to one file: writing one would destroy the other.
void RequireSeparateFiles(const std::string& first, const std::string& second);

// True when the file under `path` is no longer in the state `seen` recorded: replaced,
// rewritten or touched by another program. A file that has gone counts as unchanged, as there
// is nothing left to lose; so does a file never seen.
bool ChangedSince(const std::string& path, const std::optional<TFileIdentity>& seen);

// Creates the file `path` empty, or empties it, and leaves it open for writing. A named pipe,
// a device or anything else that is not a regular file is refused with code 5 without
// waiting for it, and so is the file `keep` under another name; then nothing is emptied.
// `access` is O_WRONLY, or O_RDWR where the file is to be read back.
std::unique_ptr<TFd> OpenEmptyDataFile(const std::string& path, const std::string& keep,
                                       int access = O_WRONLY);

// The same checks, but the file keeps its bytes until the writer, having written it over from
// its start, cuts it where its writing ended (CutAtWritten).
std::unique_ptr<TFd> OpenDataFileToRewrite(const std::string& path, const std::string& keep,
                                           int access = O_WRONLY);

// Ends the file where the writes through `file` have got to. Throws EInOutError.
void CutAtWritten(const TFd& file);
