// What an office does to the data files besides this program: links between the two names,
// named pipes, a second copy of the program, another program changing "baza.txt".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "FilesTestSupport.h"
#include "files/Files.h"
#include "files/RegisterLock.h"
#include "os/FileIdentity.h"
#include "os/InOutError.h"

namespace {

using TSharedFolder = TWorkFolder;

const std::string kOldBaza = "VAZ RED A1 77 2008 IVANOV IVAN LENINA 5\r\n";

// The code of the EInOutError the action raised in a child process, 0 for none; a child
// still busy after a few seconds is ended and counts as hung (-1).
int CodeWithoutHanging(const std::function<void()>& action) {
    // Opening a named pipe can block until someone opens the other end, so the action runs in a
    // child that alarm can end. _exit skips the exit handlers and buffered output the child
    // inherited from the test program.
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(5);
        ::_exit(CodeOf(action));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // SIGALRM ends the child without an exit status, which gives -1. An exit status holds eight
    // bits, so only codes from 0 to 255 arrive unchanged.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Torvel OneEntry() {
    Torvel registry;
    registry.Add("NEW", "", "", "", "", "", "", "entry");
    return registry;
}

void Save(const Torvel& registry) {
    TBaseFile base{kBaseFileName};
    TTypeFile types{kTypeFileName};
    SaveBaseFiles(base, types, registry);
}

void ImportOnly() {
    TBaseFile base{kBaseFileName};
    TTypeFile types{kTypeFileName};
    ImportBaseFile(base, types);
}

// lstat describes a symbolic link itself, not its target, so a link replaced by a regular file
// shows up as a new number even when the bytes read the same.
ino_t InodeOf(const char* name) {
    struct stat info {};
    EXPECT_EQ(::lstat(name, &info), 0) << name;
    return info.st_ino;
}

struct TLinkCase {
    const char* name;
    std::function<void()> make;
};

TEST_F(TSharedFolder, TwoNamesForOneFileAreRefusedBeforeAnythingIsEmptied) {
    const TLinkCase cases[] = {
        {"typefile a symbolic link to baza.txt",
         [] { std::filesystem::create_symlink(kBaseFileName, kTypeFileName); }},
        {"typefile a hard link to baza.txt",
         [] { std::filesystem::create_hard_link(kBaseFileName, kTypeFileName); }},
        {"both links to one file elsewhere",
         [] {
             std::filesystem::create_directory("shared");
             std::filesystem::rename(kBaseFileName, "shared/register");
             std::filesystem::create_symlink("shared/register", kBaseFileName);
             std::filesystem::create_hard_link("shared/register", kTypeFileName);
         }},
    };
    for (const TLinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("shared");
        std::filesystem::remove(kBaseFileName);
        std::filesystem::remove(kTypeFileName);
        WriteBytes(kBaseFileName, kOldBaza);
        c.make();
        // Taken once the links are made, as the state to keep: the inode shows that the name was
        // not replaced, the list that no extra file was left.
        const ino_t typesInode = InodeOf(kTypeFileName);
        const std::set<std::string> entries = FolderEntries(Folder());

        EXPECT_EQ(CodeOf([] { OpenWorkingRegister(); }), EInOutError::kAccessDenied);
        EXPECT_EQ(CodeOf([] { ImportOnly(); }), EInOutError::kAccessDenied);
        EXPECT_EQ(CodeOf([] { Save(OneEntry()); }), EInOutError::kAccessDenied);

        EXPECT_EQ(ReadBytes(kBaseFileName), kOldBaza);
        EXPECT_EQ(ReadBytes(kTypeFileName), kOldBaza);
        EXPECT_EQ(InodeOf(kTypeFileName), typesInode);
        EXPECT_EQ(FolderEntries(Folder()), entries);
    }
}

TEST_F(TSharedFolder, NamedPipesAreRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo(kTypeFileName, 0666), 0);
    WriteBytes(kBaseFileName, kOldBaza);
    EXPECT_EQ(CodeWithoutHanging([] { OpenWorkingRegister(); }), EInOutError::kAccessDenied);
    EXPECT_EQ(CodeWithoutHanging([] { ImportOnly(); }), EInOutError::kAccessDenied);
    // Loading the type file alone ends with code 5, unlike the calls that work on both files,
    // which end in an access denial.
    EXPECT_EQ(CodeWithoutHanging([] {
                  TTypeFile types{kTypeFileName};
                  std::unique_ptr<Torvel> registry;
                  LoadTypeFile(types, registry);
              }),
              5);
    EXPECT_EQ(CodeWithoutHanging([] { Save(OneEntry()); }), EInOutError::kAccessDenied);

    // With a reader at the other end the pipe opens, and is refused all the same.
    const int reader = ::open(kTypeFileName, O_RDONLY | O_NONBLOCK);
    // O_NONBLOCK lets the read end open at once although nobody writes; a plain open would block
    // the test itself.
    ASSERT_GE(reader, 0);
    EXPECT_EQ(CodeWithoutHanging([] { OpenWorkingRegister(); }), EInOutError::kAccessDenied);
    ::close(reader);
    EXPECT_EQ(ReadBytes(kBaseFileName), kOldBaza);

    std::filesystem::remove(kTypeFileName);
    std::filesystem::remove(kBaseFileName);
    ASSERT_EQ(::mkfifo(kBaseFileName, 0666), 0);
    EXPECT_EQ(CodeWithoutHanging([] { OpenWorkingRegister(); }), EInOutError::kAccessDenied);
    EXPECT_EQ(CodeWithoutHanging([] { Save(OneEntry()); }), EInOutError::kAccessDenied);
    // A save that moved a new file onto this name would have replaced the pipe with a regular
    // file.
    EXPECT_EQ(std::filesystem::status(kBaseFileName).type(), std::filesystem::file_type::fifo);
}

// Two copies of the program, A and B, load the register from one folder.
struct TCopy {
    TBaseFile base{kBaseFileName};
    TTypeFile types;
    std::unique_ptr<Torvel> registry;

    void Open() { OpenRegister(base, types, registry); }
    // Needs Open first: registry is null until then.
    void Save() { SaveBaseFiles(base, types, *registry); }
    // Open and Save must both leave base.seen describing the file as it now is; a stale value
    // would make a copy report its own save as a foreign change.
    bool FileChanged() const { return ChangedSince(base.name, base.seen); }
};

TEST_F(TSharedFolder, ASaveByAnotherCopyIsNoticedAndOwnSavesAreNot) {
    WriteBytes(kBaseFileName, kOldBaza);
    TCopy a;
    TCopy b;
    a.Open();
    b.Open();
    EXPECT_FALSE(a.FileChanged());
    b.registry->Add("GAZ", "", "", "", "", "", "", "new entry");
    b.Save();
    EXPECT_FALSE(b.FileChanged());
    EXPECT_TRUE(a.FileChanged());

    // The save goes ahead although the file has changed: asking the user is left to the caller. It
    // replaces b's two entries with a's one, so now b is the copy that is behind.
    a.Save();  // the user said Yes
    EXPECT_FALSE(a.FileChanged());
    EXPECT_TRUE(b.FileChanged());
    b.Open();
    EXPECT_FALSE(b.FileChanged());
}

TEST_F(TSharedFolder, AChangeInPlaceIsNoticedAndAVanishedFileIsNot) {
    WriteBytes(kBaseFileName, kOldBaza);
    TCopy a;
    a.Open();

    {  // an editor that writes into the same file, same size
        std::string edited = kOldBaza;
        edited[0] = 'W';
        // Without O_TRUNC or a rename the inode and the size stay the same, so the times have to
        // give the edit away.
        const int fd = ::open(kBaseFileName, O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, edited.data(), edited.size(), 0),
                  static_cast<ssize_t>(edited.size()));
        // The write could fall within the same clock tick as the load, so the modification time is
        // set to the second after the one seen, 100 becoming 101; UTIME_OMIT leaves the access
        // time alone.
        const timespec later[2] = {{0, UTIME_OMIT}, {a.base.seen->modified.tv_sec + 1, 0}};
        ASSERT_EQ(::futimens(fd, later), 0);
        ::close(fd);
    }
    EXPECT_TRUE(a.FileChanged());

    std::filesystem::remove(kBaseFileName);
    // A missing file holds no foreign changes to lose, so it counts as unchanged, and the save
    // below makes it again.
    EXPECT_FALSE(a.FileChanged());
    a.Save();
    EXPECT_FALSE(a.FileChanged());
    // The text comes from a's memory, so it has the V and not the edited W, in the letter case the
    // register keeps.
    EXPECT_EQ(ReadBytes(kBaseFileName), "VAZ Red A1 77 2008 Ivanov Ivan Lenina 5\r\n");
}

// A child process that takes the lock for "baza.txt" and tells how that went.
enum TLockResult { kTaken = 10, kHeldElsewhere, kTakenButNotHeld };

// Take says whether another process has the lock, Held whether this one really does, hence three
// results. They begin at 10, clear of the usual 0 and 1. _exit skips the lock's destructor, so the
// lock ends with the process.
int TakeLockInChild() {
    const pid_t child = ::fork();
    if (child == 0) {
        TRegisterLock lock;
        ::_exit(!lock.Take(kBaseFileName) ? kHeldElsewhere
                : lock.Held()             ? kTaken
                                          : kTakenButNotHeld);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(TSharedFolder, TheLockOfAKilledCopyIsFree) {
    WriteBytes(kBaseFileName, kOldBaza);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        TRegisterLock lock;
        const char taken = lock.Take(kBaseFileName) && lock.Held() ? 'y' : 'n';
        (void)!::write(ready[1], &taken, 1);
        for (;;) {
            ::pause();
        }
    }
    ::close(ready[1]);
    // The read waits until the holder has tried for the lock, so no sleep is needed. With the
    // parent's write end closed, a holder that died early would give end of file, 0, instead of
    // blocking the read.
    char taken = 0;
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(taken, 'y');

    EXPECT_EQ(TakeLockInChild(), kHeldElsewhere);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // SIGKILL runs no destructor and waitpid returns once the holder has ended, so it is the
    // system that freed the lock.
    EXPECT_EQ(TakeLockInChild(), kTaken);
}

TEST_F(TSharedFolder, ACopyTakesItsOwnLockAgainAndReleasesIt) {
    TRegisterLock lock;
    EXPECT_TRUE(lock.Take(kBaseFileName));
    EXPECT_TRUE(lock.Held());
    EXPECT_TRUE(lock.Take(kBaseFileName));
    EXPECT_EQ(TakeLockInChild(), kHeldElsewhere);
    // One Release undoes both takes; they are not counted.
    lock.Release();
    EXPECT_FALSE(lock.Held());
    EXPECT_EQ(TakeLockInChild(), kTaken);
    // The lock file stays after the release, and Take made no "baza.txt" although there was none.
    EXPECT_EQ(FolderEntries(Folder()), std::set<std::string>{".baza.txt.lock"});
}

TEST_F(TSharedFolder, TheLockOfALinkedRegisterLiesBesideTheRealFile) {
    std::filesystem::create_directory("shared");
    WriteBytes("shared/baza.txt", kOldBaza);
    std::filesystem::create_symlink("shared/baza.txt", kBaseFileName);
    TRegisterLock lock;
    EXPECT_TRUE(lock.Take(kBaseFileName));
    EXPECT_TRUE(std::filesystem::exists("shared/.baza.txt.lock"));
    // From here the child's "baza.txt" is the real file, and it meets the lock taken through the
    // link.
    std::filesystem::current_path("shared");
    EXPECT_EQ(TakeLockInChild(), kHeldElsewhere);
}

TEST_F(TSharedFolder, AFolderWithoutALockFileWarnsOfNobody) {
    // A lock file name taken by a folder stands for any lock file that cannot be opened.
    std::filesystem::create_directory(".baza.txt.lock");
    TRegisterLock lock;
    // With no usable lock file Take still lets the caller go on, and Held tells that nothing is
    // locked.
    EXPECT_TRUE(lock.Take(kBaseFileName));
    EXPECT_FALSE(lock.Held());
}

}  // namespace
