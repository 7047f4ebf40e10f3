/*
 * Passes the data-file code's system calls on to the C library, through virtual methods that a
 * test can replace. Callers reach them through Sys(), which hands out whatever `current` points
 * to: realCalls at first, another object while a TSysCallsOverride lives. `current` is a plain
 * pointer without a lock, so it is to be switched only while no other thread makes calls.
 */
#include "os/SysCalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace {

TSysCalls realCalls;
TSysCalls* current = &realCalls;

}  // namespace

int TSysCalls::Open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
ssize_t TSysCalls::Read(int fd, void* buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}
ssize_t TSysCalls::Write(int fd, const void* buffer, std::size_t size) {
    return ::write(fd, buffer, size);
}
int TSysCalls::Fsync(int fd) {
    return ::fsync(fd);
}
int TSysCalls::Fdatasync(int fd) {
    return ::fdatasync(fd);
}
int TSysCalls::Ftruncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}
int TSysCalls::StartWriteback(int fd) {
    // Offset 0 with length 0 means the whole file up to its end. No metadata is written and
    // nothing is waited for, so durability still takes an Fsync or Fdatasync.
    return ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}
int TSysCalls::Close(int fd) {
    return ::close(fd);
}
int TSysCalls::Fstat(int fd, struct stat* info) {
    return ::fstat(fd, info);
}
int TSysCalls::Lstat(const char* path, struct stat* info) {
    return ::lstat(path, info);
}
int TSysCalls::Stat(const char* path, struct stat* info) {
    return ::stat(path, info);
}
int TSysCalls::Access(const char* path, int mode) {
    return ::access(path, mode);
}
int TSysCalls::Fchmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}
int TSysCalls::Fchown(int fd, uid_t owner, gid_t group) {
    return ::fchown(fd, owner, group);
}
int TSysCalls::Unlink(const char* path) {
    return ::unlink(path);
}
int TSysCalls::Rename(const char* from, const char* to) {
    return ::rename(from, to);
}
int TSysCalls::Mkdir(const char* path, mode_t mode) {
    return ::mkdir(path, mode);
}
int TSysCalls::Link(const char* existing, const char* name) {
    return ::link(existing, name);
}
int TSysCalls::Flock(int fd, int operation) {
    return ::flock(fd, operation);
}
int TSysCalls::Exchange(const char* first, const char* second) {
    return ::renameat2(AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE);
}

bool LinksUnsupported(int err) {
    // EEXIST is left out: a taken name is an ordinary failure.
    return err == EPERM || err == ENOTSUP || err == ENOSYS || err == EXDEV;
}

TSysCalls& Sys() {
    return *current;
}

// Remembers the calls in use before, so overrides may nest if they end in reverse order.
TSysCallsOverride::TSysCallsOverride(TSysCalls& calls) : previous_(current) {
    current = &calls;
}

TSysCallsOverride::~TSysCallsOverride() {
    current = previous_;
}
