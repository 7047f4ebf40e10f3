#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "files/BaseIdentity.h"
#include "files/JournalFormat.h"
#include "registry/Change.h"

class TFd;
class TFileWriter;

// The journal of a register lives beside it: ".baza.txt.journal" for "baza.txt".
std::string JournalName(const std::string& baseName);

// What lies under the journal's name when a register is opened.
struct TFoundJournal {
    enum class TState {
        Missing,   // nothing there
        Empty,     // a file of no bytes
        Unusable,  // no regular file, not readable, or no journal's header
        Readable,  // a journal; it may hold no change
    };
    TState state = TState::Missing;
    TJournalContents contents;   // when Readable
    std::int64_t changedAt = 0;  // the last change, seconds since the epoch; when not Missing
};

// Looks at the journal without changing anything. Never throws: whatever is there, a link,
// a folder, a pipe, a file the user may not read or any bytes at all, is only classified.
// Links are not followed and nothing waits on a pipe.
TFoundJournal FindJournal(const std::string& path);

// Moves whatever lies under the journal's name to a name of its own, dated by its last
// change ("<name>.YYYYMMDD-HHMMSS", local time, with "-2", "-3"… should that be taken), and
// returns that name. A link is moved, not what it points to. Throws EInOutError.
std::string SetJournalAside(const std::string& path, std::int64_t changedAt);

// Removes the journal; nothing there is no error. Throws EInOutError.
void RemoveJournal(const std::string& path);

// Writes the changes of the register in memory as they happen. Each change is durable
// (fdatasync) when Append returns; the file itself is made on the first change, whole with
// its header, so that no half-made journal ever lies under the name.
class TJournal {
public:
    explicit TJournal(std::string path);
    ~TJournal();
    TJournal(const TJournal&) = delete;
    TJournal& operator=(const TJournal&) = delete;

    const std::string& Path() const { return path_; }

    // The register the following changes apply to; none switches the journal off. The file
    // written so far is left as it is and the next change starts a new one.
    void Begin(std::optional<TBaseIdentity> base);

    // Goes on with the journal found on disk for this register: cuts off what follows its
    // whole records and appends after them.
    void Continue(const TBaseIdentity& base, const TJournalContents& found);

    // Writes the change and makes it durable before returning; does nothing while the journal
    // is off. A failure leaves the file as it was before the call and throws EInOutError:
    // the caller then does not make the change.
    void Append(const TChange& change);

    bool On() const { return base_.has_value(); }

private:
    void Create();
    void Close() noexcept;

    std::string path_;
    std::optional<TBaseIdentity> base_;
    std::unique_ptr<TFd> file_;
    std::unique_ptr<TFileWriter> writer_;
    std::uint64_t records_ = 0;
    std::uint64_t size_ = 0;
};
