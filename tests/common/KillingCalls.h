#pragma once

// System calls that end the process by SIGKILL at the call number a test names, counting
// every call from the moment they are put in place, as a kill at that moment would; and that
// can play a file system without second names (link fails with EPERM) or without the swap of
// two names (EINVAL), as FAT and most FUSE file systems are. For a session in a process of
// its own, which a test starts and waits for.

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "os/SysCalls.h"

class TKillingCalls : public TSysCalls {
public:
    struct TFileSystem {
        bool links = true;
        bool exchange = true;
    };

    TKillingCalls(long killAt, TFileSystem fileSystem) : killAt_(killAt), fileSystem_(fileSystem) {}

    int Open(const char* p, int f, mode_t m) override { return Tick(), TSysCalls::Open(p, f, m); }
    ssize_t Read(int fd, void* b, std::size_t n) override {
        return Tick(), TSysCalls::Read(fd, b, n);
    }
    ssize_t Write(int fd, const void* b, std::size_t n) override {
        return Tick(), TSysCalls::Write(fd, b, n);
    }
    int Fsync(int fd) override { return Tick(), TSysCalls::Fsync(fd); }
    int Fdatasync(int fd) override { return Tick(), TSysCalls::Fdatasync(fd); }
    int Ftruncate(int fd, off_t n) override { return Tick(), TSysCalls::Ftruncate(fd, n); }
    int StartWriteback(int fd) override { return Tick(), TSysCalls::StartWriteback(fd); }
    int Close(int fd) override { return Tick(), TSysCalls::Close(fd); }
    int Fstat(int fd, struct stat* s) override { return Tick(), TSysCalls::Fstat(fd, s); }
    int Lstat(const char* p, struct stat* s) override { return Tick(), TSysCalls::Lstat(p, s); }
    int Stat(const char* p, struct stat* s) override { return Tick(), TSysCalls::Stat(p, s); }
    int Access(const char* p, int m) override { return Tick(), TSysCalls::Access(p, m); }
    int Fchmod(int fd, mode_t m) override { return Tick(), TSysCalls::Fchmod(fd, m); }
    int Fchown(int fd, uid_t u, gid_t g) override { return Tick(), TSysCalls::Fchown(fd, u, g); }
    int Unlink(const char* p) override { return Tick(), TSysCalls::Unlink(p); }
    int Rename(const char* a, const char* b) override { return Tick(), TSysCalls::Rename(a, b); }
    int Mkdir(const char* p, mode_t m) override { return Tick(), TSysCalls::Mkdir(p, m); }
    int Flock(int fd, int op) override { return Tick(), TSysCalls::Flock(fd, op); }
    int Link(const char* a, const char* b) override {
        Tick();
        if (!fileSystem_.links) {
            errno = EPERM;
            return -1;
        }
        return TSysCalls::Link(a, b);
    }
    int Exchange(const char* a, const char* b) override {
        Tick();
        if (!fileSystem_.exchange) {
            errno = EINVAL;
            return -1;
        }
        return TSysCalls::Exchange(a, b);
    }

private:
    void Tick() {
        if (calls_.fetch_add(1) == killAt_) {
            ::kill(::getpid(), SIGKILL);
        }
    }

    std::atomic<long> calls_{0};
    long killAt_;
    TFileSystem fileSystem_;
};

// How the child's session ended.
enum class TChildEnd { Killed, Completed, Failed };

// Runs the program with its arguments in a process of its own, in the working folder.
inline TChildEnd RunKilledSession(const std::string& program,
                                  const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return TChildEnd::Failed;
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        return TChildEnd::Failed;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        return TChildEnd::Killed;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? TChildEnd::Completed : TChildEnd::Failed;
}
