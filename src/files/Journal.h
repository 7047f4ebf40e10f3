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
    // either saved or given up. Throws EInOutError when it cannot be removed; the journal has
    // begun anew all the same.
    void Begin(std::optional<TBaseIdentity> base);

    // Goes on with an intact journal found on disk, locked by this copy, whose changes have
    // been applied: the following changes are appended to it.
    void Continue(const TBaseIdentity& base, TFoundJournal found);

    // Begins with changes already applied, as restored from a damaged journal that has been
    // set aside: a new file holds them at once, where it can be made.
    void Restart(const TBaseIdentity& base, std::vector<TChange> changes);

    // Writes the change and makes it durable before returning; does nothing while the journal
    // is off. Where no file can be had, the change is remembered and `Gap()` says why. A
    // failed write to the file throws EInOutError with the file as it was before the call:
    // the caller then does not make the change. Should the file not be mended, it is set aside
    // before the throw, and the next change starts a new one.
    void Append(const TChange& change);

    bool On() const { return base_.has_value(); }
    TGap Gap() const { return gap_; }
    const std::string& GapReason() const { return gapReason_; }
    const std::string& SetAsideName() const { return setAsideName_; }

private:
    void WriteAnew();
    bool CreateFile(const std::string& bytes);
    void AppendRecord(const TChange& change);
    void SetOwnFileAside() noexcept;
    bool OwnFileUnderName() const;
    void Close() noexcept;

    std::string path_;
    std::optional<TBaseIdentity> base_;
    std::vector<TChange> changes_;     // since Begin, in the file or not
    std::shared_ptr<TFd> file_;        // this copy's journal
    std::shared_ptr<TFd> lockHolder_;  // the lock of a journal found on disk and continued
    std::uint64_t size_ = 0;
    TGap gap_ = TGap::None;
    std::string gapReason_;
    std::string setAsideName_;
};
