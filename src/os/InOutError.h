#pragma once

#include <stdexcept>
#include <string>

// The one error the data-file routines raise: a numeric code and its message.
class EInOutError : public std::runtime_error {
public:
    // The codes that have a message of their own. The numbers are what the user sees.
    enum TCode : int {
        kFileNotFound = 2,
        kInvalidFilename = 3,
        kTooManyOpenFiles = 4,
        kAccessDenied = 5,
        kReadBeyondEndOfFile = 100,
        kDiskFull = 101,
    };

    explicit EInOutError(TCode code);
    int Code() const { return code_; }

    // An operating-system error with no code of its own above: "I/O error <code>", even where
    // the number equals one of the named codes (EIO is 5 on Linux, not "File access denied").
    static EInOutError Unlisted(int code);

    // A failure reported by or on the way to a database server, with its own message; its
    // code is kServerError.
    static constexpr int kServerError = 200;
    static EInOutError Server(const std::string& message);

    // A file that was read but holds no list the program can take (a damaged workbook, a
    // zip that is no workbook), with what is wrong; its code is kUnknownFormat.
    static constexpr int kUnknownFormat = 201;
    static EInOutError UnknownFormat(const std::string& message);

    // A change asked for while a task off the window's thread reads the register; its code is
    // kRegisterBeingRead.
    static constexpr int kRegisterBeingRead = 202;
    static EInOutError RegisterBeingRead();

    // A command that the register's store does not offer (a Save on a server, an upload into
    // a folder); the window offers it only where it is. Its code is kNotOffered.
    static constexpr int kNotOffered = 203;
    static EInOutError NotOffered();

private:
    EInOutError(int code, const std::string& message);
    int code_;
};
