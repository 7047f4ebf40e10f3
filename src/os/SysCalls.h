#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

// The few system calls the data-file routines make, behind one interface, so that tests can
// make any of them fail. Each behaves like its POSIX namesake: -1 and errno on failure.
class TSysCalls {
public:
    virtual ~TSysCalls() = default;
    virtual int Open(const char* path, int flags, mode_t mode);
    virtual ssize_t Read(int fd, void* buffer, std::size_t size);
    virtual ssize_t Write(int fd, const void* buffer, std::size_t size);
    virtual int Fsync(int fd);
    virtual int Fdatasync(int fd);
    virtual int Ftruncate(int fd, off_t length);
    // Starts writing the file's changed pages to the disk without waiting (sync_file_range).
    virtual int StartWriteback(int fd);
    virtual int Close(int fd);
    virtual int Fstat(int fd, struct stat* info);
    virtual int Lstat(const char* path, struct stat* info);
    virtual int Stat(const char* path, struct stat* info);
    virtual int Access(const char* path, int mode);
    virtual int Fchmod(int fd, mode_t mode);
    virtual int Fchown(int fd, uid_t owner, gid_t group);
    virtual int Unlink(const char* path);
    virtual int Rename(const char* from, const char* to);
    virtual int Mkdir(const char* path, mode_t mode);
    // A second name for the file; fails with EEXIST where the new name is taken.
    virtual int Link(const char* existing, const char* name);
    // An advisory lock on the open file, as flock.
    virtual int Flock(int fd, int operation);
    // Swaps two names atomically (renameat2 with RENAME_EXCHANGE).
    virtual int Exchange(const char* first, const char* second);
};

// A Link failed because the file system has no second names for a file (FAT, some network
// and FUSE ones), or will not give this user one.
bool LinksUnsupported(int err);

// The calls in use: the real ones unless a test has put others in their place.
TSysCalls& Sys();

// Puts other calls in place for as long as the object lives; for tests.
class TSysCallsOverride {
public:
    explicit TSysCallsOverride(TSysCalls& calls);
    ~TSysCallsOverride();
    TSysCallsOverride(const TSysCallsOverride&) = delete;
    TSysCallsOverride& operator=(const TSysCallsOverride&) = delete;

private:
    TSysCalls* previous_;
};
