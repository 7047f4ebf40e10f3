#include "files/JournalOnDisk.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <exception>

#include "os/FileDiscard.h"
#include "os/FileIo.h"
#include "os/OsError.h"
#include "os/Paths.h"
#include "os/SysCalls.h"

namespace {

constexpr int kMostAsideNames = 1000;

bool Exists(const std::string& path) {
    struct stat info {};
    if (Sys().Lstat(path.c_str(), &info) == 0) {
        return true;
    }
    if (errno != ENOENT) {
        ThrowOsError(path);
    }
    return false;
}

std::string DateSuffix(std::int64_t changedAt) {
    const auto time = static_cast<std::time_t>(changedAt);
    std::tm local{};
    char text[32] = "unknown";
    if (::localtime_r(&time, &local) != nullptr) {
        std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    }
    return text;
}

std::string ReadAll(const TFd& file) {
    std::string bytes(RegularFileSize(file), '\0');
    // A file cut short meanwhile reads as far as it goes.
    bytes.resize(ReadFull(file, bytes.data(), bytes.size()));
    return bytes;
}

// A regular file opened without following a link and without waiting, locked unless another
// copy holds it, and read.
TFoundJournal ReadRegular(const std::string& path, std::int64_t changedAt) {
    using TState = TFoundJournal::TState;
    TFoundJournal found{
        .state = TState::Unusable, .contents = {}, .bytes = {}, .changedAt = changedAt, .file = {}};
    std::shared_ptr<TFd> file;
    std::string bytes;
    try {
        file = std::make_shared<TFd>(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        // Where the file system has no locks, there is no other copy to tell of either.
        if (Sys().Flock(file->Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            found.state = TState::Held;
            return found;
        }
        bytes = ReadAll(*file);
    } catch (const std::exception&) {
        // Not to be opened or read, or out of memory for a giant file: set aside like any
        // other unusable one.
        return found;
    }
    found.file = std::move(file);
    if (bytes.empty()) {
        found.state = TState::Empty;
    } else if (auto contents = ParseJournal(bytes)) {
        found.state = TState::Readable;
        found.contents = std::move(*contents);
        if (found.contents.Damaged()) {
            found.bytes = std::move(bytes);
        }
    }
    return found;
}

// The first free name dated by the journal's last change.
std::string FreeAsideName(const std::string& path, std::int64_t changedAt) {
    const std::string dated = path + "." + DateSuffix(changedAt);
    for (int n = 1; n <= kMostAsideNames; ++n) {
        const std::string aside = n == 1 ? dated : dated + "-" + std::to_string(n);
        if (!Exists(aside)) {
            return aside;
        }
    }
    throw EInOutError(EInOutError::kAccessDenied);
}

}  // namespace

std::string JournalName(const std::string& baseName) {
    return HiddenSibling(baseName, "journal");
}

TFoundJournal FindJournal(const std::string& path) {
    struct stat info {};
    if (Sys().Lstat(path.c_str(), &info) != 0) {
        // Anything but "not there" (a folder on the way the user may not enter) is a journal
        // that cannot be looked at.
        return {.state = errno == ENOENT ? TFoundJournal::TState::Missing
                                         : TFoundJournal::TState::Unusable,
                .contents = {},
                .bytes = {},
                .changedAt = static_cast<std::int64_t>(std::time(nullptr)),
                .file = {}};
    }
    const auto changedAt = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    if (!S_ISREG(info.st_mode)) {
        return {.state = TFoundJournal::TState::Unusable,
                .contents = {},
                .bytes = {},
                .changedAt = changedAt,
                .file = {}};
    }
    return ReadRegular(path, changedAt);
}

std::optional<TRestoredCopy> RestoreAtStartOf(const std::string& path,
                                              const TBaseIdentity& base) noexcept {
    try {
        TFd file(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        const std::optional<TJournalContents> contents = ParseJournal(ReadAll(file));
        if (contents && contents->base == base) {
            return contents->restored;
        }
    } catch (const std::exception&) {  // none to be had: the recovery looks for itself
    }
    return std::nullopt;
}

std::string SetJournalAside(const std::string& path, std::int64_t changedAt) {
    const std::string aside = FreeAsideName(path, changedAt);
    if (Sys().Rename(path.c_str(), aside.c_str()) != 0) {
        ThrowOsError(path);
    }
    SyncFolderOf(path);
    return aside;
}

std::string CopyJournalAside(const std::string& path, std::int64_t changedAt,
                             const std::string& bytes) {
    const std::string aside = FreeAsideName(path, changedAt);
    TFd copy(aside, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    try {
        WriteAll(copy, bytes);
        copy.Fdatasync();
        copy.Close();
    } catch (const EInOutError&) {
        Sys().Unlink(aside.c_str());
        throw;
    }
    SyncFolderOf(aside);
    return aside;
}

void RemoveJournal(const std::string& path) {
    if (Sys().Unlink(path.c_str()) != 0) {
        if (errno == ENOENT) {
            return;
        }
        ThrowOsError(path);
    }
    SyncFolderOf(path);
}

void RemoveUnfinishedJournals(const std::string& path) noexcept {
    const std::string prefix = BaseNameOf(path) + ".new-";
    RemoveUnlockedFiles(FolderOf(path),
                        [&prefix](std::string_view name) { return name.starts_with(prefix); });
}
