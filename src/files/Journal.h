#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/BaseIdentity.h"
#include "files/JournalOnDisk.h"
#include "registry/Change.h"

class TFd;

// Writes the changes of the register in memory as they happen, so that a crash loses none of
// them. Each change is durable (fdatasync) when Append returns. The file is made on the first
// change, whole with its header, under a name of its own that then becomes the journal's only
// where that name is free: a journal under the name that is not this copy's own is never
// replaced, removed or written to. This copy holds the lock on its file while it writes.
//
// The journal remembers every change since Begin, so that whenever its file cannot be had
// (a folder the user may not write, a full disk, another copy's journal under the name, a
// file spoilt by a failing disk) the next change can write all of them anew.
class TJournal {
public:
    // Why the changes since Begin are not all in a file, when they are not.
    enum class TGap {
        None,          // every change is in the file, or there was none yet
        CannotCreate,  // the file could not be made; `GapReason()` says why
        NameTaken,     // another copy's journal lies under the journal's name
        SetAside,      // a failing disk spoilt the file; `SetAsideName()` says where it went
    };

    explicit TJournal(std::string path);
    ~TJournal();
    TJournal(const TJournal&) = delete;
    TJournal& operator=(const TJournal&) = delete;

    const std::string& Path() const { return path_; }

    // The register in memory is now the file `base` as read or written, with no change; none
    // switches the journal off. This copy's own journal file goes, since what it held is
    // either saved or given up; where it cannot be removed it is emptied, so that nothing in
    // it is offered again, and the next file this journal makes takes its place.
    void Begin(std::optional<TBaseIdentity> base);

    // Removes a journal found on disk, locked by this copy, whose changes the user gave up;
    // where it cannot be removed, it is emptied and the next file takes its place as with
    // this copy's own. Throws EInOutError when it cannot even be opened to be emptied.
    void Discard(TFoundJournal found);

    // Goes on with an intact journal found on disk, locked by this copy, whose changes have
    // been applied or are about to be: the following changes are appended to it. Throws
    // EInOutError, with nothing taken over, when it cannot be written.
    void Continue(const TBaseIdentity& base, TFoundJournal found);

    // Takes the place of the journal found on disk, locked by this copy, with a new file that
    // holds the restore and the changes given, at once: for the readable beginning of a
    // damaged journal. Throws EInOutError, with the found file still under the name, when the
    // new file cannot be made.
    void TakeOver(const TBaseIdentity& base, const TJournalContents& contents);

    // The data in memory were replaced by a kept copy: the journal starts for `base` with the
    // restore as its first record, written at once where a file can be had.
    void Restored(const TBaseIdentity& base, TRestoredCopy copy);

    // The journal starts for `base` without a file, for the reason given, and leaves whatever
    // is under its name as it is: the next change tries to make a file with every change
    // since.
    void BeginWithout(const TBaseIdentity& base, std::string reason);

    // Writes the change and makes it durable before returning; does nothing while the journal
    // is off. Where no file can be had, the change is remembered and `Gap()` says why. A
    // failed write to the file throws EInOutError with the file as it was before the call:
    // the caller then does not make the change. Should the file not be mended, it is set aside
    // before the throw, and the next change starts a new one.
    void Append(const TChange& change);

    bool On() const { return base_.has_value(); }
    // Where the changes since Begin start from a kept copy: the restore's record.
    const std::optional<TRestoredCopy>& RestoredCopy() const { return restored_; }
    TGap Gap() const { return gap_; }
    const std::string& GapReason() const { return gapReason_; }
    const std::string& SetAsideName() const { return setAsideName_; }

private:
    void WriteAnew();
    std::shared_ptr<TFd> WriteFresh(const std::string& bytes, std::string& fresh);
    bool CreateFile(const std::string& bytes);
    bool ReplaceStale(const std::string& fresh);
    void Adopt(std::shared_ptr<TFd> file, std::size_t size);
    void GiveUpFile(const std::shared_ptr<TFd>& file) noexcept;
    std::uint64_t NextOrdinal() const;
    void AppendRecord(const TChange& change);
    void SetOwnFileAside() noexcept;
    bool OwnFileUnderName() const;
    void Close() noexcept;

    std::string path_;
    std::optional<TBaseIdentity> base_;
    std::optional<TRestoredCopy> restored_;
    std::vector<TChange> changes_;     // since Begin, in the file or not
    std::shared_ptr<TFd> stale_;       // this copy's given-up file that could not be removed
    std::shared_ptr<TFd> file_;        // this copy's journal
    std::shared_ptr<TFd> lockHolder_;  // the lock of a journal found on disk and continued
    std::uint64_t size_ = 0;
    TGap gap_ = TGap::None;
    std::string gapReason_;
    std::string setAsideName_;
};
