#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// A dated copy of "baza.txt" that a Save kept: the file a Save replaced, under a name that
// tells when it was replaced and how many entries it holds.
struct TBackup {
    std::string path;
    std::string date;  // "YYYY-MM-DD", local time
    std::string time;  // "HH:MM:SS", local time
    std::int64_t entries = 0;
    int sequence = 0;  // 0, or 2, 3... for further copies within the same second
};

// The clock that dates the copies: seconds since the epoch.
using TBackupClock = std::function<std::time_t()>;

// The hidden folder ".orvel-backups" beside "baza.txt" where Saves keep the files they
// replace. It keeps the last kKeepLatest copies, and the newest copy of each of the last
// kKeepDays days on which a copy was made; the rest go. A shelf that is no folder of its own
// (a symbolic link, a file) is refused, so that no copy is ever written somewhere else.
class TBackupShelf {
public:
    static constexpr const char* kFolderName = ".orvel-backups";
    static constexpr std::size_t kKeepLatest = 20;
    static constexpr std::size_t kKeepDays = 7;

    // The shelf of the register `baseFile`, dated by `clock` (the system's when none).
    explicit TBackupShelf(const std::string& baseFile, TBackupClock clock = {});

    const std::string& Folder() const { return folder_; }

    // Makes the shelf where it is missing, and gives a free name for a copy, made now, of a
    // file of `entries` entries. Throws EInOutError.
    std::string NameForCopy(std::int64_t entries) const;

    // The copies on the shelf, newest first; none where there is no shelf.
    std::vector<TBackup> List() const;

    // Removes the copies the shelf no longer keeps. Never throws: a copy that cannot go is
    // left for the next Save.
    void Prune() const noexcept;

private:
    std::string folder_;
    TBackupClock clock_;
};

// Which of the copies, listed newest first, the shelf keeps.
std::vector<bool> KeptCopies(const std::vector<TBackup>& newestFirst);

// The name of a copy: "baza-YYYY-MM-DD-HH-MM-SS-<entries>.txt", with "-<sequence>" before
// the ".txt" for a further copy within the same second.
std::string BackupName(const TBackup& backup);
