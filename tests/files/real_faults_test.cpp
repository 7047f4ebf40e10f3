// Faults made real rather than injected: a full disk, an immutable file, a user without
// write access. They need root; .ci/steps/files-real-faults.sh runs them with
// ORVEL_REQUIRE_ROOT_TESTS=1, so that in CI a missing precondition fails instead of skipping.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "FilesTestSupport.h"
#include "files/Files.h"
#include "files/InOutError.h"

namespace {

bool Required() {
    return std::getenv("ORVEL_REQUIRE_ROOT_TESTS") != nullptr;
}

#define ORVEL_NEED(condition, why)                             \
    do {                                                       \
        if (!(condition)) {                                    \
            if (Required()) {                                  \
                FAIL() << "precondition missing: " << (why);   \
            }                                                  \
            GTEST_SKIP() << "precondition missing: " << (why); \
        }                                                      \
    } while (false)

const std::string kOldBaza = "OLD LINE\r\n";
const std::string kOldTypes(258, 'o');

Torvel LargeRegistry() {
    Torvel registry;
    for (int i = 0; i < 9000; ++i) {
        registry.Add("MODEL", "Red", "N" + std::to_string(i), "77", "2001", "Surname", "Name",
                     "Street " + std::string(100, 'x'));
    }
    return registry;
}

// The code of the EInOutError the save raised, 0 for none.
int SaveCode(const Torvel& registry) {
    try {
        TBaseFile base{kBaseFileName};
        TTypeFile types{kTypeFileName};
        SaveBaseFiles(base, types, registry);
    } catch (const EInOutError& error) {
        std::fprintf(stderr, "save failed: %s\n", error.what());
        return error.Code();
    }
    return 0;
}

void PutOldFiles() {
    WriteBytes(kBaseFileName, kOldBaza);
    WriteBytes(kTypeFileName, kOldTypes);
}

bool OnlyOldFilesIn(const std::filesystem::path& folder) {
    return FolderEntries(folder) == std::set<std::string>{"baza.txt", "typefile"} &&
           ReadBytes(folder / kBaseFileName) == kOldBaza &&
           ReadBytes(folder / kTypeFileName) == kOldTypes;
}

// What a child process found, as its exit status.
enum TChildResult { kAsExpected = 0, kSetupFailed, kWrongCode, kFilesChanged };

int RunChild(const std::function<int()> body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using TRealFaults = TWorkFolder;

TEST_F(TRealFaults, AFullDiskFailsTheSaveWithDiskFullAndKeepsTheOldFiles) {
    ORVEL_NEED(::geteuid() == 0, "root, to mount a small tmpfs");
    const Torvel registry = LargeRegistry();
    const std::filesystem::path mountPoint = Folder();
    const int result = RunChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0 ||
            ::chdir(mountPoint.c_str()) != 0) {
            std::perror("tmpfs");
            return kSetupFailed;
        }
        PutOldFiles();
        if (SaveCode(registry) != EInOutError::kDiskFull) {
            return kWrongCode;
        }
        return OnlyOldFilesIn(mountPoint) ? kAsExpected : kFilesChanged;
    });
    // A chroot or a container may not allow the mount; CI, where it must work, sets
    // ORVEL_REQUIRE_ROOT_TESTS and so fails here instead of skipping.
    ORVEL_NEED(result != kSetupFailed, "a tmpfs mounted in a private mount namespace");
    EXPECT_NE(result, kWrongCode) << "the save did not fail with 101 \"Disk full\"";
    EXPECT_NE(result, kFilesChanged) << "old files changed or a temporary file was left";
    EXPECT_EQ(result, kAsExpected);
}

bool SetImmutable(const char* path, bool on) {
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

TEST_F(TRealFaults, AnImmutableFileIsNotReplaced) {
    ORVEL_NEED(::geteuid() == 0, "root, to make a file immutable");
    PutOldFiles();
    ORVEL_NEED(SetImmutable(kBaseFileName, true), "a file system with the immutable flag");
    const int code = SaveCode(LargeRegistry());
    SetImmutable(kBaseFileName, false);
    EXPECT_EQ(code, EInOutError::kAccessDenied);
    EXPECT_TRUE(OnlyOldFilesIn(Folder()));
}

TEST_F(TRealFaults, AUserWithoutWriteAccessGetsAccessDenied) {
    ORVEL_NEED(::geteuid() == 0, "root, to run the save as another user");
    PutOldFiles();
    ASSERT_EQ(::chmod(Folder().c_str(), 0755), 0);
    const Torvel registry = LargeRegistry();
    const int result = RunChild([&] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            return kSetupFailed;
        }
        return SaveCode(registry) == EInOutError::kAccessDenied ? kAsExpected : kWrongCode;
    });
    EXPECT_EQ(result, kAsExpected);
    EXPECT_TRUE(OnlyOldFilesIn(Folder()));
}

}  // namespace
