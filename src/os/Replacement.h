#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "os/FileIdentity.h"
#include "os/FileIo.h"

// Replaces one file whole. The new content goes to a temporary file beside the target; only
// Commit puts it in the target's place, with one atomic rename, so a crash at any moment
// leaves the target wholly old or wholly new. The temporary name is fixed for each target,
// so whatever a crash leaves behind is removed by the next save instead of piling up.
//
// A symbolic link is followed and its target replaced. The new file keeps the old one's
// permission bits, and its owner and group as far as the saving user may give them: root
// keeps both, another user keeps the group when a member of it, and otherwise the file is
// the saving user's, as any new file would be. A target that is no regular file, or that
// may not be written, is refused with code 5 before anything is written.
class TReplacement {
public:
    // `kind` names the temporary file: ".<name>.<kind>" beside the target.
    explicit TReplacement(const std::string& name, std::string_view kind = kSaving);
    ~TReplacement() = default;
    TReplacement(const TReplacement&) = delete;
    TReplacement& operator=(const TReplacement&) = delete;

    // The new file, open for writing.
    const TFd& File() const { return *file_; }

    // Where the new file is until Commit: for a writer that opens files by name.
    const std::string& TemporaryPath() const { return temporary_.path; }

    // Flushes the new file to the disk and closes it.
    void Finish();

    // The new file as Finish left it; after Commit, the target's state.
    const TFileIdentity& Written() const { return written_; }

    // Puts the new file in the target's place and makes that durable.
    void Commit();

    // Undoes a Commit where the old file is still at hand, and makes the undo durable; never
    // throws, since it only runs while another error is on its way to the user. A Commit
    // that had to rename, on a file system that cannot swap names, cannot be undone: the old
    // file is gone.
    void Rollback() noexcept;

    // Keeps the file that Commit replaces under `name`, instead of discarding it: the old
    // file gets a second name before it is replaced, so nothing is copied; where the file
    // system has no second names, the old file moves to `name` and the new one then takes its
    // place. To be set before Commit.
    void KeepReplacedAs(std::string name) { keepAs_ = std::move(name); }

    // After a Commit that nothing will undo any more: the replaced file under the name
    // KeepReplacedAs gave, made durable. Never throws: empty when kept (or nothing to keep),
    // else the system's reason.
    std::string KeepReplaced() noexcept;

    // The kinds of temporary file: a Save's, and an export's.
    static constexpr std::string_view kSaving = "saving";
    static constexpr std::string_view kExporting = "exporting";

    static std::string TemporaryName(const std::string& target, std::string_view kind = kSaving);
    // Where the new file waits, whole, while the old one becomes the copy on a file system
    // without second names.
    static std::string CompletedName(const std::string& target);

    // Removes what a save that a crash or a power cut interrupted left under the temporary
    // and the completed names of `name` (of the file a link points to, for a link). Only to
    // be called while no other copy of the program can be saving this file. Never throws.
    static void RemoveLeftover(const std::string& name) noexcept;

    // Finishes a save that a crash interrupted after the old file had become the copy: where
    // nothing is under `name`, the completed new file takes it. Only to be called while no
    // other copy of the program can be saving this file. Never throws: where the move fails,
    // the file stays for the next try.
    static void PutCompletedInPlace(const std::string& name) noexcept;

private:
    void ResolveTarget(const std::string& name);
    void CreateTemporary();
    void KeepOwner(const struct stat& temporary);
    void RequireOwnTemporary() const;
    bool LinkCopy() noexcept;
    void CommitByRenames();

    // Removes the temporary file, whatever it holds by then, when the replacement is done
    // with it or its construction fails half way. Should that fail, the next save removes it.
    struct TTemporary {
        std::string path;
        bool exists = false;
        ~TTemporary();
    };

    std::string target_;
    bool targetExists_ = false;
    mode_t mode_ = 0;
    uid_t owner_ = 0;
    gid_t group_ = 0;
    TTemporary temporary_;
    std::pair<dev_t, ino_t> temporaryId_{};
    std::unique_ptr<TFd> file_;
    TFileIdentity written_;
    bool exchanged_ = false;
    bool created_ = false;
    std::string keepAs_;
    std::string keepProblem_;   // what stopped the kept name, once tried
    bool linkedCopy_ = false;   // the copy is a second name of the old file
    bool movedToCopy_ = false;  // the old file itself went to the copy's name
};
