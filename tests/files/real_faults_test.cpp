// Faults made real rather than injected: a full disk, an immutable file, a user without
// write access, files of other users in a folder shared through a group. They need root;
// .ci/steps/files-real-faults.sh runs them with ORVEL_REQUIRE_ROOT_TESTS=1, so that in CI a
// missing precondition fails instead of skipping.
#include <fcntl.h>
#include <grp.h>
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
#include <memory>
#include <string>
#include <vector>

#include "FilesTestSupport.h"
#include "files/Files.h"
#include "os/InOutError.h"

namespace {

bool Required() {
    // Only whether the variable is set counts: a value of 0 turns the requirement on as well.
    return std::getenv("ORVEL_REQUIRE_ROOT_TESTS") != nullptr;
}

// FAIL and GTEST_SKIP return from the function they stand in, so this belongs directly in a test
// body, not in a helper or a lambda, where only that would end. The do/while makes it one
// statement.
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

// Big enough to overflow the tmpfs of the full disk test: the values of an entry come to at least
// 134 characters, 107 of them the address, and 9000 * 134 = 1,206,000 is more than the 1,048,576
// bytes of size=1m.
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
        // In a child process only the exit status reaches the parent, so the message has to go to
        // stderr to be seen.
        std::fprintf(stderr, "save failed: %s\n", error.what());
        return error.Code();
    }
    return 0;
}

void PutOldFiles() {
    WriteBytes(kBaseFileName, kOldBaza);
    WriteBytes(kTypeFileName, kOldTypes);
}

// The folder must hold exactly these two names, so a leftover temporary file fails the check just
// as changed contents do.
bool OnlyOldFilesIn(const std::filesystem::path& folder) {
    return FolderEntries(folder) == std::set<std::string>{"baza.txt", "typefile"} &&
           ReadBytes(folder / kBaseFileName) == kOldBaza &&
           ReadBytes(folder / kTypeFileName) == kOldTypes;
}

// What a child process found, as its exit status.
enum TChildResult { kAsExpected = 0, kSetupFailed, kWrongCode, kFilesChanged };

// Runs the body in a forked child, so that mounts, a changed user or a changed working directory
// end with it. The result travels as an exit status, which keeps only 8 bits: the body must return
// 0 to 255. A gtest expectation that fails inside the body is not seen by the parent. Leaving
// through _exit keeps the child from going on with the test run or flushing output buffered by the
// parent.
int RunChild(const std::function<int()> body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal gives -1, which is none of the TChildResult values.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using TRealFaults = TWorkFolder;

TEST_F(TRealFaults, AFullDiskFailsTheSaveWithDiskFullAndKeepsTheOldFiles) {
    ORVEL_NEED(::geteuid() == 0, "root, to mount a small tmpfs");
    const Torvel registry = LargeRegistry();
    const std::filesystem::path mountPoint = Folder();
    const int result = RunChild([&] {
        // The order matters: the child gets its own mount namespace, then makes the mounts private
        // so that the tmpfs does not spread to the rest of the system, and only then mounts. The
        // chdir comes last because the working directory would otherwise still be the folder
        // underneath the mount.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0 ||
            ::chdir(mountPoint.c_str()) != 0) {
            std::perror("tmpfs");
            return kSetupFailed;
        }
        // The fresh tmpfs is empty and seen by the child alone, so the old files are both written
        // and checked in here.
        PutOldFiles();
        if (SaveCode(registry) != EInOutError::kDiskFull) {
            return kWrongCode;
        }
        return OnlyOldFilesIn(mountPoint) ? kAsExpected : kFilesChanged;
    });
    // A chroot or a container may not allow the mount; CI, where it must work, sets
    // ORVEL_REQUIRE_ROOT_TESTS and so fails here instead of skipping.
    ORVEL_NEED(result != kSetupFailed, "a tmpfs mounted in a private mount namespace");
    // The first two checks only name the cause; the last one also catches a child that was killed.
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
    // The current flags are read first so that the other flags of the file survive. If that fails,
    // the && below skips the write, and flags that were never read are not stored.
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
    // Cleared before anything is checked: even root cannot delete an immutable file, so the folder
    // could not be removed afterwards.
    SetImmutable(kBaseFileName, false);
    EXPECT_EQ(code, EInOutError::kAccessDenied);
    EXPECT_TRUE(OnlyOldFilesIn(Folder()));
}

TEST_F(TRealFaults, AUserWithoutWriteAccessGetsAccessDenied) {
    ORVEL_NEED(::geteuid() == 0, "root, to run the save as another user");
    PutOldFiles();
    // Others may enter the folder and read it, but not create or rename files in it.
    ASSERT_EQ(::chmod(Folder().c_str(), 0755), 0);
    const Torvel registry = LargeRegistry();
    const int result = RunChild([&] {
        // The group goes first, since after setuid the process no longer has the right to change
        // it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            return kSetupFailed;
        }
        return SaveCode(registry) == EInOutError::kAccessDenied ? kAsExpected : kWrongCode;
    });
    EXPECT_EQ(result, kAsExpected);
    EXPECT_TRUE(OnlyOldFilesIn(Folder()));
}

// Owners made up for the tests: clerks A and B of the group "office", and an outsider.
constexpr uid_t kClerkA = 4301;
constexpr uid_t kClerkB = 4302;
constexpr uid_t kOutsider = 4303;
constexpr gid_t kOffice = 4400;

struct TOwner {
    uid_t user;
    gid_t group;
    mode_t mode;
};

TOwner OwnerOf(const char* path) {
    struct stat info {};
    EXPECT_EQ(::stat(path, &info), 0) << path;
    // The mask drops the file type bits: 0100664 of a regular file becomes 0664, comparable with
    // the modes given to chmod.
    return {info.st_uid, info.st_gid, info.st_mode & 07777};
}

void ExpectOwner(const char* path, TOwner expected) {
    const TOwner owner = OwnerOf(path);
    EXPECT_EQ(owner.user, expected.user) << path;
    EXPECT_EQ(owner.group, expected.group) << path;
    EXPECT_EQ(owner.mode, expected.mode) << path;
}

// Gives the two data files to clerk A and the office, as A's Save would have left them.
void GiveFilesToClerkA() {
    PutOldFiles();
    for (const char* name : {kBaseFileName, kTypeFileName}) {
        ASSERT_EQ(::chown(name, kClerkA, kOffice), 0);
        // An explicit chmod gives exactly this mode, whatever the umask was when the files were
        // created.
        ASSERT_EQ(::chmod(name, 0664), 0);
    }
}

// Runs the body as `user`, with `user` as its own group and `groups` besides, as a login of
// that user would.
int RunAs(uid_t user, std::vector<gid_t> groups, const std::function<int()>& body) {
    return RunChild([&] {
        // The user is changed last because the two calls before it need root's rights. setgroups
        // replaces the groups inherited from root, so that access depends on the listed ones
        // alone.
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(user, user, user) != 0 ||
            ::setresuid(user, user, user) != 0) {
            // The cast gives both returns of the lambda the same type, which its deduced return
            // type requires.
            return static_cast<int>(kSetupFailed);
        }
        return body();
    });
}

int OpenCode() {
    try {
        TBaseFile base{kBaseFileName};
        TTypeFile types;
        std::unique_ptr<Torvel> registry;
        OpenRegister(base, types, registry);
    } catch (const EInOutError& error) {
        std::fprintf(stderr, "open failed: %s\n", error.what());
        return error.Code();
    }
    return 0;
}

TEST_F(TRealFaults, ASaveByRootKeepsOwnerGroupAndMode) {
    ORVEL_NEED(::geteuid() == 0, "root, to give files to another user");
    GiveFilesToClerkA();
    // The two files get different modes, so the test shows that each keeps its own.
    ASSERT_EQ(::chmod(kTypeFileName, 0640), 0);
    EXPECT_EQ(SaveCode(LargeRegistry()), 0);
    ExpectOwner(kBaseFileName, {kClerkA, kOffice, 0664});
    ExpectOwner(kTypeFileName, {kClerkA, kOffice, 0640});
}

TEST_F(TRealFaults, AClerkOfTheGroupKeepsTheGroupAndTheOtherClerkOpensTheFilesAgain) {
    ORVEL_NEED(::geteuid() == 0, "root, to save as other users");
    // The clerks do not own the folder, so they need write access to it to put new files in place
    // of the old.
    ASSERT_EQ(::chmod(Folder().c_str(), 0777), 0);
    GiveFilesToClerkA();
    const Torvel registry = LargeRegistry();
    EXPECT_EQ(RunAs(kClerkB, {kClerkB, kOffice}, [&] { return SaveCode(registry); }), 0);
    // The owner becomes B, as only root can give a file to another user. The group stays the
    // office because B belongs to it, though B's primary group is his own.
    ExpectOwner(kBaseFileName, {kClerkB, kOffice, 0664});
    ExpectOwner(kTypeFileName, {kClerkB, kOffice, 0664});
    // A no longer owns the files and reaches them through the group's rights.
    EXPECT_EQ(RunAs(kClerkA, {kClerkA, kOffice}, [] { return OpenCode(); }), 0);
}

TEST_F(TRealFaults, AUserOutsideTheGroupSavesFilesOfHisOwn) {
    ORVEL_NEED(::geteuid() == 0, "root, to save as another user");
    ASSERT_EQ(::chmod(Folder().c_str(), 0777), 0);
    GiveFilesToClerkA();
    // The outsider is neither owner nor in the group, so the bits for others must let him at the
    // files.
    ASSERT_EQ(::chmod(kBaseFileName, 0666), 0);
    ASSERT_EQ(::chmod(kTypeFileName, 0666), 0);
    const Torvel registry = LargeRegistry();
    EXPECT_EQ(RunAs(kOutsider, {kOutsider}, [&] { return SaveCode(registry); }), 0);
    // A user can give a file only to a group he belongs to, so the office is lost and his own
    // group takes its place, while the mode stays.
    ExpectOwner(kBaseFileName, {kOutsider, kOutsider, 0666});
    ExpectOwner(kTypeFileName, {kOutsider, kOutsider, 0666});
}

}  // namespace
