#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// A dated copy of "baza.txt" that a Save kept: the file a Save replaced, under a name that
// tells when its contents were saved and how many entries it holds. Copies kept by earlier
// versions of the program are named by the time of the Save that replaced them; a copy's own
// modification time, which a second name or a move keeps, is when its contents were saved.
struct TBackup {
    std::string path;
    std::string date;  // "YYYY-MM-DD", local time; when the contents were saved
    std::string time;  // "HH:MM:SS", local time
    std::int64_t entries = 0;
    int sequence = 0;                   // 0, or 2, 3... for further copies within the same second
    std::int64_t savedNanoseconds = 0;  // the whole moment, for the order of the list
};

// The hidden folder ".orvel-backups" beside "baza.txt" where Saves keep the files they
// replace. It keeps the last kKeepLatest copies, and the newest copy of each of the last
// kKeepDays days on which a copy was made; the rest go. A shelf that is no folder of its own
// (a symbolic link, a file) is refused, so that no copy is ever written somewhere else.
class TBackupShelf {
public:
    static constexpr const char* kFolderName = ".orvel-backups";
    static constexpr std::size_t kKeepLatest = 20;
    static constexpr std::size_t kKeepDays = 7;

    // The shelf of the register `baseFile`.
    explicit TBackupShelf(const std::string& baseFile);

    const std::string& Folder() const { return folder_; }

    // Makes the shelf where it is missing, and gives a free name for a copy of a file of
    // `entries` entries whose contents were saved at `saved` (seconds since the epoch).
    // Throws EInOutError.
    std::string NameForCopy(std::int64_t entries, std::time_t saved) const;

    // The copies on the shelf, each dated by when its contents were saved (its modification
    // time), newest first; none where there is no shelf.
    std::vector<TBackup> List() const;

    // Removes the copies the shelf no longer keeps. Never throws: a copy that cannot go is
    // left for the next Save.
    void Prune() const noexcept;

private:
    std::string folder_;
};

// Which of the copies, listed newest first, the shelf keeps.
std::vector<bool> KeptCopies(const std::vector<TBackup>& newestFirst);

// The name of a copy: "baza-YYYY-MM-DD-HH-MM-SS-<entries>.txt", with "-<sequence>" before
// the ".txt" for a further copy within the same second.
std::string BackupName(const TBackup& backup);
