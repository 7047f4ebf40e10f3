// Saves on a real exFAT file system through FUSE, which has neither second names for a file
// nor the swap of two names: every Save keeps its copy, by renaming, and the journal works.
// The image is made and mounted on a loop device of the test's own; where the machine gives
// no loop device or no FUSE (no root, no /dev/fuse, a container without them), the test is
// skipped with the reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "document/RegisterDocument.h"
#include "files/Backups.h"
#include "files/DocumentQuestions.h"
#include "files/FilesTestSupport.h"
#include "files/JournalOnDisk.h"
#include "files/RegisterStore.h"

namespace {

namespace fs = std::filesystem;

// Saved first as the base file and kept as written[0], so the oldest copy can be compared with it
// byte for byte.
const std::string kThreeEntries =
    "VAZ White A1 77 2008 Alpha Ivan Lenina\r\n"
    "GAZ Blue B2 50 2007 Beta Petr Mira\r\n"
    "ZIL Red C3 71 2006 Gamma Oleg Tverskaya\r\n";

// Whatever a command prints, and its exit status.
struct TCommandResult {
    // Stays -1 when the pipe could not be opened, so a command that never started counts as failed
    // like one that ended with an error.
    int status = -1;
    std::string output;
};

TCommandResult RunCommand(const std::string& command) {
    TCommandResult result;
    // Error output is joined to the normal output, so the reason for a failure reaches the skip
    // message.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[256];
    // A line longer than 255 characters comes in several pieces, which the appending joins again.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        result.output += buffer;
    }
    result.status = ::pclose(pipe);
    return result;
}

// Says yes to every question and records each call in order, so the test can show that nothing
// else was asked or told.
class TQuietQuestions : public TDocumentQuestions {
public:
    bool LoadBesideAnotherCopy() override { return Told("another copy"), true; }
    bool ReplaceChangedFile() override { return Told("changed file"), true; }
    bool RestoreChanges(const TRestoreOffer&) override { return Told("restore"), true; }
    void JournalSetAside(const TJournalSetAside&) override { Told("set aside"); }
    void ChangesUnprotected(const TUnprotected& why) override { Told("unprotected " + why.reason); }
    void ChangedElsewhere(std::optional<std::int32_t>) override { Told("elsewhere"); }
    std::vector<std::string> told;

private:
    void Told(const std::string& what) { told.push_back(what); }
};

class ExFatTest : public TWorkFolder {
protected:
    void SetUp() override {
        TWorkFolder::SetUp();
        // A skip here or below returns from SetUp at once; the test body does not run, but
        // TearDown does and must cope with a half-made setup.
        if (::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0) {
            GTEST_SKIP() << "exFAT through FUSE needs root and /dev/fuse for its loop device";
        }
        fs::create_directory("mnt");
        mountPoint_ = (Folder() / "mnt").string();
        const std::string image = (Folder() / "exfat.img").string();
        // resize_file needs a file that exists, hence the empty one first; 16 << 20 makes it 16
        // MiB.
        fs::resize_file(fs::path(WriteEmpty(image)), 16 << 20);
        if (const auto made = RunCommand("mkfs.exfat " + image); made.status != 0) {
            GTEST_SKIP() << "mkfs.exfat: " << made.output;
        }
        const auto loop = RunCommand("losetup -f --show " + image);
        if (loop.status != 0) {
            GTEST_SKIP() << "no loop device: " << loop.output;
        }
        // losetup prints the device's name and a newline, which would split the mount command. The
        // name is kept before mounting, so TearDown frees the device even when the mount fails.
        loop_ = loop.output.substr(0, loop.output.find('\n'));
        if (const auto mounted = RunCommand("mount.exfat-fuse " + loop_ + " " + mountPoint_);
            mounted.status != 0) {
            GTEST_SKIP() << "mount.exfat-fuse: " << mounted.output;
        }
        mounted_ = true;
    }

    void TearDown() override {
        // Undone in the reverse order of SetUp: the file system lets go of the loop device before
        // that is detached. EXPECT lets the later steps run after a failure.
        if (mounted_) {
            EXPECT_EQ(RunCommand("umount " + mountPoint_).status, 0);
        }
        if (!loop_.empty()) {
            EXPECT_EQ(RunCommand("losetup -d " + loop_).status, 0);
        }
        TWorkFolder::TearDown();
    }

    static std::string WriteEmpty(const std::string& path) {
        WriteBytes(path, "");
        return path;
    }

    std::string mountPoint_;
    std::string loop_;
    bool mounted_ = false;
};

}  // namespace

TEST_F(ExFatTest, EverySaveKeepsItsCopyAndTheJournalProtectsTheChanges) {
    const std::string base = mountPoint_ + "/baza.txt";
    WriteBytes(base, kThreeEntries);
    TQuietQuestions questions;
    {
        TRegisterDocument document(questions, mountPoint_);
        Open(document);
        // written[n] holds the file's bytes after n Saves.
        std::vector<std::string> written{kThreeEntries};
        // Three entries become two, then one; each Delete must start a journal again after the
        // Save before it.
        for (int save = 0; save < 2; ++save) {
            document.Apply(TChange::Delete(1));
            EXPECT_TRUE(document.Protected());
            EXPECT_TRUE(fs::exists(JournalName(base)));
            ASSERT_TRUE(document.BeginSave());
            TNoProgress progress;
            TSavedFiles saved = document.SaveWork()(progress);
            EXPECT_EQ(saved.backupProblem, "");
            document.SaveCompleted(std::move(saved));
            written.push_back(ReadBytes(base));
        }
        EXPECT_EQ(document.Count(), 1);
        const std::vector<TBackup> copies = document.Backups();
        ASSERT_EQ(copies.size(), 2u);
        // The newest copy comes first: copies[0] is the file as the second Save found it, with two
        // entries, and copies[1] the original three.
        EXPECT_EQ(ReadBytes(copies[0].path), written[1]);
        EXPECT_EQ(ReadBytes(copies[1].path), written[0]);
        EXPECT_EQ(copies[1].entries, 3);

        // A restore and a change after it, then a crash.
        TNoProgress progress;
        document.InstallRestored(document.RestoreWork(copies[1])(progress));
        // The restored register has three entries and this leaves two, while the file on disk
        // still has one.
        document.Apply(TChange::Delete(3));
        EXPECT_TRUE(document.Protected());
    }
    TRegisterDocument next(questions, mountPoint_);
    Open(next);
    // Two entries come back only if the journal holds the restore as well: Delete(3) alone would
    // find no such entry in the saved file's one.
    EXPECT_EQ(next.Count(), 2);
    EXPECT_EQ(questions.told, std::vector<std::string>{"restore"});
    // No working file of a Save may be left beside the register.
    for (const std::string& name : FolderEntries(mountPoint_)) {
        EXPECT_FALSE(name.ends_with(".saving") || name.ends_with(".saved")) << name;
    }
}
