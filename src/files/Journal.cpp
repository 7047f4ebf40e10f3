#include "files/Journal.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <exception>

#include "files/FileIo.h"
#include "files/OsError.h"
#include "files/Paths.h"
#include "files/SysCalls.h"

namespace {

constexpr int kMostAsideNames = 1000;
// Only the user who works with the register may read what was typed into it.
constexpr mode_t kJournalMode = 0600;

std::string BaseNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SyncFolderOf(const std::string& path) {
    TFd folder(FolderOf(path), O_RDONLY | O_DIRECTORY);
    folder.Fsync();
    folder.Close();
}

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

// The bytes of a regular file opened without following a link and without waiting.
TFoundJournal ReadRegular(const std::string& path, std::int64_t changedAt) {
    TFoundJournal found{
        .state = TFoundJournal::TState::Unusable, .contents = {}, .changedAt = changedAt};
    const int fd = Sys().Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) {
        return found;
    }
    std::string bytes;
    struct stat info {};
    bool readable = Sys().Fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (readable) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = Sys().Read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                readable = got == 0;  // a file cut short meanwhile reads as far as it goes
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        bytes.resize(done);
    }
    Sys().Close(fd);
    if (!readable) {
        return found;
    }
    if (bytes.empty()) {
        found.state = TFoundJournal::TState::Empty;
    } else if (auto contents = ParseJournal(bytes)) {
        found.state = TFoundJournal::TState::Readable;
        found.contents = std::move(*contents);
    }
    return found;
}

}  // namespace

std::string JournalName(const std::string& baseName) {
    const std::string folder = FolderOf(baseName);
    const std::string prefix = baseName.find('/') == std::string::npos ? "" : folder + "/";
    return prefix + "." + BaseNameOf(baseName) + ".journal";
}

TFoundJournal FindJournal(const std::string& path) {
    struct stat info {};
    if (Sys().Lstat(path.c_str(), &info) != 0) {
        // Anything but "not there" (a folder on the way the user may not enter) is a journal
        // that cannot be looked at.
        return {.state = errno == ENOENT ? TFoundJournal::TState::Missing
                                         : TFoundJournal::TState::Unusable,
                .contents = {},
                .changedAt = static_cast<std::int64_t>(std::time(nullptr))};
    }
    const auto changedAt = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    if (!S_ISREG(info.st_mode)) {
        return {.state = TFoundJournal::TState::Unusable, .contents = {}, .changedAt = changedAt};
    }
    try {
        return ReadRegular(path, changedAt);
    } catch (const std::exception&) {
        // Out of memory for a giant file: it is set aside like any other unusable one.
        return {.state = TFoundJournal::TState::Unusable, .contents = {}, .changedAt = changedAt};
    }
}

std::string SetJournalAside(const std::string& path, std::int64_t changedAt) {
    const std::string dated = path + "." + DateSuffix(changedAt);
    for (int n = 1; n <= kMostAsideNames; ++n) {
        const std::string aside = n == 1 ? dated : dated + "-" + std::to_string(n);
        if (Exists(aside)) {
            continue;
        }
        if (Sys().Rename(path.c_str(), aside.c_str()) != 0) {
            ThrowOsError(path);
        }
        SyncFolderOf(path);
        return aside;
    }
    throw EInOutError(EInOutError::kAccessDenied);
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

TJournal::TJournal(std::string path) : path_(std::move(path)) {}

TJournal::~TJournal() {
    Close();
}

void TJournal::Begin(std::optional<TBaseIdentity> base) {
    Close();
    base_ = base;
}

void TJournal::Continue(const TBaseIdentity& base, const TJournalContents& found) {
    Begin(std::nullopt);
    auto file = std::make_unique<TFd>(path_, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK);
    RegularFileSize(*file);
    if (Sys().Ftruncate(file->Get(), static_cast<off_t>(found.validBytes)) != 0) {
        ThrowOsError(path_);
    }
    file->Fdatasync();
    writer_ = std::make_unique<TFileWriter>(*file);
    file_ = std::move(file);
    records_ = found.changes.size();
    size_ = found.validBytes;
    base_ = base;
}

void TJournal::Append(const TChange& change) {
    if (!base_) {
        return;
    }
    if (!file_) {
        Create();
    }
    const std::string record = EncodeJournalRecord(change, records_);
    try {
        writer_->Append(record);
        writer_->Flush();
        file_->Fdatasync();
    } catch (const EInOutError&) {
        // Whatever part of the record reached the file goes again, so that the next change
        // follows the last whole one. Should even that fail, the journal stops here: what it
        // holds is still a sound beginning of the session's changes.
        if (Sys().Ftruncate(file_->Get(), static_cast<off_t>(size_)) != 0) {
            Begin(std::nullopt);
        }
        throw;
    }
    size_ += record.size();
    ++records_;
}

// The new file is written whole beside the name and then renamed onto it: a crash leaves
// either the journal before or the new one with its header.
void TJournal::Create() {
    const std::string fresh = path_ + ".new";
    if (Sys().Unlink(fresh.c_str()) != 0 && errno != ENOENT) {
        ThrowOsError(fresh);
    }
    auto file = std::make_unique<TFd>(fresh, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW,
                                      kJournalMode);
    auto writer = std::make_unique<TFileWriter>(*file);
    const std::string header = EncodeJournalHeader(*base_);
    try {
        writer->Append(header);
        writer->Flush();
        file->Fdatasync();
        if (Sys().Rename(fresh.c_str(), path_.c_str()) != 0) {
            ThrowOsError(path_);
        }
    } catch (const EInOutError&) {
        Sys().Unlink(fresh.c_str());
        throw;
    }
    SyncFolderOf(path_);
    file_ = std::move(file);
    writer_ = std::move(writer);
    records_ = 0;
    size_ = header.size();
}

void TJournal::Close() noexcept {
    writer_.reset();
    file_.reset();
    records_ = 0;
    size_ = 0;
}
