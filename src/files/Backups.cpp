/*
 * Names, lists and thins out the dated copies of the register. BackupName and ParseName are two
 * sides of one format: NameForCopy builds names with the first, and List takes only files whose
 * names the second reads back. List then dates each copy by its modification time and sorts newest
 * first, the order KeptCopies relies on. Prune joins these steps and discards what KeptCopies does
 * not mark. No state is held but the folder's path, so each call looks at the disk anew.
 */
#include "files/Backups.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <set>
#include <tuple>

#include "os/FileDiscard.h"
#include "os/InOutError.h"
#include "os/OsError.h"
#include "os/Paths.h"
#include "os/SysCalls.h"

namespace {

// Reads a copy's name back; false for any other file on the shelf.
bool ParseName(const std::string& name, TBackup& backup) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    long long entries = 0;
    int sequence = 0;
    int end = 0;
    // %n is not counted among the seven conversions; it tells where the entry count ended, and the
    // rest must be ".txt" or a sequence.
    if (std::sscanf(name.c_str(), "baza-%4d-%2d-%2d-%2d-%2d-%2d-%lld%n", &year, &month, &day, &hour,
                    &minute, &second, &entries, &end) != 7) {
        return false;
    }
    std::string rest = name.substr(static_cast<std::size_t>(end));
    int restEnd = 0;
    // A sequence starts at 2, as the first copy of a second carries none, so "-1.txt" is refused.
    if (rest != ".txt" && (std::sscanf(rest.c_str(), "-%d.txt%n", &sequence, &restEnd) != 1 ||
                           static_cast<std::size_t>(restEnd) != rest.size() || sequence < 2)) {
        return false;
    }
    char date[16];
    char time[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", hour, minute, second);
    backup.date = date;
    backup.time = time;
    backup.entries = entries;
    backup.sequence = sequence;
    // sscanf is lenient about padding, signs and blanks, so the name is rebuilt and compared: a
    // month written "3" comes back as "03" and the file is passed over.
    return BackupName(backup) == name;
}

// "YYYY-MM-DD" and "HH:MM:SS" of a moment, local time.
void SetDate(TBackup& backup, std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    char date[16];
    char time[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
    backup.date = date;
    backup.time = time;
}

// The tuple holds references into the backup, so it is good only while the backup lives. The
// sequence decides between equal times.
auto Moment(const TBackup& backup) {
    return std::tie(backup.savedNanoseconds, backup.sequence);
}

// Lstat does not follow links, so even a dangling one counts as taken. Only ENOENT means free;
// another error throws rather than passing for a free name.
bool IsFreeName(const std::string& path) {
    struct stat info {};
    if (Sys().Lstat(path.c_str(), &info) == 0) {
        return false;
    }
    if (errno != ENOENT) {
        ThrowOsError(path);
    }
    return true;
}

}  // namespace

std::string BackupName(const TBackup& backup) {
    std::string name =
        "baza-" + backup.date + "-" + backup.time + "-" + std::to_string(backup.entries);
    // Turns the colons of the time into hyphens: 14:07:09 on 2024-03-05 with 1200 entries and
    // sequence 2 gives "baza-2024-03-05-14-07-09-1200-2.txt".
    std::replace(name.begin(), name.end(), ':', '-');
    if (backup.sequence > 0) {
        name += "-" + std::to_string(backup.sequence);
    }
    return name + ".txt";
}

std::vector<bool> KeptCopies(const std::vector<TBackup>& newestFirst) {
    std::vector<bool> kept(newestFirst.size(), false);
    std::set<std::string> days;
    for (std::size_t i = 0; i < newestFirst.size(); ++i) {
        // The insertion succeeds only for the first copy met of a date, which is its newest given
        // the order. Days of the latest 20 count too: with 25 copies today and one yesterday, the
        // first 20 stay, the next five go, and yesterday's stays as the second day's newest.
        const bool newestOfItsDay = days.insert(newestFirst[i].date).second;
        kept[i] = i < TBackupShelf::kKeepLatest ||
                  (newestOfItsDay && days.size() <= TBackupShelf::kKeepDays);
    }
    return kept;
}

TBackupShelf::TBackupShelf(const std::string& baseFile)
    : folder_(SiblingOf(baseFile, kFolderName)) {}

std::string TBackupShelf::NameForCopy(std::int64_t entries, std::time_t saved) const {
    struct stat info {};
    if (Sys().Lstat(folder_.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            ThrowOsError(folder_);
        }
        if (Sys().Mkdir(folder_.c_str(), 0777) != 0) {
            ThrowOsError(folder_);
        }
        SyncFolderOf(folder_);
    } else if (!S_ISDIR(info.st_mode)) {
        throw EInOutError(EInOutError::kAccessDenied);
    }
    TBackup copy{.path = {}, .date = {}, .time = {}, .entries = entries, .sequence = 0};
    SetDate(copy, saved);
    // Tries the plain name, then "-2", "-3" and so on until one is free.
    for (;;) {
        const std::string path = InFolder(folder_, BackupName(copy));
        if (IsFreeName(path)) {
            return path;
        }
        copy.sequence = copy.sequence == 0 ? 2 : copy.sequence + 1;
    }
}

std::vector<TBackup> TBackupShelf::List() const {
    std::vector<TBackup> copies;
    struct stat info {};
    if (Sys().Lstat(folder_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return copies;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> shelf(::opendir(folder_.c_str()), ::closedir);
    if (!shelf) {
        ThrowOsError(folder_);
    }
    while (const dirent* entry = ::readdir(shelf.get())) {
        TBackup copy;
        copy.path = InFolder(folder_, entry->d_name);
        if (ParseName(entry->d_name, copy) && Sys().Lstat(copy.path.c_str(), &info) == 0 &&
            S_ISREG(info.st_mode)) {
            // Replaces the date and time read from the name; the entry count and sequence still
            // come from it. The name rebuilt from these fields may therefore differ from the
            // file's, so use `path` to reach the file.
            SetDate(copy, info.st_mtim.tv_sec);
            copy.savedNanoseconds =
                std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
            copies.push_back(std::move(copy));
        }
    }
    std::sort(copies.begin(), copies.end(),
              [](const TBackup& a, const TBackup& b) { return Moment(a) > Moment(b); });
    return copies;
}

void TBackupShelf::Prune() const noexcept {
    try {
        const std::vector<TBackup> copies = List();
        const std::vector<bool> kept = KeptCopies(copies);
        for (std::size_t i = 0; i < copies.size(); ++i) {
            // An exception ends the loop, and the copies not yet reached stay on the shelf.
            if (!kept[i]) {
                DiscardFile(copies[i].path);
            }
        }
    } catch (...) {  // a shelf that cannot be read now is pruned by a later Save
    }
}
