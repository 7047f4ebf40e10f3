/*
 * Checks which code and message a failed file operation gives the user, and what saving, loading
 * and discarding leave on disk when paths or devices misbehave. Import and Save wrap the real
 * calls, and CodeOf turns what they raise into a number to compare. The tests on TFileErrors use
 * names relative to the current folder, which is expected to be the fixture's folder. Troubles
 * that a path cannot cause are made in two other ways: a child process uses up its descriptors,
 * and a replacement for the system calls makes reads fail.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "FilesTestSupport.h"
#include "files/Files.h"
#include "os/FileDiscard.h"
#include "os/InOutError.h"
#include "os/OsError.h"
#include "os/SysCalls.h"

namespace {

struct ErrnoCase {
    int err;
    int code;
    const char* message;
};

// Listed errno values fold into a few codes, and the others keep their own number. The two ranges
// overlap: EIO is 5, like kAccessDenied, and 100 and 101 are also kReadBeyondEndOfFile and
// kDiskFull. The code alone therefore does not tell the cases apart, which is why the message is
// compared too.
TEST(Files, ErrnoBecomesTheCodeAndMessageTheUserSees) {
    const ErrnoCase cases[] = {
        {ENOENT, EInOutError::kFileNotFound, "File not found"},
        {ENOTDIR, EInOutError::kInvalidFilename, "Invalid filename"},
        {ENAMETOOLONG, EInOutError::kInvalidFilename, "Invalid filename"},
        {ELOOP, EInOutError::kInvalidFilename, "Invalid filename"},
        {EMFILE, EInOutError::kTooManyOpenFiles, "Too many open files"},
        {ENFILE, EInOutError::kTooManyOpenFiles, "Too many open files"},
        {EACCES, EInOutError::kAccessDenied, "File access denied"},
        {EPERM, EInOutError::kAccessDenied, "File access denied"},
        {EROFS, EInOutError::kAccessDenied, "File access denied"},
        {EISDIR, EInOutError::kAccessDenied, "File access denied"},
        {ENXIO, EInOutError::kAccessDenied, "File access denied"},
        {ENOSPC, EInOutError::kDiskFull, "Disk full"},
        {EDQUOT, EInOutError::kDiskFull, "Disk full"},
        {EIO, 5, "I/O error 5"},
        {EBUSY, 16, "I/O error 16"},
        {ENETDOWN, 100, "I/O error 100"},
        {ENETUNREACH, 101, "I/O error 101"},
    };
    for (const ErrnoCase& c : cases) {
        const EInOutError error = OsError(c.err, "baza.txt");
        EXPECT_EQ(error.Code(), c.code) << "errno " << c.err;
        EXPECT_EQ(std::string(error.what()), c.message) << "errno " << c.err;
    }
}

// The numbers and messages are what the user reads in the error box.
TEST(Files, EveryNamedCodeHasItsNumberAndMessage) {
    // The numbers are written out here because a comparison with the enumerators, as in the test
    // above, would still pass after a renumbering.
    const struct {
        EInOutError::TCode code;
        int number;
        const char* message;
    } cases[] = {
        {EInOutError::kFileNotFound, 2, "File not found"},
        {EInOutError::kInvalidFilename, 3, "Invalid filename"},
        {EInOutError::kTooManyOpenFiles, 4, "Too many open files"},
        {EInOutError::kAccessDenied, 5, "File access denied"},
        {EInOutError::kReadBeyondEndOfFile, 100, "Read beyond end of file"},
        {EInOutError::kDiskFull, 101, "Disk full"},
    };
    for (const auto& c : cases) {
        const EInOutError error(c.code);
        EXPECT_EQ(error.Code(), c.number) << c.message;
        EXPECT_EQ(std::string(error.what()), c.message);
    }
    EXPECT_EQ(std::string(EInOutError::Unlisted(32).what()), "I/O error 32");
}

using TFileErrors = TWorkFolder;

// The second file is always the usual one in the current folder, so a failure under test comes
// from the name passed in, unless a test has prepared the other file.
void Import(const std::string& baza) {
    TBaseFile base{baza};
    TTypeFile types{kTypeFileName};
    ImportBaseFile(base, types);
}

void Save(const std::string& baza, const Torvel& registry) {
    TBaseFile base{baza};
    TTypeFile types{kTypeFileName};
    SaveBaseFiles(base, types, registry);
}

// The smallest register whose saved line is easy to recognise: "NEW", six empty values and
// "Entry", joined by seven blanks. The capital letter in "Entry" comes from the register's rules.
Torvel OneEntry() {
    Torvel registry;
    registry.Add("NEW", "", "", "", "", "", "", "entry");
    return registry;
}

// The system reports ENOENT both for a missing file and for a missing folder on the way to it, yet
// the user must see different codes. The errno alone is not enough for that; the folder has to be
// considered as well.
TEST_F(TFileErrors, MissingFileAndMissingFolder) {
    EXPECT_EQ(CodeOf([] { Import("baza.txt"); }), EInOutError::kFileNotFound);
    EXPECT_EQ(CodeOf([] { Import("nofolder/baza.txt"); }), EInOutError::kInvalidFilename);
    EXPECT_EQ(CodeOf([] { Save("nofolder/baza.txt", OneEntry()); }), EInOutError::kInvalidFilename);
    // An ordinary file used as a folder gives ENOTDIR, another road to the same code.
    WriteBytes("plain", "x");
    EXPECT_EQ(CodeOf([] { Import("plain/baza.txt"); }), EInOutError::kInvalidFilename);
    EXPECT_EQ(CodeOf([] {
                  TTypeFile types{"nofolder/typefile"};
                  std::unique_ptr<Torvel> registry;
                  LoadTypeFile(types, registry);
              }),
              EInOutError::kInvalidFilename);
}

TEST_F(TFileErrors, WorkingFolderRemovedMeanwhileIsAMissingFolder) {
    const auto inside = Folder() / "gone";
    std::filesystem::create_directory(inside);
    // The process has to be inside the folder before it is removed; Linux allows that, and
    // afterwards no file can be created under a relative name.
    std::filesystem::current_path(inside);
    std::filesystem::remove(inside);
    EXPECT_EQ(CodeOf([] {
                  TTypeFile types;
                  OpenTypeFile(types);
              }),
              EInOutError::kInvalidFilename);
    // Goes back to a folder that exists, since relative names cannot be resolved from a removed
    // one.
    std::filesystem::current_path(Folder());
}

TEST_F(TFileErrors, AFolderWhereAFileShouldBeIsRefused) {
    std::filesystem::create_directory(kBaseFileName);
    EXPECT_EQ(CodeOf([] { Import(kBaseFileName); }), EInOutError::kAccessDenied);
    EXPECT_EQ(CodeOf([] { Save(kBaseFileName, OneEntry()); }), EInOutError::kAccessDenied);
    // Clears the first obstacle, so that the refusals below can come only from the folder in place
    // of the other file.
    std::filesystem::remove(kBaseFileName);

    std::filesystem::create_directory(kTypeFileName);
    EXPECT_EQ(CodeOf([] {
                  TTypeFile types;
                  OpenTypeFile(types);
              }),
              EInOutError::kAccessDenied);
    EXPECT_EQ(CodeOf([] { Save(kBaseFileName, OneEntry()); }), EInOutError::kAccessDenied);
    // The save failed because of the second file, so the first must not appear either: both are
    // replaced or neither is.
    EXPECT_FALSE(std::filesystem::exists(kBaseFileName));
}

TEST_F(TFileErrors, ADeviceIsNoTargetForASave) {
    // The link leads to a device that would accept any write, so a save without a check of the
    // target would seem to succeed and lose the data.
    std::filesystem::create_symlink("/dev/null", kBaseFileName);
    EXPECT_EQ(CodeOf([] { Save(kBaseFileName, OneEntry()); }), EInOutError::kAccessDenied);
    EXPECT_TRUE(std::filesystem::is_symlink(kBaseFileName));
}

// Runs the action in a child process, so that what it does to the process's limits stays
// there; returns the code of the EInOutError it raised, 0 for none.
int CodeInChild(const std::function<void()>& action) {
    const pid_t child = ::fork();
    // The child leaves through _exit, so no exit handlers or destructors copied from the test
    // program run in it. An exit status carries eight bits, so only codes from 0 to 255 come
    // through whole.
    if (child == 0) {
        ::_exit(CodeOf(action));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that was killed by a signal has no code; -1 cannot be mistaken for one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(TFileErrors, TooManyOpenFiles) {
    WriteBytes(kBaseFileName, "a b c\r\n");
    // An import that works and one that fails first: the sanitizers' first check of each
    // object's type needs a free descriptor, and the child has none.
    Import(kBaseFileName);
    EXPECT_EQ(CodeOf([] { Import("missing.txt"); }), EInOutError::kFileNotFound);
    EXPECT_EQ(CodeInChild([] {
                  // Lowers the limit first, so that the loop below needs only a few opens before
                  // it fails with EMFILE. The descriptors are never closed, which leaves none for
                  // the import.
                  const rlimit few{16, 16};
                  ::setrlimit(RLIMIT_NOFILE, &few);
                  while (::open("/dev/null", O_RDONLY) >= 0) {
                  }
                  Import(kBaseFileName);
              }),
              EInOutError::kTooManyOpenFiles);
}

TEST_F(TFileErrors, SaveReplacesTheTargetOfASymbolicLink) {
    std::filesystem::create_directory("data");
    WriteBytes("data/real.txt", "old\r\n");
    std::filesystem::create_symlink("data/real.txt", kBaseFileName);
    Save(kBaseFileName, OneEntry());
    EXPECT_TRUE(std::filesystem::is_symlink(kBaseFileName));
    EXPECT_EQ(ReadBytes("data/real.txt"), "NEW       Entry\r\n");
    // The listing shows that no temporary file stays behind in the folder of the link's target.
    EXPECT_EQ(FolderEntries(Folder() / "data"), std::set<std::string>{"real.txt"});
}

// The two modes differ from each other and from 0644, which a new file gets under the common umask
// 022, so neither a swap nor a default would pass.
TEST_F(TFileErrors, SaveKeepsThePermissionBits) {
    WriteBytes(kBaseFileName, "old\r\n");
    WriteBytes(kTypeFileName, "");
    ::chmod(kBaseFileName, 0640);
    ::chmod(kTypeFileName, 0604);
    Save(kBaseFileName, OneEntry());
    struct stat info {};
    ASSERT_EQ(::stat(kBaseFileName, &info), 0);
    // The mask removes the file type, which st_mode holds together with the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    ASSERT_EQ(::stat(kTypeFileName, &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
}

TEST_F(TFileErrors, ALinkPlantedUnderTheTemporaryNameIsNotFollowed) {
    WriteBytes("victim", "keep me");
    // This is the name the save writes to before it replaces baza.txt. Opening it through the link
    // would overwrite "victim"; the listing below also shows that the link itself is gone.
    std::filesystem::create_symlink("victim", ".baza.txt.saving");
    Save(kBaseFileName, OneEntry());
    EXPECT_EQ(ReadBytes("victim"), "keep me");
    EXPECT_EQ(ReadBytes(kBaseFileName), "NEW       Entry\r\n");
    EXPECT_EQ(FolderEntries(Folder()), (std::set<std::string>{"baza.txt", "typefile", "victim"}));
}

// A discarded file loses its name at once; its bytes are freed, never cut, so another name of
// the same file keeps them whole. A link loses only itself, and a missing name is no error.
TEST_F(TFileErrors, ADiscardedFileLosesItsNameOnly) {
    WriteBytes("old", "old register");
    std::filesystem::create_hard_link("old", "other name");
    WriteBytes("target", "kept");
    std::filesystem::create_symlink("target", "link");
    // One name for each case: a file with a second hard link, a symbolic link, and a name that
    // does not exist.
    for (const char* name : {"old", "link", "missing"}) {
        DiscardFile(name);
    }
    EXPECT_EQ(FolderEntries(Folder()), (std::set<std::string>{"other name", "target"}));
    EXPECT_EQ(ReadBytes("other name"), "old register");
    EXPECT_EQ(ReadBytes("target"), "kept");
}

TEST_F(TFileErrors, ATemporaryFileLeftByACrashIsReplaced) {
    // Longer than the one record of 258 bytes to be saved, so leftover bytes would show in the
    // size checked below.
    WriteBytes(".typefile.saving", std::string(1000, 'c'));
    WriteBytes(".baza.txt.saving", "half a line");
    Save(kBaseFileName, OneEntry());
    EXPECT_EQ(FolderEntries(Folder()), (std::set<std::string>{"baza.txt", "typefile"}));
    EXPECT_EQ(ReadBytes(kTypeFileName).size(), 258u);
}

// Both names lead to one file, so both replacements would share one temporary name.
TEST_F(TFileErrors, ASaveThatCannotKeepBothFilesApartFailsAndChangesNothing) {
    WriteBytes(kBaseFileName, "old\r\n");
    std::filesystem::create_symlink(kBaseFileName, kTypeFileName);
    EXPECT_EQ(CodeOf([] { Save(kBaseFileName, OneEntry()); }), EInOutError::kAccessDenied);
    EXPECT_EQ(ReadBytes(kBaseFileName), "old\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(kTypeFileName));
    EXPECT_EQ(FolderEntries(Folder()), (std::set<std::string>{"baza.txt", "typefile"}));
}

}  // namespace

// Fails every read after the first few, as a disk that breaks in the middle of a file.
class TReadsBreakAfter : public TSysCalls {
public:
    explicit TReadsBreakAfter(int good) : good_(good) {}
    ssize_t Read(int fd, void* buffer, std::size_t size) override {
        // The count is tested before it is lowered: with 1, the first read goes through and the
        // second finds 0 and fails, as do those after it.
        if (good_-- <= 0) {
            errno = EIO;
            return -1;
        }
        return TSysCalls::Read(fd, buffer, size);
    }

private:
    int good_;
};

TEST_F(TFileErrors, AFailedLoadKeepsTheRegistryThatWasCurrent) {
    // The file holds 2,580,000 bytes; it must need more than one read, or the failure would never
    // be reached.
    WriteBytes(kTypeFileName, std::string(258 * 10000, '\0'));  // several read blocks
    std::unique_ptr<Torvel> registry = std::make_unique<Torvel>(OneEntry());
    TReadsBreakAfter calls(1);
    // Declared after the object it refers to, and so destroyed before it.
    TSysCallsOverride failing(calls);
    TTypeFile types{kTypeFileName};
    EXPECT_EQ(CodeOf([&] { LoadTypeFile(types, registry); }), EIO);
    ASSERT_TRUE(registry);
    // The entry from before the load is still there, so records already read when the failure came
    // must not reach the caller's register.
    EXPECT_EQ(registry->Count(), 1);
    EXPECT_EQ(registry->GetModel(0), "NEW");
}
