#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Checked file access over TSysCalls. Every failure throws EInOutError with the code the
// system call's errno stands for.

// Added to every open of a data file, which may turn out to be no regular file: a named pipe
// then fails or opens at once instead of waiting for its other end (and the check of the
// file's type that follows refuses it), and a terminal never becomes the program's own.
inline constexpr int kDataFileFlags = O_NONBLOCK | O_NOCTTY;

// An open file descriptor, closed when it goes out of scope. Close() is the checked close
// of the normal path; the destructor only tidies up after a failure that is already thrown.
class TFd {
public:
    TFd(const std::string& path, int flags, mode_t mode = 0666);
    ~TFd();
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;

    int Get() const { return fd_; }
    const std::string& Path() const { return path_; }
    void Fsync();
    // Flushes the data and the size, not the other metadata: enough to read it back.
    void Fdatasync();
    void Close();

private:
    std::string path_;
    int fd_;
};

// The size of a file opened for reading. Anything but a regular file (a folder, a device) is
// refused with code 5.
std::size_t RegularFileSize(const TFd& file);

// Reads until `size` bytes are in or the file has ended; returns how many came.
std::size_t ReadFull(const TFd& file, char* buffer, std::size_t size);

// Writes all of the bytes, however many calls it takes; a write that writes nothing is a
// full disk (code 101).
void WriteAll(const TFd& file, std::string_view bytes);

// Starts the disk's work on what has been written to the file, so that a later fsync has
// less to wait for.
void StartWriteback(const TFd& file);

// Collects small pieces and writes them in large blocks; every write is checked.
class TFileWriter {
public:
    explicit TFileWriter(const TFd& file);
    void Append(std::string_view bytes);
    void Flush();

private:
    const TFd& file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};
