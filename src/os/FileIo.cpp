/*
 * Turns raw descriptor calls into operations that either complete or throw, repeating reads and
 * writes that were interrupted or came up short. TFd owns the descriptor, and the other functions
 * borrow it. TFileWriter gathers small pieces in a buffer of 1 MiB; it does not write the rest
 * when destroyed, so a caller must call Flush after the last Append and before it syncs or closes
 * the TFd.
 */
#include "os/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "os/OsError.h"
#include "os/SysCalls.h"

namespace {

constexpr std::size_t kWriteBlock = 1 << 20;

}  // namespace

TFd::TFd(const std::string& path, int flags, mode_t mode) : path_(path), fd_(-1) {
    do {
        // O_CLOEXEC is added to every open here, so that a program started by this one does not
        // inherit the descriptor.
        fd_ = Sys().Open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        ThrowOsError(path_);
    }
}

TFd::~TFd() {
    // After Close() the field is -1 and nothing is closed twice. An error is dropped here, as a
    // destructor must not throw.
    if (fd_ >= 0) {
        Sys().Close(fd_);
    }
}

void TFd::Fsync() {
    if (Sys().Fsync(fd_) != 0) {
        ThrowOsError(path_);
    }
}

void TFd::Fdatasync() {
    if (Sys().Fdatasync(fd_) != 0) {
        ThrowOsError(path_);
    }
}

void TFd::Close() {
    const int fd = fd_;
    // Cleared before the call: should the close throw, the destructor must not close a number that
    // another open may have been given since.
    fd_ = -1;
    // Linux releases the descriptor even when close reports an error, so it is never retried.
    if (Sys().Close(fd) != 0 && errno != EINTR) {
        ThrowOsError(path_);
    }
}

std::size_t RegularFileSize(const TFd& file) {
    struct stat info {};
    if (Sys().Fstat(file.Get(), &info) != 0) {
        ThrowOsError(file.Path());
    }
    if (!S_ISREG(info.st_mode)) {
        throw EInOutError(EInOutError::kAccessDenied);
    }
    return static_cast<std::size_t>(info.st_size);
}

std::size_t ReadFull(const TFd& file, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = Sys().Read(file.Get(), buffer + done, size - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowOsError(file.Path());
        }
        // Zero means the end of the file: asked for 10 bytes, reads of 6, 3 and 0 return 9, so
        // callers compare the result with the size they wanted.
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void StartWriteback(const TFd& file) {
    if (Sys().StartWriteback(file.Get()) != 0) {
        ThrowOsError(file.Path());
    }
}

// Keeps a reference, so the TFd must outlive the writer. The buffer starts uninitialised, and only
// its first used_ bytes are ever written out.
TFileWriter::TFileWriter(const TFd& file)
    : file_(file), buffer_(std::make_unique_for_overwrite<char[]>(kWriteBlock)) {}

void TFileWriter::Append(std::string_view bytes) {
    if (bytes.empty()) {
        return;  // an empty view may carry no address at all, and memcpy wants one
    }
    // With 1,000,000 bytes held, 100,000 more would pass 1,048,576, so the held ones go out first.
    // That flush also keeps the order when a piece larger than the buffer is written directly.
    if (used_ + bytes.size() > kWriteBlock) {
        Flush();
        if (bytes.size() > kWriteBlock) {
            WriteAll(file_, bytes);
            return;
        }
    }
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void TFileWriter::Flush() {
    const std::size_t used = used_;
    // Reset before the write, so that a later Flush does not write the same bytes again after a
    // failure.
    used_ = 0;
    WriteAll(file_, {buffer_.get(), used});
}

void WriteAll(const TFd& file, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = Sys().Write(file.Get(), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowOsError(file.Path());
        }
        // Without this check, a write that makes no progress would repeat for ever.
        if (written == 0) {
            throw EInOutError(EInOutError::kDiskFull);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}
