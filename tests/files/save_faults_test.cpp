/*
 * Checks that a save of the two data files either completes or leaves the folder as it was,
 * whichever system call fails. A dry run records the calls of a good save in a log; the tests then
 * repeat the save with a chosen log index as the call to fail, and compare the error, the bytes
 * and the folder's entries. The fixture lays down the starting files and routes the save's system
 * calls through the given object. The old files have to be laid down again between a dry run and a
 * failing run, since a successful save replaces them.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include "FilesTestSupport.h"
#include "files/Files.h"
#include "os/InOutError.h"
#include "os/SysCalls.h"

namespace {

// Real system calls, except that call number `failAt` (counting every call) fails with the
// errno its kind is given below. The files are written on threads of their own, at once.
class TFaultyCalls : public TSysCalls {
public:
    // -1 makes no call fail, because the count starts at 0 and only goes up; the log then lists
    // the calls of a good save.
    explicit TFaultyCalls(int failAt) : failAt_(failAt) {}

    // This path neither counts the call nor looks at failAt, so once it is used a log index and a
    // call number no longer agree.
    int exchangeErrno = 0;  // when set, every Exchange fails with it
    std::vector<std::string> log;

    int Open(const char* p, int f, mode_t m) override {
        return Fails("open", EMFILE) ? -1 : TSysCalls::Open(p, f, m);
    }
    ssize_t Write(int fd, const void* b, std::size_t n) override {
        return Fails("write", ENOSPC) ? -1 : TSysCalls::Write(fd, b, n);
    }
    int Fsync(int fd) override { return Fails("fsync", EIO) ? -1 : TSysCalls::Fsync(fd); }
    int Close(int fd) override {
        // A failing close still releases the descriptor, as on Linux.
        const int result = TSysCalls::Close(fd);
        // Fails comes after the real close, so the errno it sets is the one the caller reads.
        return Fails("close", EIO) ? -1 : result;
    }
    int Lstat(const char* p, struct stat* s) override {
        return Fails("lstat", EIO) ? -1 : TSysCalls::Lstat(p, s);
    }
    int Access(const char* p, int m) override {
        return Fails("access", EACCES) ? -1 : TSysCalls::Access(p, m);
    }
    int Fchmod(int fd, mode_t m) override {
        return Fails("fchmod", EPERM) ? -1 : TSysCalls::Fchmod(fd, m);
    }
    int Unlink(const char* p) override { return Fails("unlink", EIO) ? -1 : TSysCalls::Unlink(p); }
    int Rename(const char* a, const char* b) override {
        return Fails("rename", EIO) ? -1 : TSysCalls::Rename(a, b);
    }
    int Exchange(const char* a, const char* b) override {
        if (exchangeErrno != 0) {
            log.emplace_back("exchange");
            errno = exchangeErrno;
            return -1;
        }
        return Fails("exchange", EIO) ? -1 : TSysCalls::Exchange(a, b);
    }

private:
    // Logs the call before comparing, so a call's log index is its number: failAt 3 fails log[3].
    // The lock guards the log and the counter only; the real call runs after it is released, and
    // errno belongs to the calling thread.
    bool Fails(const char* call, int err) {
        const std::lock_guard lock(mutex_);
        log.emplace_back(call);
        if (calls_++ != failAt_) {
            return false;
        }
        errno = err;
        return true;
    }
    std::mutex mutex_;
    int failAt_;
    int calls_ = 0;
};

struct Expected {
    int code;
    std::string message;
};

// Maps a call's name to the error its errno must become; EPERM from fchmod and EACCES from access
// both end as the same denial.
Expected ExpectedFor(const std::string& call) {
    if (call == "open") {
        return {EInOutError::kTooManyOpenFiles, "Too many open files"};
    }
    if (call == "write") {
        return {EInOutError::kDiskFull, "Disk full"};
    }
    if (call == "access" || call == "fchmod") {
        return {EInOutError::kAccessDenied, "File access denied"};
    }
    return {EIO, "I/O error 5"};  // EIO, which is 5 on Linux, is no access denial
}

// Big enough that each file takes several writes.
Torvel LargeRegistry() {
    Torvel registry;
    // The addresses alone come to 9000 * 107 = 963000 bytes.
    const std::string address = "Street " + std::string(100, 'x');
    for (int i = 0; i < 9000; ++i) {
        registry.Add("MODEL", "Red", "N" + std::to_string(i), "77", "2001", "Surname", "Name",
                     address);
    }
    return registry;
}

const std::string kOldBaza = "OLD LINE\r\n";
const std::string kOldTypes(258, 'o');

class TSaveFolder : public TWorkFolder {
protected:
    bool OldFilesExist() const { return oldFiles_; }

    // Removing both names first gives the case without old files its empty start, and drops what
    // an earlier save in the same test wrote.
    void PutOldFiles() {
        std::filesystem::remove(kBaseFileName);
        std::filesystem::remove(kTypeFileName);
        if (OldFilesExist()) {
            WriteBytes(kBaseFileName, kOldBaza);
            WriteBytes(kTypeFileName, kOldTypes);
        }
    }

    // Comparing the full list of entries also catches a temporary file left behind, which reading
    // the two files would miss.
    void ExpectOldFilesOnly() {
        if (OldFilesExist()) {
            EXPECT_EQ(FolderEntries(Folder()), (std::set<std::string>{"baza.txt", "typefile"}));
            EXPECT_EQ(ReadBytes(kBaseFileName), kOldBaza);
            EXPECT_EQ(ReadBytes(kTypeFileName), kOldTypes);
        } else {
            EXPECT_EQ(FolderEntries(Folder()), std::set<std::string>{});
        }
    }

    void Save(TSysCalls& calls) {
        // Declared first, so the override is still in force when the two file objects are
        // destroyed.
        TSysCallsOverride use(calls);
        TBaseFile base{kBaseFileName};
        TTypeFile types{kTypeFileName};
        SaveBaseFiles(base, types, registry_);
    }

    std::string NewBaza() {
        Save(*std::make_unique<TSysCalls>());
        return ReadBytes(kBaseFileName);
    }

    const Torvel registry_ = LargeRegistry();
    bool oldFiles_ = true;
};

// Every failure test runs over old files and where there were none before.
class TSaveFaults : public TSaveFolder, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        TSaveFolder::SetUp();
        oldFiles_ = GetParam();
    }
};

using TSaveCleanup = TSaveFolder;

TEST_P(TSaveFaults, AFailureAtAnyStepLeavesTheOldFilesAndNoTemporaryFile) {
    PutOldFiles();
    TFaultyCalls dryRun(-1);
    Save(dryRun);
    const std::vector<std::string> steps = dryRun.log;
    const std::string newBaza = ReadBytes(kBaseFileName);
    const std::string newTypes = ReadBytes(kTypeFileName);
    ASSERT_GE(std::count(steps.begin(), steps.end(), "write"), 5);
    ASSERT_GE(std::count(steps.begin(), steps.end(), "fsync"), 4);  // two files, two folders

    // After the last folder sync the files are saved; what follows only tidies up.
    const auto saved = static_cast<std::size_t>(
        std::find(steps.rbegin(), steps.rend(), "close").base() - steps.begin());
    // The reverse search's base() points one past the last close, so that close itself must still
    // fail the save: with the last close at index 20, saved is 21, and only calls from 21 on may
    // fail without an error.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("failing call " + std::to_string(i) + ": " + steps[i]);
        PutOldFiles();
        TFaultyCalls calls(static_cast<int>(i));
        if (i >= saved) {
            Save(calls);
            // The folder's entries are not compared here, as a failed unlink can leave a temporary
            // file.
            EXPECT_EQ(ReadBytes(kBaseFileName), newBaza);
            EXPECT_EQ(ReadBytes(kTypeFileName), newTypes);
            continue;
        }
        try {
            Save(calls);
            ADD_FAILURE() << "the save reported success";
        } catch (const EInOutError& error) {
            const Expected expected = ExpectedFor(steps[i]);
            EXPECT_EQ(error.Code(), expected.code);
            EXPECT_EQ(std::string(error.what()), expected.message);
        }
        ExpectOldFilesOnly();
    }
}

TEST_F(TSaveCleanup, ATemporaryFileLeftByAFailedCleanupGoesWithTheNextSave) {
    PutOldFiles();
    TFaultyCalls dryRun(-1);
    Save(dryRun);
    ASSERT_EQ(dryRun.log.back(), "unlink");
    PutOldFiles();
    // The log's last index is its size less one, so this picks the final unlink: 30 calls give 29.
    TFaultyCalls lastUnlinkFails(static_cast<int>(dryRun.log.size()) - 1);
    Save(lastUnlinkFails);
    EXPECT_EQ(FolderEntries(Folder()),
              (std::set<std::string>{".typefile.saving", "baza.txt", "typefile"}));
    NewBaza();
    EXPECT_EQ(FolderEntries(Folder()), (std::set<std::string>{"baza.txt", "typefile"}));
}

TEST_P(TSaveFaults, AFileSystemThatCannotSwapNamesStillSaves) {
    PutOldFiles();
    const std::string newBaza = NewBaza();
    PutOldFiles();
    TFaultyCalls calls(-1);
    // Linux gives EINVAL for a rename flag the file system does not support, so the save cannot
    // count on swapping names here.
    calls.exchangeErrno = EINVAL;
    Save(calls);
    EXPECT_EQ(ReadBytes(kBaseFileName), newBaza);
    EXPECT_EQ(FolderEntries(Folder()), (std::set<std::string>{"baza.txt", "typefile"}));
}

TEST_F(TSaveCleanup, AnUndoneSwapIsMadeDurable) {
    PutOldFiles();
    TFaultyCalls dryRun(-1);
    Save(dryRun);
    // By the second swap the first has already happened and has to be undone. This needs both old
    // files, which this fixture has by default.
    const auto second = std::find(std::find(dryRun.log.begin(), dryRun.log.end(), "exchange") + 1,
                                  dryRun.log.end(), "exchange");
    ASSERT_NE(second, dryRun.log.end());
    const auto failAt = second - dryRun.log.begin();

    PutOldFiles();
    TFaultyCalls calls(static_cast<int>(failAt));
    EXPECT_THROW(Save(calls), EInOutError);
    ExpectOldFilesOnly();
    // The failed swap of "baza.txt", the swap that puts the old "typefile" back, then the
    // folder written to the disk.
    const std::vector<std::string> undo(calls.log.begin() + failAt, calls.log.end());
    const std::vector<std::string> expected{"exchange", "exchange", "open", "fsync", "close"};
    // The log from failAt on begins with the failed call itself; calls after the fifth are left
    // open.
    ASSERT_GE(undo.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(undo.begin(), undo.begin() + 5), expected);
}

INSTANTIATE_TEST_SUITE_P(Files, TSaveFaults, ::testing::Bool(), [](const auto& info) {
    // These become part of the test names, where googletest allows only letters, digits and
    // underscores.
    return std::string(info.param ? "over_old_files" : "no_old_files");
});

}  // namespace
